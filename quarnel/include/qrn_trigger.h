// Beat track: actions that go off at a start time and then every delay seconds, a given
// number of times; the effect asks how many went off in the current frame.
#pragma once

#include "km_vector2.h"
#include "qrn_plugin.h"
#include "vlr_contextmenu.h"
#include "vlr_control.h"

#include <cstdint>
#include <vector>

namespace zolvane::quarnel {

class Trigger : public PluginBase, public velloria::Control {
public:
    struct Action {
        float start;    // seconds of local time
        float delay;    // seconds between two goings-off, as the script gave it
        int32_t repeat; // how many times it goes off
        int32_t done;   // how many times it went off so far
    };

    // The editor keeps delays at this or more; smaller ones from a script count as this.
    static constexpr float MIN_DELAY = 0.01f;

    Trigger();
    ~Trigger() override;
    using PluginBase::getType;

    velloria::Control* getControl() override { return this; }
    // Appends one action per "action" child (a default one when there is none).
    void load(const xml::IteratorConst& tag) override;
    void save(const xml::Iterator& tag) override;
    void resize(float newWidth, float oldWidth) override;
    void update(float localTime) override;

    velloria::Control* create() override { return this; }
    void load(xml::IteratorConst& element) override;
    // How many goings-off the last update counted; 0 when asked for an earlier time.
    virtual int getCount(float localTime);
    bool acceptsEvent(velloria::Event& event) override;
    int handleEvent(velloria::Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    // The delay the arithmetic uses.
    static float effectiveDelay(const Action& action);

    std::vector<Action>& getActions() { return mActions; }
    float getFlash() const { return mFlash; }
    int getHoverTick() const { return mHoverTick; }
    bool isDraggingTick() const { return mDraggingTick; }
    velloria::Context& getMenu() { return mContext; }

protected:
    // The tick of the first action nearest to track position x, -1 when it has none there.
    int tickAt(float x) const;
    // The same before the range check: negative before the start, any count beyond it.
    int32_t nearestTick(float x) const;

    std::vector<Action> mActions;
    float mLastTime;
    int32_t mCount;
    float mFlash;
    float mFlashTime;
    int32_t mHoverTick;
    // The control's own mDragging is the routing's; this one is the tick drag.
    bool mDraggingTick;
    velloria::Context mContext;
    kelmora::Vector2f mMenuPosition;
};

} // namespace zolvane::quarnel
