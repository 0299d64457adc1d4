// Scripted sessions on the running demo: the engine with a call once its loading is over, and
// a listener that runs one step per drawn frame after everything else has drawn, giving the
// window its input as the window system would (keys, pointer, wheel).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dis_display_glfw.h"
#include "km_vector2.h"
#include "qrn_quarnel.h"

namespace zolvane::demo {

class SessionEngine : public quarnel::Quarnel {
public:
    // Runs once, in the first frame after the loading.
    std::function<void()> afterLoading;

    void onDraw() override;
};

class Session : public display::Listener {
public:
    // Each step sees the frame the step before led to; false ends the session.
    std::vector<std::function<bool()>> steps;
    // After this many frames the session gives up.
    int frameLimit = 400;

    // Attaches the session to the engine's window once its loading is over.
    void start(SessionEngine& engine);
    void onDraw() override;

    // Every step ran and said yes.
    bool isFinished() const { return mNext == steps.size() && mFailedStep < 0; }
    // The step that said no, -1 when none did.
    int getFailedStep() const { return mFailedStep; }
    // The step the next frame runs.
    size_t getNextStep() const { return mNext; }

    display::DisplayGLFW& window() { return *static_cast<display::DisplayGLFW*>(getDisplay()); }
    // A press and a release of a key (a display key code of GLFW 2).
    void key(int glfw2Key);
    // The pointer comes from a few pixels away, as a hand moves it.
    void moveTo(kelmora::Vector2f p);
    // The pointer goes straight from one point to the other, a few pixels at a time.
    void moveAlong(kelmora::Vector2f from, kelmora::Vector2f to);
    void press(int button = 0);
    void release(int button = 0);
    void click(kelmora::Vector2f p, int button = 0);
    // Wheel steps towards the end (towards the start with a positive step) until the
    // condition holds; false when it never did.
    bool scrollUntil(const std::function<bool()>& reached, double step = -1.0);
    // Escape: the engine's normal exit.
    void quit();

private:
    size_t mNext = 0;
    int mFailedStep = -1;
    int mFrames = 0;
    bool mQuitting = false;
};

} // namespace zolvane::demo
