// Drives the callbacks that the display installed, exactly as GLFW's event polling would.
#include "dis_display_glfw_testhook.h"

// Last: Xlib's macros (None, Status, Bool) must not reach the headers above.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace zolvane::display {

namespace {

// The display is not used; the handle is taken as the GLFWwindow pointer as it stands.
GLFWwindow* windowOf(DisplayGLFW& display, void* handle)
{
    (void)display;
    return static_cast<GLFWwindow*>(handle);
}

// GLFW hands back the installed callback when replacing it; put it straight back.
// Without a window there is nothing installed.
template <typename Callback, typename Setter>
Callback installed(GLFWwindow* window, Setter set)
{
    if (window == nullptr)
        return nullptr;
    Callback callback = set(window, nullptr);
    set(window, callback);
    return callback;
}

} // namespace

void DisplayGLFW::TestHook::key(DisplayGLFW& display, int glfwKey, int action)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    // Scancode and modifiers are passed as 0; when no callback is installed, nothing is called.
    if (auto cb = installed<GLFWkeyfun>(w, glfwSetKeyCallback))
        cb(w, glfwKey, 0, action, 0);
}

void DisplayGLFW::TestHook::keyFromTheServer(DisplayGLFW& display, int glfwKey, int action)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    Display* connection = glfwGetX11Display();
    // Without a window or an X connection, nothing is sent.
    if (w == nullptr || connection == nullptr)
        return;
    // Any action but RELEASE, REPEAT included, goes out as a key press.
    const bool release = action == RELEASE;
    XKeyEvent event{};
    event.type = release ? KeyRelease : KeyPress;
    event.display = connection;
    event.window = glfwGetX11Window(w);
    event.root = DefaultRootWindow(connection);
    event.time = CurrentTime;
    event.same_screen = True;
    // GLFW's scancode for the key is used as the X keycode, so GLFW maps it back to the same key
    // when it polls.
    event.keycode = static_cast<unsigned int>(glfwGetKeyScancode(glfwKey));
    // The event goes to the window itself, with the mask matching its type.
    XSendEvent(connection, event.window, True, release ? KeyReleaseMask : KeyPressMask,
               reinterpret_cast<XEvent*>(&event));
    // A round trip: the event is in the queue once the server answers.
    XSync(connection, False);
}

void DisplayGLFW::TestHook::character(DisplayGLFW& display, unsigned int codepoint)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    if (auto cb = installed<GLFWcharfun>(w, glfwSetCharCallback))
        cb(w, codepoint);
}

void DisplayGLFW::TestHook::mouseButton(DisplayGLFW& display, int button, int action)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    if (auto cb = installed<GLFWmousebuttonfun>(w, glfwSetMouseButtonCallback))
        cb(w, button, action, 0);
}

void DisplayGLFW::TestHook::cursor(DisplayGLFW& display, double x, double y)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    if (auto cb = installed<GLFWcursorposfun>(w, glfwSetCursorPosCallback))
        cb(w, x, y);
}

void DisplayGLFW::TestHook::scroll(DisplayGLFW& display, double dx, double dy)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    if (auto cb = installed<GLFWscrollfun>(w, glfwSetScrollCallback))
        cb(w, dx, dy);
}

void DisplayGLFW::TestHook::windowSize(DisplayGLFW& display, int width, int height)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    if (auto cb = installed<GLFWwindowsizefun>(w, glfwSetWindowSizeCallback))
        cb(w, width, height);
}

void DisplayGLFW::TestHook::close(DisplayGLFW& display)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    if (auto cb = installed<GLFWwindowclosefun>(w, glfwSetWindowCloseCallback))
        cb(w);
}

void DisplayGLFW::TestHook::altEnter(DisplayGLFW& display)
{
    // The order matters: Alt is already down when Enter goes down, and is released last.
    key(display, GLFW_KEY_LEFT_ALT, PRESS);
    key(display, GLFW_KEY_ENTER, PRESS);
    key(display, GLFW_KEY_ENTER, RELEASE);
    key(display, GLFW_KEY_LEFT_ALT, RELEASE);
}

void DisplayGLFW::TestHook::postEmptyEvent()
{
    glfwPostEmptyEvent();
}

void DisplayGLFW::TestHook::resizeBehindTheDisplay(DisplayGLFW& display, int width, int height)
{
    GLFWwindow* w = windowOf(display, display.mWindow);
    // The resize goes through GLFW directly, not through the display's callback, so the display is
    // not told.
    glfwSetWindowSize(w, width, height);
    // A round trip: the server has done the resize once it answers.
    int answeredWidth = 0;
    int answeredHeight = 0;
    // The size read back is discarded; the call is made only for its round trip to the server.
    glfwGetWindowSize(w, &answeredWidth, &answeredHeight);
}

bool DisplayGLFW::TestHook::reachServer(const std::function<void()>& call)
{
    return DisplayGLFW::reachServer([&] { call(); });
}

void DisplayGLFW::TestHook::removeExtension(DisplayGLFW& display, const std::string& name)
{
    // Erasing a name that is not there changes nothing.
    display.mExtensions.erase(name);
}

} // namespace zolvane::display
