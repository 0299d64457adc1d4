// The connection to the X server lost around Alt+Enter, which closes the window and makes it
// again: the frame ends with the loss, the window is not made on a connection known to be
// lost, and nothing more reaches the server or the GL driver. A loss is the process's for
// good, so each case runs in a child process of its own (a death test that expects a clean
// exit, its failures written to standard error).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <sys/socket.h>

#include "dis_display_glfw.h"
#include "dis_display_glfw_testhook.h"
#include "dis_resource.h"
#include "dis_texture.h"
#include "ts_log_capture.h"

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
    loseTheConnection();
    width = height = border = depth = 12345;
    x = y = 12345;
    check(XGetGeometry(connection, DefaultRootWindow(connection), &root, &x, &y, &width, &height, &border, &depth) == 0,
          "the call fails on the lost connection");
    check(x == 0 && y == 0 && width == 0 && height == 0 && border == 0 && depth == 0,
          "a failed call answers 0, not " + std::to_string(width) + "x" + std::to_string(height));
    check(!DisplayGLFW::getConnectionLoss().empty(), "Xlib's finding is the display's loss");
    owned.reset();
    return failures;
}

TEST(ConnectionLossSize, TheDriversSizeQueryAnswersNothingOnALostConnection)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(askTheSizeOnALostConnection()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zolvane::test
