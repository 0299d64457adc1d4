// The X server going away (a logout, a server that crashed). Xlib finds the connection gone
// inside whatever call used it, calls its I/O error handler, then its exit handler, which
// would end the process. Ours note the loss and return: every later call to the server
// returns at once, and the frame loop ends the run as after any other failure.
//
// While a window is made the GL driver talks to the server through the same connection, in
// part without Xlib, and may crash on the dead connection before Xlib has noticed. The run is
// before its frame loop then, with nothing worth saving: the process ends at once with the
// line, whether Xlib or a crash of the driver finds the loss first.
//
// Later (the window made again for full screen, or closed) the author's edits are at stake:
// such a call runs through reachServer, and a loss that Xlib or a crash of the driver finds
// inside it comes back there at once (siglongjmp), so that the run ends as after any other
// failure, its edits written back outside any handler. Left that way, Xlib or the driver may
// still hold a lock of the connection and the context may be half made: the display calls
// neither again (DisplayGLFW::forgetWindow).
#include "dis_display_glfw.h"

#include "zlv_system.h"

#include <atomic>
#include <dlfcn.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <poll.h>
#include <pthread.h>
#include <setjmp.h>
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
// The connection glfwInit opened, once it has; null before and once the display is gone.
std::atomic<Display*> sConnection{nullptr};
// Xlib's I/O error handler is the process's: the one ours replaced answers for every other
// connection, and comes back when the display goes.
XIOErrorHandler sPreviousIOError = nullptr;
bool sWatching = false;
// The connection's socket while a window is made, for the crash handler.
std::atomic<int> sSocket{-1};
struct sigaction sPreviousSegv;
struct sigaction sPreviousBus;
// The call of reachServer under way, and its thread: a loss found in it comes back there.
std::atomic<sigjmp_buf*> sComeBack{nullptr};
pthread_t sComeBackThread;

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

// Back to the call of reachServer under way on this thread, when there is one.
void comeBackIfReaching()
{
    sigjmp_buf* back = sComeBack.load();
    if (back != nullptr && pthread_equal(pthread_self(), sComeBackThread))
        siglongjmp(*back, 1);
}

// While glfwInit opens the connection the display cannot tell it yet: a loss then is its own.
bool isOwnConnection(Display* connection)
{
    Display* own = sConnection.load();
    return own != nullptr ? connection == own : sMaking.load();
}

int onConnectionLost(Display* connection)
{
    if (!isOwnConnection(connection))
        return sPreviousIOError != nullptr ? sPreviousIOError(connection) : 0;
    noteLoss(connection != nullptr ? DisplayString(connection) : "");
    if (sMaking.load()) {
        // What the log printed so far goes first, as with every failure's line.
        std::fflush(stdout);
        endAtOnce();
    }
    comeBackIfReaching();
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

// The display's connection with the loss noted, or any whose server closed its end.
bool isKnownLost(Display* connection)
{
    if (connection == nullptr)
        return false;
    if (connection == sConnection.load() && sLost.load())
        return true;
    return isSocketClosed(ConnectionNumber(connection));
}

void onCrash(int signal, siginfo_t* info, void*)
{
    if (sLost.load() || isSocketClosed(sSocket.load())) {
        // Found by the driver first, the line names the server the window is made on.
        sLost.store(true);
        if (!sMaking.load())
            comeBackIfReaching();
        endAtOnce();
    }
    // A crash of its own: returning runs the faulting instruction again, under the handler
    // there was before; a signal sent by a process is sent again.
    sigaction(signal, signal == SIGSEGV ? &sPreviousSegv : &sPreviousBus, nullptr);
    if (info != nullptr && info->si_code <= 0)
        raise(signal);
}

// The crash handler, while a call that may crash on a dead connection runs; the ones before
// it come back with restoreCrashHandlers.
struct CrashHandlers {
    struct sigaction segv;
    struct sigaction bus;
};

CrashHandlers installCrashHandlers()
{
    CrashHandlers previous{};
    struct sigaction crash {};
    crash.sa_sigaction = onCrash;
    crash.sa_flags = SA_SIGINFO;
    sigemptyset(&crash.sa_mask);
    sigaction(SIGSEGV, &crash, &previous.segv);
    sigaction(SIGBUS, &crash, &previous.bus);
    return previous;
}

void restoreCrashHandlers(const CrashHandlers& previous)
{
    sigaction(SIGSEGV, &previous.segv, nullptr);
    sigaction(SIGBUS, &previous.bus, nullptr);
}

// Guards alive; only the outermost one sets the handlers a crash of its own goes on to.
int sGuards = 0;

// While it lives, the crash handler is installed, also inside a guard already there. A crash
// of its own goes on to the handler there was before the outermost guard, however guards
// nest: an inner guard found the crash handler itself, which would run the faulting
// instruction again for ever. Each gives back what it found.
class CrashGuard {
public:
    CrashGuard() : mFound(installCrashHandlers())
    {
        if (sGuards++ == 0) {
            sPreviousSegv = mFound.segv;
            sPreviousBus = mFound.bus;
        }
    }
    ~CrashGuard()
    {
        restoreCrashHandlers(mFound);
        --sGuards;
    }
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

private:
    CrashHandlers mFound;
};

// The guard of WindowMaking, while a window is made.
std::optional<CrashGuard> sMakingGuard;

} // namespace

void DisplayGLFW::watchConnection()
{
    // Before glfwInit, which opens the connection: a loss there is caught too.
    if (sWatching)
        return;
    sPreviousIOError = XSetIOErrorHandler(onConnectionLost);
    sWatching = true;
}

void DisplayGLFW::watchDisplayConnection()
{
    Display* connection = glfwGetX11Display();
    sConnection.store(connection);
    if (connection != nullptr)
        XSetIOErrorExitHandler(connection, onConnectionLostExit, nullptr);
}

void DisplayGLFW::stopWatchingConnection()
{
    if (!sWatching)
        return;
    // Not over a handler installed after ours: that one stays.
    const XIOErrorHandler current = XSetIOErrorHandler(sPreviousIOError);
    if (current != onConnectionLost)
        XSetIOErrorHandler(current);
    sPreviousIOError = nullptr;
    sConnection.store(nullptr);
    sWatching = false;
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
    sMakingGuard.emplace();
    sMaking.store(true);
}

DisplayGLFW::WindowMaking::~WindowMaking()
{
    sMaking.store(false);
    sMakingGuard.reset();
    sSocket.store(-1);
}

bool DisplayGLFW::isLossKnown()
{
    return sLost.load();
}

bool DisplayGLFW::isConnectionLost()
{
    if (sLost.load())
        return true;
    // The server's end of the socket closed before Xlib has read from it.
    Display* connection = glfwGetX11Display();
    if (connection != nullptr && isSocketClosed(ConnectionNumber(connection)))
        noteLoss(DisplayString(connection));
    return sLost.load();
}

bool DisplayGLFW::reachServerThrough(void (*call)(void*), void* context)
{
    if (isConnectionLost())
        return false;
    Display* connection = glfwGetX11Display();
    if (connection == nullptr) {
        call(context);
        return !sLost.load();
    }
    // The name for the line, should the driver find the loss before Xlib does; the socket
    // tells the crash handler that it did.
    writeLine(DisplayString(connection));
    const int previousSocket = sSocket.exchange(ConnectionNumber(connection));
    sigjmp_buf back;
    sigjmp_buf* const previousBack = sComeBack.load();
    const pthread_t previousThread = sComeBackThread;
    bool cameBack = false;
    {
        const CrashGuard guard;
        sComeBackThread = pthread_self();
        sComeBack.store(&back);
        // Nothing between here and the call holds anything to undo: a loss comes back at once.
        if (sigsetjmp(back, 1) == 0)
            call(context);
        else
            cameBack = true;
        sComeBack.store(previousBack);
        sComeBackThread = previousThread;
    }
    sSocket.store(previousSocket);
    return !cameBack && !sLost.load();
}

} // namespace zolvane::display

// The software GL driver asks the window's size with XGetGeometry before it draws into it and
// takes the answer without looking at the status: on a lost connection the call fails and
// leaves the numbers as the driver's stack held them, and the driver then sizes, clears and
// fills a frame of any size (up to gigabytes, for seconds). Ours, found before Xlib's by every
// library of the process (display/CMakeLists.txt), answers as Xlib does, and with everything
// 0 for a call that failed on a connection known to be lost; a failed call on a live one
// leaves the answers as Xlib does.
extern "C" __attribute__((visibility("default"))) Status XGetGeometry(Display* display, Drawable drawable, Window* root,
                                                                      int* x, int* y, unsigned int* width,
                                                                      unsigned int* height, unsigned int* border,
                                                                      unsigned int* depth)
{
    using Query = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                             unsigned int*);
    static const Query xlib = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status status = xlib != nullptr ? xlib(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (status == 0 && (xlib == nullptr || zolvane::display::isKnownLost(display))) {
        *root = 0;
        *x = 0;
        *y = 0;
        *width = 0;
        *height = 0;
        *border = 0;
        *depth = 0;
    }
    return status;
}
