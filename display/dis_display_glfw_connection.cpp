// The X server going away: Xlib calls its I/O error handler from inside whatever call found
// the connection gone, and ends the process when the handler returns. The program's handler
// gets the last word before that.
#include "dis_display_glfw.h"

#include <string>
#include <utility>

// Last: Xlib's macros (None, Status, Bool) must not reach the headers above.
#include <X11/Xlib.h>

namespace zolvane::display {

namespace {

std::function<void(const std::string&)>& connectionLostHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

XIOErrorHandler sXlibHandler = nullptr;
bool sWatching = false;

int onConnectionLost(Display* connection)
{
    const std::string name = connection != nullptr ? DisplayString(connection) : "";
    if (const auto& handler = connectionLostHandler()) {
        // A C caller: nothing may unwind into Xlib.
        try {
            handler(name);
        } catch (...) {
        }
    }
    // Xlib's own says so and exits.
    return sXlibHandler != nullptr ? sXlibHandler(connection) : 0;
}

} // namespace

void DisplayGLFW::setConnectionLostHandler(std::function<void(const std::string&)> handler)
{
    connectionLostHandler() = std::move(handler);
}

void DisplayGLFW::watchConnection()
{
    if (sWatching)
        return;
    sXlibHandler = XSetIOErrorHandler(onConnectionLost);
    sWatching = true;
}

} // namespace zolvane::display
