// The editor over the running demo: a GUI root built from "layout.xml" with the timeline of
// effect boxes, the time ruler, the frame-time graph and rate, and the colour picker window.
// Tab shows and hides it; every frame it moves the ruler's markers, keeps the frame statistics
// and reads the joystick (pause and scrubbing).
#pragma once

#include <string>

#include "dis_displaygl.h"
#include "dis_joystick.h"
#include "vlr_control.h"
#include "vlr_velloria.h"

namespace zolvane::velloria {
class Ruler;
class Scrollbars;
class Stat;
} // namespace zolvane::velloria

namespace zolvane::quarnel {

class Quarnel;

class Gui : public velloria::Callback, public display::Listener {
public:
    // Controls the layout must hold; "workspace" may be missing.
    static constexpr int kRequiredControlCount = 10;
    static const char* const kRequiredControls[kRequiredControlCount];

    // The root attaches itself to the display right away (after the engine).
    Gui(display::DisplayGL* display, Quarnel* engine);
    ~Gui() override;

    // Loads "layout.xml" and wires the controls; throws when one of them is missing.
    void init();
    velloria::Velloria& getVelloria() { return mRoot; }
    void setRenderTime(float seconds) { mRenderTime = seconds; }
    // Joystick button 0 went down in the latest read.
    bool isPauseRequested() const { return mPauseRequest; }
    int getJoystick() const { return mJoystick; }

    void onCallback(velloria::Control* source, int code) override;
    int onKeyDown(const display::KeyEvent* event) override;
    void onDraw() override;
    virtual void updateJoystick();

    // Pixels of the timeline for a demo length in seconds.
    static float timelineWidth(float length);
    // Sizes the timeline's body and ruler to the boxes on it (at least the demo's length
    // and the visible height) and lays the scrollbars out when that changed anything.
    void fitTimeline();

private:
    velloria::Control* require(const std::string& id);
    void updateStatistics();

    velloria::Velloria mRoot;
    Quarnel* mEngine;
    velloria::Ruler* mRuler;
    velloria::Stat* mStat;
    velloria::Control* mFps;
    bool mPauseRequest;
    int mJoystick;
    float mRenderTime;
    velloria::Scrollbars* mScrollbars;
    velloria::Control* mBody;
    velloria::Control* mEffects;
    float mTimelineWidth; // of the demo's length when the editor was built
    // Frame statistics of the current period.
    float mTimeSum;
    int mFrameCount;
    unsigned char mButtons[display::JoystickSource::kMaxButtons];
};

} // namespace zolvane::quarnel
