// The connection to the X server lost around Alt+Enter, which closes the window and makes it
// again: the frame ends with the loss, the window is not made on a connection known to be
// lost, and nothing more reaches the server or the GL driver. A crash inside a call to the
// server on a lost connection comes back out of that call; a crash of the program's own is a
// crash; the loss of another library's connection is not the display's. A loss is the
// process's for good, so each case runs in a child process of its own (a death test that
// expects a clean exit, its failures written to standard error).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "dis_display_glfw.h"
#include "dis_display_glfw_testhook.h"
#include "dis_resource.h"
#include "dis_texture.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "ts_time_factor.h"

// Last: Xlib's macros (None, Status, Bool) must not reach the headers above.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace zolvane::test {
namespace {

using display::DisplayGLFW;

// Leaves the process's connection as a server that went away leaves it: every read gives
// the end of the stream, every write fails.
void loseTheConnection()
{
    shutdown(ConnectionNumber(glfwGetX11Display()), SHUT_RDWR);
}

enum class Moment {
    BeforeTheKey,    // gone before the frame that would handle Alt+Enter
    WhileMadeAgain,  // gone once the new window is made, before the toggle ends
    InTheFrameAfter, // gone while the frame after the toggle draws
};

struct MomentCase {
    Moment moment;
    const char* name;
};

// The case's name in the test list, not the bytes of its pointer.
void PrintTo(const MomentCase& moment, std::ostream* out)
{
    *out << moment.name;
}

// Calls back when the window is resized (the toggle's new window tells its size) and when
// a frame draws.
class Listener : public display::Listener {
public:
    Moment moment = Moment::BeforeTheKey;
    bool armed = false;
    void onResize(int, int) override
    {
        if (armed && moment == Moment::WhileMadeAgain)
            loseTheConnection();
    }
    void onDraw() override
    {
        if (!armed || moment != Moment::InTheFrameAfter)
            return;
        loseTheConnection();
        // A draw after the loss makes the driver ask the window's size.
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// The child's checks: a line for each that failed, and the number of them.
int failures = 0;
void check(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

int countContaining(const LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const std::string& line : log.lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Opens a window with a texture on the GPU, sends Alt+Enter, loses the connection at the
// moment and runs frames until one throws. The exit status is the number of failed checks.
int toggleAndLose(Moment moment)
{
    // As the program has it: a write to the dead connection must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    LogCapture log;
    std::unique_ptr<display::DisplayGL> owned(DisplayGLFW::create());
    auto* display = static_cast<DisplayGLFW*>(owned.get());
    display->open(display::WindowMode("loss", 64, 48, false));
    display::Texture::TextureDeclaration decl;
    decl.width = 8;
    decl.height = 8;
    display::Texture* texture = display->createTexture(decl);
    texture->restoreResource();
    Listener listener;
    listener.moment = moment;
    display->addListener(&listener);
    check(display->runFrame(), "a frame before the loss");

    const int windowsBefore = countContaining(log, "Opened window");
    if (moment == Moment::BeforeTheKey)
        loseTheConnection();
    listener.armed = true;
    DisplayGLFW::TestHook::altEnter(*display);
    std::string caught;
    for (int frame = 0; frame < 5 && caught.empty(); ++frame) {
        try {
            display->runFrame();
        } catch (const std::exception& error) {
            caught = error.what();
        }
    }
    check(caught.rfind("The connection to the X server ", 0) == 0 && caught.find(" was lost") != std::string::npos,
          "the frame ends with the loss, not '" + caught + "'");
    if (moment == Moment::BeforeTheKey) {
        check(countContaining(log, "DisplayGLFW - ALT+ENTER") == 0, "nothing of Alt+Enter on a lost connection");
        check(countContaining(log, "Opened window") == windowsBefore, "no window is made on a lost connection");
    } else {
        check(countContaining(log, "DisplayGLFW - ALT+ENTER") == 1, "Alt+Enter was handled");
    }
    check(DisplayGLFW::getConnectionLoss() == caught, "the loss is the display's");
    for (display::Resource* resource : display->getResources())
        check(resource->isDisposed(), "every GL object is forgotten");
    check(!display->isOpen(), "the window is forgotten");
    // Neither a GL call nor one to the server on the way out: this returns.
    display->removeListener(&listener);
    texture->release();
    owned.reset();
    return failures;
}

class ConnectionLoss : public ::testing::TestWithParam<MomentCase> {};

TEST_P(ConnectionLoss, AltEnterEndsTheFrameWithTheLossAndReachesNothingAfterIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(toggleAndLose(GetParam().moment)), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, ConnectionLoss,
                         ::testing::Values(MomentCase{Moment::BeforeTheKey, "BeforeTheKey"},
                                           MomentCase{Moment::WhileMadeAgain, "WhileMadeAgain"},
                                           MomentCase{Moment::InTheFrameAfter, "InTheFrameAfter"}),
                         [](const ::testing::TestParamInfo<MomentCase>& info) { return info.param.name; });

// The GL driver sizes the frame it draws from XGetGeometry and does not look at its status:
// on a lost connection the display's answer is a size of 0, not whatever the driver's
// variables held, and it is the one the driver, loaded at run time, finds.
int askTheSizeOnALostConnection()
{
    std::signal(SIGPIPE, SIG_IGN);
    LogCapture log;
    std::unique_ptr<display::DisplayGL> owned(DisplayGLFW::create());
    Display* connection = glfwGetX11Display();
    check(dlsym(RTLD_DEFAULT, "XGetGeometry") == reinterpret_cast<void*>(&XGetGeometry),
          "a library loaded at run time finds the display's XGetGeometry");
    Window root = 0;
    int x = 12345;
    int y = 12345;
    unsigned int width = 12345;
    unsigned int height = 12345;
    unsigned int border = 12345;
    unsigned int depth = 12345;
    check(XGetGeometry(connection, DefaultRootWindow(connection), &root, &x, &y, &width, &height, &border, &depth) != 0,
          "the size of the screen while the connection holds");
    check(width > 0 && height > 0, "the screen has a size");
    // A window that is no more: the call fails on the live connection, and answers as Xlib's.
    const Window gone = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(connection, gone);
    XSync(connection, False);
    const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    root = 12345;
    width = height = border = depth = 12345;
    x = y = 12345;
    check(XGetGeometry(connection, gone, &root, &x, &y, &width, &height, &border, &depth) == 0,
          "the call fails for a window that is no more");
    XSync(connection, False);
    XSetErrorHandler(before);
    check(root == 12345 && x == 12345 && y == 12345 && width == 12345 && height == 12345 && border == 12345 &&
              depth == 12345,
          "a failed call on a live connection leaves the answers, not " + std::to_string(width) + "x" +
              std::to_string(height));
    check(DisplayGLFW::getConnectionLoss().empty(), "a failed call is no loss");

    loseTheConnection();
    root = 12345;
    width = height = border = depth = 12345;
    x = y = 12345;
    check(XGetGeometry(connection, DefaultRootWindow(connection), &root, &x, &y, &width, &height, &border, &depth) == 0,
          "the call fails on the lost connection");
    check(root == 0 && x == 0 && y == 0 && width == 0 && height == 0 && border == 0 && depth == 0,
          "a failed call on a lost connection answers 0, not " + std::to_string(width) + "x" + std::to_string(height) +
              " on root " + std::to_string(root));
    check(!DisplayGLFW::getConnectionLoss().empty(), "Xlib's finding is the display's loss");
    owned.reset();
    return failures;
}

TEST(ConnectionLossSize, TheDriversSizeQueryAnswersNothingOnALostConnection)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(askTheSizeOnALostConnection()), ::testing::ExitedWithCode(0), "");
}

// Xlib's I/O error handler is the process's. Another library's connection lost: the handler
// there was before the display's hears of it, the display goes on, and once it is gone that
// handler is in place again.
int sForeignLosses = 0;

int onForeignLoss(Display*)
{
    ++sForeignLosses;
    return 0;
}

int loseAnotherLibrarysConnection()
{
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(onForeignLoss);
    LogCapture log;
    Display* foreign = XOpenDisplay(nullptr);
    check(foreign != nullptr, "another connection to the server");
    if (foreign == nullptr)
        return failures;
    // Kept alive after the loss, as the display keeps it after its own.
    XSetIOErrorExitHandler(
        foreign, [](Display*, void*) {}, nullptr);
    {
        std::unique_ptr<display::DisplayGL> owned(DisplayGLFW::create());
        owned->open(display::WindowMode("own", 64, 48, false));
        check(owned->runFrame(), "a frame before the loss");
        shutdown(ConnectionNumber(foreign), SHUT_RDWR);
        XSync(foreign, False);
        check(sForeignLosses == 1, "the handler before the display's hears of the loss of its connection");
        check(DisplayGLFW::getConnectionLoss().empty(),
              "the display's connection holds, not '" + DisplayGLFW::getConnectionLoss() + "'");
        bool goesOn = false;
        try {
            goesOn = owned->runFrame();
        } catch (const std::exception& error) {
            check(false, std::string("the frame ends with '") + error.what() + "'");
        }
        check(goesOn, "the display goes on");
    }
    const XIOErrorHandler inPlace = XSetIOErrorHandler(nullptr);
    check(inPlace == onForeignLoss, "the display gave back the handler it replaced");
    XCloseDisplay(foreign);
    return failures;
}

TEST(ConnectionLossOfAnotherConnection, GoesToTheHandlerBeforeTheDisplaysWhichItGivesBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(loseAnotherLibrarysConnection()), ::testing::ExitedWithCode(0), "");
}

// A page that faults at every touch: a crash of the program's own, unseen by the sanitizers.
volatile int* faultingPage()
{
    static void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return static_cast<volatile int*>(page);
}

// What crashes inside a call to the server once the connection is shut down in it: the GL
// driver touching what the dead connection left, or a signal sent.
struct CrashCase {
    const char* name;
    void (*crash)();
};

void PrintTo(const CrashCase& crash, std::ostream* out)
{
    *out << crash.name;
}

// The call to the server comes back at once with the loss, not past the crash and without
// ending the process; the frame then ends with the loss.
int crashInACallOnTheLostConnection(void (*crash)())
{
    std::signal(SIGPIPE, SIG_IGN);
    LogCapture log;
    std::unique_ptr<display::DisplayGL> owned(DisplayGLFW::create());
    auto* display = static_cast<DisplayGLFW*>(owned.get());
    display->open(display::WindowMode("loss", 64, 48, false));
    check(display->runFrame(), "a frame before the loss");
    bool called = false;
    bool pastTheCrash = false;
    // Lost while the call runs, as a server may go at any moment: the display has not seen it.
    const bool reached = DisplayGLFW::TestHook::reachServer([&] {
        called = true;
        loseTheConnection();
        crash();
        pastTheCrash = true;
    });
    check(called, "the call ran");
    check(!reached, "the call reports the loss");
    check(!pastTheCrash, "the call ends at the crash");
    const std::string loss = DisplayGLFW::getConnectionLoss();
    check(loss.rfind("The connection to the X server ", 0) == 0, "the loss is noted, not '" + loss + "'");
    std::string caught;
    try {
        display->runFrame();
    } catch (const std::exception& error) {
        caught = error.what();
    }
    check(!loss.empty() && caught == loss, "the frame ends with the loss, not '" + caught + "'");
    check(!display->isOpen(), "the window is forgotten");
    owned.reset();
    return failures;
}

class ConnectionLossCrash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(ConnectionLossCrash, InACallToTheServerComesBackOutOfTheCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(crashInACallOnTheLostConnection(GetParam().crash)), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Crashes, ConnectionLossCrash,
                         ::testing::Values(CrashCase{"Fault", [] { *faultingPage() = 1; }},
                                           CrashCase{"RaisedSegv", [] { std::raise(SIGSEGV); }},
                                           CrashCase{"RaisedBus", [] { std::raise(SIGBUS); }}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

// A crash of the program's own while the first window is made, the server alive: GLFW refuses
// the window's size and calls its error handler, which faults. The run was inside two crash
// guards (the window's making and the call to the server).
[[noreturn]] void crashWhileTheFirstWindowIsMade()
{
    std::unique_ptr<display::DisplayGL> owned(DisplayGLFW::create());
    glfwSetErrorCallback([](int, const char*) { *faultingPage() = 1; });
    try {
        owned->open(display::WindowMode("crash", 0, 0, false));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "open threw '%s'\n", error.what());
    }
    std::fprintf(stderr, "open came back past the crash\n");
    std::_Exit(3);
}

// Runs the current test again in a child process with ZLV_TEST_CHILD set, its output to a
// file; its wait status, or nothing when it still ran after the bound (times the factor) and
// was killed.
std::optional<int> runThisTestInAChild(const std::string& output, std::chrono::duration<double> bound)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string program = "/proc/self/exe";
    std::vector<char*> argv = {program.data(), filter.data(), nullptr};
    std::string child = "ZLV_TEST_CHILD=1";
    std::vector<char*> environment = {child.data()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    environment.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        ADD_FAILURE() << "no child process: " << std::strerror(spawned);
        return std::nullopt;
    }
    const auto deadline = deadlineIn(bound);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(CrashOfItsOwn, WhileTheFirstWindowIsMadeEndsTheProcessAsACrash)
{
    if (std::getenv("ZLV_TEST_CHILD") != nullptr)
        crashWhileTheFirstWindowIsMade();
    TempDir dir;
    // A hang detector: the crash comes within a second, the sanitizer's report within a few.
    const std::chrono::seconds bound(30);
    const std::optional<int> status = runThisTestInAChild(dir.file("child.log"), bound);
    const std::string output = dir.read("child.log");
    ASSERT_TRUE(status.has_value()) << "still running after " << bound.count() << " s times the factor " << timeFactor()
                                    << ": the crash spins\n"
                                    << output;
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status << "\n" << output;
    if (kSanitized) {
        // The sanitizer's report, then its abort.
        EXPECT_NE(output.find("AddressSanitizer: SEGV"), std::string::npos) << output;
        EXPECT_EQ(WTERMSIG(*status), SIGABRT) << output;
    } else {
        EXPECT_EQ(WTERMSIG(*status), SIGSEGV) << output;
    }
    EXPECT_EQ(output.find("The connection to the X server"), std::string::npos) << "taken for a loss\n" << output;
    EXPECT_EQ(output.find("came back past the crash"), std::string::npos) << output;
}

} // namespace
} // namespace zolvane::test
