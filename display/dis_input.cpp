/*
 * Provides double-click detection, the frame period a window mode implies, and the letterbox
 * viewport that centres the render area in the window.
 */
#include "dis_input.h"

#include <cmath>

#include "dis_displaygl.h"
#include "zlv_system.h"

namespace zolvane::display {

bool ClickTracker::press(float now)
{
    // A second press within kDoubleClickTime counts as a double click; resetting to -1 keeps a
    // third quick press from counting as another one.
    if (now - mLastClick < kDoubleClickTime) {
        mLastClick = -1.0f;
        return true;
    }
    mLastClick = now;
    return false;
}

float getFramePeriod(const WindowMode& mode)
{
    if (mode.loopMode != LOOP_VSYNC_CAP && mode.loopMode != LOOP_FIXED_STEP)
        return 0.0f;
    if (std::isfinite(mode.fps) && mode.fps > 0.0f)
        return 1.0f / mode.fps;
    // A capped loop with no usable rate runs uncapped, while a fixed-step loop falls back to a
    // 1/60 s step.
    if (mode.loopMode == LOOP_VSYNC_CAP) {
        ZLV_LOG("warning", "display", "Frame rate %g is not usable; loop mode 2 runs without a frame cap",
                static_cast<double>(mode.fps));
        return 0.0f;
    }
    ZLV_LOG("warning", "display", "Frame rate %g is not usable; loop mode 4 steps 60 frames per second",
            static_cast<double>(mode.fps));
    return 1.0f / 60.0f;
}

bool getLetterbox(const WindowMode& mode, Viewport* viewport)
{
    const int dx = mode.width - mode.renderWidth;
    const int dy = mode.height - mode.renderHeight;
    // Centres the render area. An odd difference rounds toward zero: 1921 wide with 1600 rendered
    // gives x 160.
    viewport->x = dx / 2;
    viewport->y = dy / 2;
    viewport->width = mode.renderWidth;
    viewport->height = mode.renderHeight;
    return dx != 0 || dy != 0;
}

} // namespace zolvane::display
