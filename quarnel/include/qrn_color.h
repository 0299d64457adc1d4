// Colour track: an RGB colour over the effect's span as three linear curves, shown as a strip
// of swatches with the keys as dots; key colours are edited with the editor's colour picker.
#pragma once

#include "km_vector2.h"
#include "km_vector3.h"
#include "qrn_plugin.h"
#include "qrn_plugin_keys.h"
#include "vlr_contextmenu.h"
#include "vlr_control.h"

#include <cstdint>

namespace zolvane::quarnel {

class Color : public PluginBase, public velloria::Control, public velloria::Callback {
public:
    // The swatch strip starts this far below the track's top.
    static constexpr float STRIP_TOP = 15.0f;

    Color();
    ~Color() override;
    using PluginBase::getType;

    velloria::Control* getControl() override { return this; }
    void load(const xml::IteratorConst& tag) override;
    void save(const xml::Iterator& tag) override;
    // Also puts the track on the picker's OK button, once.
    void resize(float newWidth, float oldWidth) override;

    velloria::Control* create() override { return this; }
    void load(xml::IteratorConst& element) override;
    // From the picker (a colour for the edited key) and its OK button (editing ends).
    void onCallback(velloria::Control* source, int code) override;
    // (red, green, blue) at a local time; 0 without keys.
    virtual kelmora::Vector3f getColor(float localTime);
    bool acceptsEvent(velloria::Event& event) override;
    int handleEvent(velloria::Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    KeyedCurves& getKeys() { return mKeys; }
    int getHoverKey() const { return mHoverKey; }
    int getEditKey() const { return mEditKey; }
    bool isDraggingKey() const { return mDraggingKey; }
    velloria::Context& getAddMenu() { return mAddMenu; }
    velloria::Context& getKeyMenu() { return mKeyMenu; }

protected:
    kelmora::Vector3f colorAt(float u) const;
    float stripCentre() const { return (STRIP_TOP + mArea.getHeight()) / 2.0f; }
    // Shows the picker window on the key's colour, with this track as the picker's only
    // callback.
    void openPicker(int key);
    // Keeps the remembered key indices naming the same keys.
    void keyAdded(int added);
    void keyRemoved(int removed);

    TrackCurve mRed;
    TrackCurve mGreen;
    TrackCurve mBlue;
    int32_t mHoverKey;
    int32_t mEditKey;
    // The control's own mDragging is the routing's; this one is the key drag.
    bool mDraggingKey;
    kelmora::Vector2f mDragStart;
    kelmora::Vector2f mMenuPosition;
    velloria::Context mAddMenu;
    velloria::Context mKeyMenu;
    // The key the open key menu acts on, -1 when it is gone.
    int32_t mMenuKey;
    // The OK button this track listens to; registered with once.
    velloria::Control* mPickerOk;
    KeyedCurves mKeys;
};

} // namespace zolvane::quarnel
