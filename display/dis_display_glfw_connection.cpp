// The X server going away (a logout, a server that crashed). Xlib finds the connection gone
// inside whatever call used it, calls its I/O error handler, then its exit handler, which
// would end the process. Ours note the loss and return: every later call to the server
// returns at once, and the frame loop ends the run as after any other failure.
//
// While a window is made the GL driver talks to the server through the same connection, in
// part without Xlib, and may crash on the dead connection before Xlib has noticed. The run is
// before its frame loop then, with nothing worth saving: the process ends at once with the
// line, whether Xlib or a crash of the driver finds the loss first.
#include "dis_display_glfw.h"

#include "zlv_system.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Last: Xlib's macros (None, Status, Bool), which the native header brings, must not reach
// the headers above.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace zolvane::display {

namespace {

// The line, written once by the first handler that finds the loss; read after sLost.
char sLine[256];
std::atomic<bool> sLost{false};
// A window is being made: a loss ends the process.
std::atomic<bool> sMaking{false};
// The connection's socket while a window is made, for the crash handler.
std::atomic<int> sSocket{-1};
struct sigaction sPreviousSegv;
struct sigaction sPreviousBus;

void writeLine(const char* server)
{
    std::snprintf(sLine, sizeof sLine, "The connection to the X server %s was lost", server);
}

void noteLoss(const char* server)
{
    if (sLost.load())
        return;
    writeLine(server);
    sLost.store(true);
}

// Only calls that are safe in a signal handler.
[[noreturn]] void endAtOnce()
{
    const size_t length = std::strlen(sLine);
    if (write(STDERR_FILENO, sLine, length) == static_cast<ssize_t>(length))
        (void)write(STDERR_FILENO, "\n", 1);
    _exit(1);
}

int onConnectionLost(Display* connection)
{
    noteLoss(connection != nullptr ? DisplayString(connection) : "");
    if (sMaking.load()) {
        // What the log printed so far goes first, as with every failure's line.
        std::fflush(stdout);
        endAtOnce();
    }
    // No message of Xlib's: the run ends with the line above.
    return 0;
}

// Returning keeps the process: Xlib marks the connection dead and its calls return at once.
void onConnectionLostExit(Display*, void*)
{
}

// The peer closed the socket: reading it gives the end of the stream, or an error.
bool isSocketClosed(int socket)
{
    if (socket < 0)
        return false;
    pollfd entry{socket, POLLIN, 0};
    if (poll(&entry, 1, 0) <= 0)
        return false;
    if ((entry.revents & (POLLHUP | POLLERR)) != 0)
        return true;
    char byte = 0;
    return recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void onCrash(int signal, siginfo_t* info, void*)
{
    if (sLost.load() || isSocketClosed(sSocket.load())) {
        // Found by the driver first, the line names the server the window is made on.
        sLost.store(true);
        endAtOnce();
    }
    // A crash of its own: returning runs the faulting instruction again, under the handler
    // there was before; a signal sent by a process is sent again.
    sigaction(signal, signal == SIGSEGV ? &sPreviousSegv : &sPreviousBus, nullptr);
    if (info != nullptr && info->si_code <= 0)
        raise(signal);
}

} // namespace

void DisplayGLFW::watchConnection()
{
    // Before glfwInit, which opens the connection: a loss there is caught too.
    static const bool watching = [] {
        XSetIOErrorHandler(onConnectionLost);
        return true;
    }();
    (void)watching;
}

void DisplayGLFW::watchDisplayConnection()
{
    Display* connection = glfwGetX11Display();
    if (connection != nullptr)
        XSetIOErrorExitHandler(connection, onConnectionLostExit, nullptr);
}

std::string DisplayGLFW::getConnectionLoss()
{
    return sLost.load() ? std::string(sLine) : std::string();
}

void DisplayGLFW::throwIfConnectionLost()
{
    if (sLost.load())
        throw Exception("%s", sLine);
}

DisplayGLFW::WindowMaking::WindowMaking(bool connected)
{
    Display* connection = connected ? glfwGetX11Display() : nullptr;
    if (connection != nullptr && !sLost.load()) {
        // The name for the line, should the driver find the loss before Xlib does.
        writeLine(DisplayString(connection));
        sSocket.store(ConnectionNumber(connection));
    }
    struct sigaction crash {};
    crash.sa_sigaction = onCrash;
    crash.sa_flags = SA_SIGINFO;
    sigemptyset(&crash.sa_mask);
    sigaction(SIGSEGV, &crash, &sPreviousSegv);
    sigaction(SIGBUS, &crash, &sPreviousBus);
    sMaking.store(true);
}

DisplayGLFW::WindowMaking::~WindowMaking()
{
    sMaking.store(false);
    sigaction(SIGSEGV, &sPreviousSegv, nullptr);
    sigaction(SIGBUS, &sPreviousBus, nullptr);
    sSocket.store(-1);
}

} // namespace zolvane::display
