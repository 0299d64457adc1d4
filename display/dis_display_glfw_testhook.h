// Test support for the GLFW display, kept out of the library: drives the window callbacks the
// display installed with GLFW's own codes, as its event loop would. Tests, the tools that
// script the demo and the benchmarks link zolvane_display_testhook for it.
#pragma once

#include <functional>
#include <string>

#include "dis_display_glfw.h"

namespace zolvane::display {

struct DisplayGLFW::TestHook {
    enum Action { RELEASE = 0, PRESS = 1, REPEAT = 2 };
    static void key(DisplayGLFW& display, int glfwKey, int action);
    // The key sent to the window by the X server, as the keyboard would: GLFW takes it at the
    // next event poll, and drops a release of a key that this window never saw pressed.
    static void keyFromTheServer(DisplayGLFW& display, int glfwKey, int action);
    static void character(DisplayGLFW& display, unsigned int codepoint);
    static void mouseButton(DisplayGLFW& display, int button, int action);
    static void cursor(DisplayGLFW& display, double x, double y);
    static void scroll(DisplayGLFW& display, double dx, double dy);
    static void windowSize(DisplayGLFW& display, int width, int height);
    static void close(DisplayGLFW& display);
    // Alt+Enter as the keyboard sends it (Alt down, Enter down and up, Alt up): the next
    // frame goes full screen or back.
    static void altEnter(DisplayGLFW& display);
    // Wakes a frame that waits for events.
    static void postEmptyEvent();
    // Has the window system resize the window, as another program can, and returns once it
    // has; the display hears of it only at its next event poll.
    static void resizeBehindTheDisplay(DisplayGLFW& display, int width, int height);
    // Runs call as the display runs each of its calls to the X server (reachServer): false
    // once the connection is lost, a loss found inside call ending it at once.
    static bool reachServer(const std::function<void()>& call);
    // Makes the display behave as on a GL without that extension.
    static void removeExtension(DisplayGLFW& display, const std::string& name);
};

} // namespace zolvane::display
