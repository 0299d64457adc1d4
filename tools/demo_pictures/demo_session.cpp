/*
 * Drives the running demo through the display's test hook. After loading, the engine runs a stored
 * call once, in the first frame where loading is over and the GUI exists, and that call gives the
 * session the engine's window. Each session draw runs at most one step. The session quits by
 * sending Escape once all steps are done, a step has failed, or the frame limit is passed. The
 * input helpers feed key, cursor, button and wheel events straight to that window.
 */
#include "demo_session.h"

#include <algorithm>
#include <cmath>

#include "dis_display_glfw_testhook.h"
#include "dis_keys.h"

namespace zolvane::demo {

using Hook = display::DisplayGLFW::TestHook;

void SessionEngine::onDraw()
{
    Quarnel::onDraw();
    if (!mLoading && mGui != nullptr && afterLoading) {
        std::function<void()> call;
        // Swapping into a local empties afterLoading before the call runs, so it runs once even if
        // the call stores a new one.
        call.swap(afterLoading);
        call();
    }
}

void Session::start(SessionEngine& engine)
{
    // Added during the frame, after the editor: this frame's draw already reaches it.
    engine.afterLoading = [this, &engine] { setDisplay(engine.getDisplayGL()); };
}

void Session::onDraw()
{
    if (mQuitting)
        return;
    if (mNext < steps.size()) {
        const size_t step = mNext++;
        if (!steps[step]())
            mFailedStep = static_cast<int>(step);
    }
    // An empty step list quits on the first frame. ++mFrames only counts frames where steps remain
    // and none failed, so with the limit at 400 the 401st such frame quits.
    if (mNext == steps.size() || mFailedStep >= 0 || ++mFrames > frameLimit)
        quit();
}

void Session::key(int glfw2Key)
{
    const int glfwKey = display::glfw2KeyToGlfw(glfw2Key);
    Hook::key(window(), glfwKey, Hook::PRESS);
    Hook::key(window(), glfwKey, Hook::RELEASE);
}

void Session::moveTo(kelmora::Vector2f p)
{
    // The first event lands offset by (4, 2), so the window sees a real motion that ends on p.
    Hook::cursor(window(), p.x + 4.0f, p.y + 2.0f);
    Hook::cursor(window(), p.x, p.y);
}

void Session::moveAlong(kelmora::Vector2f from, kelmora::Vector2f to)
{
    const kelmora::Vector2f way = to - from;
    // Sends one cursor event per 3 units along the longer axis, and at least one; the start point
    // is never sent. For example, (0,0) to (10,4) gives 3 events: (3.33,1.33), (6.67,2.67) and
    // (10,4).
    const int steps = std::max(1, static_cast<int>(std::max(std::fabs(way.x), std::fabs(way.y)) / 3.0f));
    for (int i = 1; i <= steps; ++i) {
        const kelmora::Vector2f p = from + way * (static_cast<float>(i) / static_cast<float>(steps));
        Hook::cursor(window(), p.x, p.y);
    }
}

void Session::press(int button)
{
    Hook::mouseButton(window(), button, Hook::PRESS);
}

void Session::release(int button)
{
    Hook::mouseButton(window(), button, Hook::RELEASE);
}

void Session::click(kelmora::Vector2f p, int button)
{
    moveTo(p);
    press(button);
    release(button);
}

bool Session::scrollUntil(const std::function<bool()>& reached, double step)
{
    // Stops after at most 400 wheel events. reached is checked again afterwards, so a goal met by
    // the last event still returns true.
    for (int i = 0; i < 400 && !reached(); ++i)
        Hook::scroll(window(), 0.0, step);
    return reached();
}

void Session::quit()
{
    if (mQuitting)
        return;
    mQuitting = true;
    key(display::GLFW2_KEY_ESC);
}

} // namespace zolvane::demo
