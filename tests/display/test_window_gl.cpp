// The GLFW display under Xvfb: window, frame loop, input through the installed callbacks.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <thread>

#include "am_image.h"
#include "dis_display_glfw_testhook.h"
#include "dis_glerror.h"
#include "dis_timer.h"
#include "fixture_gl.h"
#include "ts_exception.h"
#include "ts_gl_driver.h"
#include "ts_scripted_joystick.h"

#include <algorithm>
#include <iterator>
#include "ts_image_writer.h"
#include "ts_log_capture.h"

using namespace zolvane;
using namespace zolvane::display;
using test::exceptionMessage;
using Hook = DisplayGLFW::TestHook;

namespace {

// Records the events it gets and answers with preset result bits.
class Recorder : public Listener {
public:
    // Key events record the key code and character events the code point; every recorded event
    // also stores its modifiers and returns answer.
    int onKeyDown(const KeyEvent* e) override { return record("down", e->key, *e); }
    int onKeyUp(const KeyEvent* e) override { return record("up", e->key, *e); }
    int onCharDown(const CharEvent* e) override { return record("char", e->character, *e); }
    int onCharUp(const CharEvent* e) override { return record("charup", e->character, *e); }
    // Only presses record whether they were a double click, so doubleClicks holds one entry per
    // press.
    int onMouseDown(const MouseButtonEvent* e) override
    {
        doubleClicks.push_back(e->doubleClick);
        return record("press", e->button, *e);
    }
    int onMouseUp(const MouseButtonEvent* e) override { return record("release", e->button, *e); }
    // Motion and wheel events record code 0 and keep the whole event so tests can check its
    // fields.
    int onMouseMove(const MouseMoveEvent* e) override
    {
        lastMove = *e;
        return record("move", 0, *e);
    }
    int onMouseWheel(const MouseMoveEvent* e) override
    {
        lastMove = *e;
        return record("wheel", 0, *e);
    }
    // Counts the close requests it is asked about; a nonzero closeAnswer vetoes the close, as
    // QuitRequestAsksListenersAndMayBeVetoed shows.
    int onClose() override
    {
        ++closes;
        return closeAnswer;
    }
    void onResize(int width, int height) override { resizes.push_back({width, height}); }
    void onDraw() override { ++draws; }

    int record(const char* what, int code, const Event& e)
    {
        events.push_back(std::string(what) + " " + std::to_string(code));
        lastModifiers = e.modifiers;
        modifiers.push_back(e.modifiers);
        return answer;
    }

    // Returned from every recorded event, so a test can make this listener consume an event, ask
    // for a quit or ask for a redraw.
    int answer = 0;
    int closeAnswer = 0;
    int closes = 0;
    int draws = 0;
    int lastModifiers = 0;
    MouseMoveEvent lastMove;
    std::vector<std::string> events;
    std::vector<int> modifiers; // of each event
    std::vector<bool> doubleClicks;
    std::vector<std::array<int, 2>> resizes;
};

// Window tests on the shared GL fixture; each opens its window itself, so some can check the
// display before it opens.
class DisplayWindow : public test::GLFixture {};

} // namespace

// The lambda deletes whatever create returns, so a second display would not outlive the check if
// create failed to throw; once the first is deleted, a new one can be made.
TEST(DisplayGLFWInstance, OnlyOneAtATime)
{
    DisplayGL* first = DisplayGLFW::create();
    EXPECT_EQ(exceptionMessage([] { delete DisplayGLFW::create(); }), "Can not open more than one GLFW-device");
    delete first;
    DisplayGL* second = DisplayGLFW::create();
    EXPECT_NE(second, nullptr);
    delete second;
}

// close and addListener are misused before any window opens.
TEST_F(DisplayWindow, MisusedCallsThrowInEveryBuild)
{
    EXPECT_EQ(exceptionMessage([&] { display->close(); }), "DisplayGLFW::close; The display is not open");
    EXPECT_EQ(exceptionMessage([&] { display->addListener(nullptr); }), "DisplayGLFW::addListener; No listener given");
    openWindow();
    // -1 and 8 lie just outside the channels 0 to 7.
    for (int channel : {-1, 8}) {
        EXPECT_EQ(exceptionMessage([&] { display->setTexture(nullptr, channel); }),
                  "DisplayGLFW::setTexture; Texture channel " + std::to_string(channel) + " outside 0 to 7");
    }
    int drawn = 0;
    // The throw leaves draw before ++drawn runs and passes out through drawFrame.
    const std::string none = exceptionMessage([&] {
        drawFrame([&] {
            display->draw(DisplayGL::DRAW_NONE, -1, 0, 0, 3);
            ++drawn;
        });
    });
    EXPECT_EQ(none, "DisplayGLFW::draw; DRAW_NONE can not be drawn");
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(display->runFrame()); // the display goes on
}

TEST_F(DisplayWindow, OpenReportsSizeExtensionsAndResize)
{
    EXPECT_FALSE(display->supportsShaders()); // nothing known before the first open
    Recorder early;
    display->addListener(&early);
    {
        test::LogCapture log;
        // Opening logs its resolution and the shading-language version.
        openWindow(64, 48);
        EXPECT_TRUE(log.contains("Opened window of resolution 64x48"));
        EXPECT_TRUE(log.contains("GL_SHADING_LANGUAGE_VERSION"));
    }
    EXPECT_EQ(display->getWindowMode().width, 64);
    EXPECT_EQ(display->getWindowMode().height, 48);
    EXPECT_TRUE(display->supportsShaders());
    EXPECT_TRUE(display->supportsRenderTargets());
    EXPECT_TRUE(display->supportsExtension("GL_ARB_vertex_array_object"));
    EXPECT_GE(display->getMaxVertexAttribs(), 16);
    ASSERT_EQ(early.resizes.size(), 1u); // the window-size handler at open
    Recorder late;
    // A listener added to an open display gets one resize straight away with the current size, 64
    // by 48.
    display->addListener(&late);
    ASSERT_EQ(late.resizes.size(), 1u);
    EXPECT_EQ(late.resizes[0], (std::array<int, 2>{64, 48}));

    // Mimics the window-size callback; the display takes 80 by 60 as its window and render size,
    // giving an aspect of 80 / 60 = 1.333.
    Hook::windowSize(*display, 80, 60);
    EXPECT_EQ(late.resizes.back(), (std::array<int, 2>{64, 48})); // the size before the change
    EXPECT_EQ(display->getWindowMode().width, 80);
    EXPECT_EQ(display->getWindowMode().renderHeight, 60);
    EXPECT_NEAR(display->getAspect(), 80.0f / 60.0f, 1e-6);
    display->removeListener(&early);
    display->removeListener(&late);
}

TEST_F(DisplayWindow, KeysGoToListenersInOrderUntilConsumed)
{
    openWindow();
    Recorder first;
    Recorder second;
    display->addListener(&first);
    display->addListener(&second);

    // TAB reaches listeners as code 9 and the keypad Enter release as 315; first answers 0, so
    // each event also passes on to second.
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_TAB), Hook::PRESS);
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_KP_ENTER), Hook::RELEASE);
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_KP_NUM_LOCK), Hook::PRESS); // no display code
    // Neither Num Lock nor the unknown key -1 is delivered, so second sees only the two events
    // above.
    Hook::key(*display, -1, Hook::PRESS);
    EXPECT_EQ(second.events, (std::vector<std::string>{"down 9", "up 315"}));

    // A consuming answer stops delivery at first. With the two events above, its press and repeat
    // of A bring its count to four, while second keeps two.
    first.answer = RESULT_CONSUMED;
    Hook::key(*display, 'A', Hook::PRESS);
    Hook::key(*display, 'A', Hook::REPEAT); // a held key repeats its press
    EXPECT_EQ(first.events.back(), "down 65");
    EXPECT_EQ(first.events.size(), 4u);
    EXPECT_EQ(second.events.size(), 2u);
    // Key state is tracked whether or not a listener consumed the press.
    EXPECT_TRUE(display->isKeyDown('A'));
    Hook::key(*display, 'A', Hook::RELEASE);
    EXPECT_FALSE(display->isKeyDown('A'));

    first.answer = 0;
    // Held modifiers add up: with right Shift and left Control still down, B's event carries both
    // bits.
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_RSHIFT), Hook::PRESS);
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_LCTRL), Hook::PRESS);
    Hook::key(*display, 'B', Hook::PRESS);
    EXPECT_EQ(second.lastModifiers, MOD_RSHIFT | MOD_LCTRL);
    display->removeListener(&first);
    display->removeListener(&second);
}

// Throws from its key, mouse and resize handlers; from the mouse something else than ours.
class Thrower : public Recorder {
public:
    // Records before throwing, so Thrower itself has heard the key.
    int onKeyDown(const KeyEvent* e) override
    {
        Recorder::onKeyDown(e);
        throw Exception("Thrower; key %d", e->key);
    }
    // Throws a std::runtime_error rather than Exception, so the test can check that a
    // std::exception of another type also reaches runFrame.
    int onMouseDown(const MouseButtonEvent*) override { throw std::runtime_error("Thrower; mouse"); }
    void onResize(int width, int height) override
    {
        Recorder::onResize(width, height);
        if (armed)
            throw Exception("Thrower; resize");
    }
    // Gates only the resize throw; the key and mouse handlers always throw.
    bool armed = false;
};

TEST_F(DisplayWindow, ListenerExceptionsWaitOutTheEventPollAndLeaveTheFrame)
{
    openWindow();
    Thrower thrower;
    Recorder after;
    // thrower comes first, so after shows whether delivery went on past the failure.
    display->addListener(&thrower);
    display->addListener(&after);
    thrower.armed = true;

    // Each kind of callback: the handler returns to GLFW, the exception leaves the next frame.
    const std::vector<std::pair<std::string, std::function<void()>>> events = {
        {"Thrower; key 65", [&] { Hook::key(*display, 'A', Hook::PRESS); }},
        {"Thrower; mouse", [&] { Hook::mouseButton(*display, 0, Hook::PRESS); }},
        {"Thrower; resize", [&] { Hook::windowSize(*display, 90, 70); }},
    };
    for (const auto& [message, deliver] : events) {
        SCOPED_TRACE(message);
        // Event count before delivery. No growth proves after heard neither the throwing event nor
        // the B press and release sent after it in the same poll.
        const size_t heard = after.events.size();
        deliver();
        // Dropped: the rest of the poll after the failure.
        Hook::key(*display, 'B', Hook::PRESS);
        Hook::key(*display, 'B', Hook::RELEASE);
        EXPECT_EQ(after.events.size(), heard);
        const int drawn = after.draws;
        std::string thrown = "<no exception>";
        // runFrame rethrows the stored exception instead of drawing, so after's draw count stays
        // the same.
        try {
            display->runFrame();
        } catch (const std::exception& error) {
            thrown = error.what(); // of whatever type the listener threw
        }
        EXPECT_EQ(thrown, message);
        EXPECT_EQ(after.draws, drawn);
        // Once: the next frame runs and events flow again.
        EXPECT_TRUE(display->runFrame());
        EXPECT_EQ(after.draws, drawn + 1);
        // A release alone is enough to show that keys reach after again.
        Hook::key(*display, 'B', Hook::RELEASE);
        EXPECT_EQ(after.events.back(), "up 66");
    }
    display->removeListener(&thrower);
    display->removeListener(&after);
}

TEST_F(DisplayWindow, CharactersTouchNoKeyState)
{
    openWindow();
    Recorder recorder;
    display->addListener(&recorder);
    // Left Shift goes through the key table as code 287 and sets MOD_LSHIFT.
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_LSHIFT), Hook::PRESS);
    // Code points that equal the modifier entries of the key table.
    Hook::character(*display, 288);
    Hook::character(*display, 287);
    // 0x10FFFF, the highest Unicode code point, is passed through as 1114111.
    Hook::character(*display, 0x10FFFF);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 287", "char 288", "char 287", "char 1114111"}));
    EXPECT_EQ(recorder.lastModifiers, MOD_LSHIFT);
    // Character 288 did not mark right Shift down and character 287 changed nothing; only key
    // events set key state.
    EXPECT_TRUE(display->isKeyDown(KEY_LSHIFT));
    EXPECT_FALSE(display->isKeyDown(KEY_RSHIFT));
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_LSHIFT), Hook::RELEASE);
    Hook::character(*display, 'x');
    // With Shift released, the next character carries no modifiers.
    EXPECT_EQ(recorder.lastModifiers, 0);
    display->removeListener(&recorder);
}

// Alt+Enter closes the window while Alt is held; Alt let go a moment later is let go over the
// new window, which never saw it pressed, and GLFW drops that release (or it never comes).
TEST_F(DisplayWindow, AKeyHeldAcrossAltEnterIsNotHeldForTheNewWindow)
{
    openWindow();
    Recorder recorder;
    display->addListener(&recorder);
    const int alt = glfw2KeyToGlfw(GLFW2_KEY_LALT);
    const int enter = glfw2KeyToGlfw(GLFW2_KEY_ENTER);
    // The keys' events and their modifiers (the pointer moves when the window is made again).
    const auto keys = [&] {
        std::vector<std::string> events;
        std::vector<int> modifiers;
        for (size_t i = 0; i < recorder.events.size(); ++i) {
            // rfind with position 0 is a starts-with test on the event text.
            if (recorder.events[i].rfind("down ", 0) == 0 || recorder.events[i].rfind("up ", 0) == 0) {
                events.push_back(recorder.events[i]);
                modifiers.push_back(recorder.modifiers[i]);
            }
        }
        return std::make_pair(events, modifiers);
    };
    // The first pass sends Alt's release to the new window the way the window server would; the
    // second never sends it.
    for (const bool releasedOverTheNewWindow : {true, false}) {
        SCOPED_TRACE(releasedOverTheNewWindow ? "Alt released over the new window" : "Alt's release never comes");
        // Each pass starts from the current fullscreen state and, through the final Alt+Enter,
        // ends back in it.
        const bool fullscreen = display->getWindowMode().fullscreen;
        recorder.events.clear();
        recorder.modifiers.clear();
        Hook::key(*display, alt, Hook::PRESS);
        Hook::key(*display, enter, Hook::PRESS);
        Hook::key(*display, enter, Hook::RELEASE);
        // Capture starts before the frame in which the toggle happens, so its log line is counted
        // below.
        test::LogCapture log;
        display->runFrame();
        ASSERT_EQ(display->getWindowMode().fullscreen, !fullscreen);
        if (releasedOverTheNewWindow) {
            Hook::keyFromTheServer(*display, alt, Hook::RELEASE);
            display->runFrame();
        }
        // Alt's release is not passed on in either pass, so both passes see the same events.
        EXPECT_EQ(keys().first, (std::vector<std::string>{"down 291", "down 13", "up 13"}))
            << "the new window heard Alt's release";

        recorder.events.clear();
        recorder.modifiers.clear();
        Hook::key(*display, 'T', Hook::PRESS);
        Hook::key(*display, 'T', Hook::RELEASE);
        Hook::key(*display, enter, Hook::PRESS);
        Hook::key(*display, enter, Hook::RELEASE);
        display->runFrame();
        EXPECT_EQ(keys().first, (std::vector<std::string>{"down 84", "up 84", "down 13", "up 13"}));
        // All zero: Alt is not treated as held in the new window, so the T and Enter events carry
        // no Alt bit.
        EXPECT_EQ(keys().second, (std::vector<int>{0, 0, 0, 0}));
        EXPECT_FALSE(display->isKeyDown(KEY_LALT));
        // A plain Enter must not toggle, so the mode is still the one the Alt+Enter switched to.
        EXPECT_EQ(display->getWindowMode().fullscreen, !fullscreen) << "a plain Enter toggled";
        // Only the one Alt+Enter of this pass was logged.
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& line) { return line.find("ALT+ENTER") != std::string::npos; }),
                  1);

        // Alt held in the new window toggles again.
        Hook::altEnter(*display);
        display->runFrame();
        EXPECT_EQ(display->getWindowMode().fullscreen, fullscreen);
    }
    display->removeListener(&recorder);
}

TEST_F(DisplayWindow, QuitRequestAsksListenersAndMayBeVetoed)
{
    openWindow();
    Recorder vetoing;
    Recorder quitting;
    display->addListener(&vetoing);
    display->addListener(&quitting);
    vetoing.closeAnswer = 1;
    quitting.answer = RESULT_QUIT;
    // Q reaches quitting after vetoing answered 0; quitting's RESULT_QUIT makes the display ask
    // the listeners in order whether to close.
    Hook::key(*display, 'Q', Hook::PRESS);
    EXPECT_EQ(vetoing.closes, 1);
    EXPECT_EQ(quitting.closes, 0); // the veto ends the asking
    EXPECT_TRUE(display->runFrame());

    vetoing.closeAnswer = 0;
    Hook::close(*display); // the window's close button
    // With the veto lifted, the asking reaches quitting, which hears its first close request.
    EXPECT_EQ(quitting.closes, 1);
    // The quit shows as one false return from runFrame; the display stays open.
    EXPECT_FALSE(display->runFrame());
    EXPECT_TRUE(display->runFrame()); // the request was cleared
    EXPECT_TRUE(display->isOpen());
    display->removeListener(&vetoing);
    display->removeListener(&quitting);
}

TEST_F(DisplayWindow, DoubleClicksAndMotionOnTheFixedStepClock)
{
    openWindow(64, 48, LOOP_FIXED_STEP, 2.0f); // every frame is half a second
    Recorder recorder;
    display->addListener(&recorder);
    Hook::mouseButton(*display, 0, Hook::PRESS); // t = 0
    display->runFrame();
    Hook::mouseButton(*display, 0, Hook::PRESS); // t = 0.5
    display->runFrame();
    Hook::mouseButton(*display, 0, Hook::PRESS); // t = 1.0: single again
    display->runFrame();
    Hook::cursor(*display, 10, 20);
    Hook::mouseButton(*display, 0, Hook::PRESS); // t = 1.5, after motion
    Hook::mouseButton(*display, 1, Hook::PRESS);
    Hook::mouseButton(*display, 2, Hook::RELEASE);
    // Five entries, one per press; the final release of button 2 records none.
    EXPECT_EQ(recorder.doubleClicks, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(recorder.events.back(), "release 2");
    display->removeListener(&recorder);
}

TEST_F(DisplayWindow, MotionAndWheelEvents)
{
    openWindow(64, 48);
    Recorder recorder;
    display->addListener(&recorder);
    Hook::cursor(*display, 16, 12);
    // Movement is previous minus current position, so x is 16 - 32 = -16 and y is 12 - 6 = 6. The
    // relative position is 32 / 64 = 0.5 and 6 / 48 = 0.125.
    Hook::cursor(*display, 32, 6);
    EXPECT_FLOAT_EQ(recorder.lastMove.movement.x, -16.0f);
    EXPECT_FLOAT_EQ(recorder.lastMove.movement.y, 6.0f);
    EXPECT_FLOAT_EQ(recorder.lastMove.relativePosition.x, 0.5f);
    EXPECT_FLOAT_EQ(recorder.lastMove.relativePosition.y, 0.125f);
    EXPECT_FLOAT_EQ(recorder.lastMove.wheelDelta, 0.0f);

    // wheel accumulates while wheelDelta is the step, so after +1 and -3 the wheel stands at -2; a
    // scroll reports zero movement.
    Hook::scroll(*display, 0.0, 1.0);
    EXPECT_FLOAT_EQ(recorder.lastMove.wheelDelta, 1.0f);
    EXPECT_FLOAT_EQ(recorder.lastMove.wheel, 1.0f);
    EXPECT_FLOAT_EQ(recorder.lastMove.movement.x, 0.0f);
    Hook::scroll(*display, 0.0, -3.0);
    EXPECT_FLOAT_EQ(recorder.lastMove.wheelDelta, -3.0f);
    const size_t events = recorder.events.size();
    Hook::scroll(*display, 0.0, 0.0005); // below 0.001: no event
    EXPECT_EQ(recorder.events.size(), events);
    // The small step still adds to the mouse's z, giving -2 + 0.0005 = -1.9995, while x keeps the
    // last cursor position, 32.
    EXPECT_NEAR(display->getMouse().z, -1.9995f, 1e-5);
    EXPECT_FLOAT_EQ(display->getMouse().x, 32.0f);
    display->removeListener(&recorder);
}

TEST_F(DisplayWindow, LetterboxViewportAndScissor)
{
    openWindow(1000, 700);
    // An 800 by 600 render size in a 1000 by 700 window is centred: (1000 - 800) / 2 = 100 and
    // (700 - 600) / 2 = 50, for both viewport and scissor.
    display->setRenderSize(800, 600);
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    GLboolean scissorOn = GL_FALSE;
    const auto rgb = drawFrame([&] {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        scissorOn = glIsEnabled(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{100, 50, 800, 600}));
    EXPECT_EQ((std::array<GLint, 4>{scissor[0], scissor[1], scissor[2], scissor[3]}),
              (std::array<GLint, 4>{100, 50, 800, 600}));
    EXPECT_TRUE(scissorOn);
    // Columns 100 to 899 and rows 50 to 649 are white and the border is black. The band is
    // symmetric, so the row order of the read-back does not matter here.
    EXPECT_EQ(pixel(rgb, 99, 350), (test::Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(rgb, 100, 350), (test::Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(rgb, 899, 50), (test::Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(rgb, 900, 350), (test::Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(rgb, 500, 49), (test::Rgb{0, 0, 0}));
    savePng("letterbox.png", rgb);

    // An odd leftover, 1000 - 801 = 199, halves to 99.5 and comes out as 99.
    display->setRenderSize(801, 600);
    drawFrame([&] { glGetIntegerv(GL_VIEWPORT, viewport); });
    EXPECT_EQ(viewport[0], 99);

    // -1, -1 returns to the whole window, with the scissor off.
    display->setRenderSize(-1, -1);
    drawFrame([&] {
        glGetIntegerv(GL_VIEWPORT, viewport);
        scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    });
    EXPECT_EQ(viewport[2], 1000);
    EXPECT_EQ(viewport[3], 700);
    EXPECT_FALSE(scissorOn);
}

TEST_F(DisplayWindow, NewRenderSizeClearsTheNextThreeFrames)
{
    openWindow(64, 48);
    // A frame that reads the pixel the letterbox leaves out, after whatever was in the buffer.
    auto cornerAfterWhite = [&]() {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const auto rgb = drawFrame([] {});
        return pixel(rgb, 0, 0);
    };
    for (int i = 0; i < 3; ++i) {
        cornerAfterWhite(); // the clears that opening asks for
    }
    ASSERT_EQ(cornerAfterWhite(), (test::Rgb{255, 255, 255})) << "a frame without a pending clear keeps the buffer";

    // The border is cleared black in the next three frames only; after that, the white left before
    // the frame shows through again.
    display->setRenderSize(32, 24);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cornerAfterWhite(), (test::Rgb{0, 0, 0})) << "frame " << i;
    }
    EXPECT_EQ(cornerAfterWhite(), (test::Rgb{255, 255, 255}));

    // Going back to the window size is also a new render size and clears three frames, even though
    // the corner is now inside the picture.
    display->setRenderSize(-1, -1);
    EXPECT_EQ(display->getWindowMode().renderWidth, 64);
    EXPECT_EQ(display->getWindowMode().renderHeight, 48);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cornerAfterWhite(), (test::Rgb{0, 0, 0})) << "frame " << i << " after -1, -1";
    }
    EXPECT_EQ(cornerAfterWhite(), (test::Rgb{255, 255, 255}));
}

TEST_F(DisplayWindow, ResetStateSetsTheDefaultColour)
{
    openWindow();
    glColor4f(0.2f, 0.3f, 0.4f, 0.9f);
    // resetState sets the current colour to white with alpha 0.5, overwriting the colour set
    // above.
    display->resetState();
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ((std::array<float, 4>{colour[0], colour[1], colour[2], colour[3]}),
              (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.5f}));

    // Every drawn frame starts with it, whatever the previous one left.
    GLfloat seen[4] = {};
    // The first frame leaves a black, transparent colour; the next must still start from the
    // default.
    drawFrame([] { glColor4f(0, 0, 0, 0); });
    drawFrame([&] { glGetFloatv(GL_CURRENT_COLOR, seen); });
    EXPECT_EQ((std::array<float, 4>{seen[0], seen[1], seen[2], seen[3]}),
              (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.5f}));
}

TEST_F(DisplayWindow, FixedStepClockAdvancesByFrames)
{
    openWindow(64, 48, LOOP_FIXED_STEP, 25.0f);
    float during = -1.0f;
    // Reads the clock during the frame's draw; the first frame sees 0.
    test::DrawListener listener([&] { during = display->getTime(); });
    display->addListener(&listener);
    display->runFrame();
    EXPECT_EQ(during, 0.0f);
    float expected = 0.0f;
    for (int i = 0; i < 5; ++i) {
        // Compared exactly against a running float sum of 1/25 per frame, so the clock must land
        // on the same float values.
        expected += 1.0f / 25.0f;
        EXPECT_EQ(display->getTime(), expected);
        display->runFrame();
    }
    display->removeListener(&listener);

    // A 4 by 4 texture with its GL resource made, so the test can check that close disposes it.
    Texture::TextureDeclaration decl;
    decl.width = decl.height = 4;
    Texture* texture = display->createTexture(decl);
    texture->restoreResource();
    display->close();
    EXPECT_TRUE(texture->isDisposed()); // while the context still existed
    EXPECT_FALSE(display->runFrame());
    Hook::key(*display, 'A', Hook::PRESS); // no window: nothing happens
    test::LogCapture log;
    // A rate of 0 logs a warning and falls back to a step of 1/60 second, as the time after one
    // frame shows.
    openWindow(64, 48, LOOP_FIXED_STEP, 0.0f);
    EXPECT_TRUE(log.contains("[warning]"));
    display->runFrame();
    EXPECT_FLOAT_EQ(display->getTime(), 1.0f / 60.0f);
}

TEST_F(DisplayWindow, FrameCapPacesAndAZeroRateDoesNotHang)
{
    // A cap of 20 frames per second gives a period of 0.05 s, so three periods are 0.15 s.
    openWindow(64, 48, LOOP_VSYNC_CAP, 20.0f);
    display->runFrame();
    // The cap holds from the end of the wait before a frame's swap to the next one's; start is
    // read after the first swap, which a loaded machine may take tens of milliseconds for. Four
    // more frames span at least three periods even with a whole period of that.
    const float start = display->getTime();
    for (int i = 0; i < 4; ++i) {
        display->runFrame();
    }
    EXPECT_GE(display->getTime() - start, 0.15f);
    display->close();

    // A zero rate must still let frames return.
    openWindow(64, 48, LOOP_VSYNC_CAP, 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(display->runFrame());
    }
}

TEST_F(DisplayWindow, EventDrivenLoopDrawsOnlyOnRequest)
{
    openWindow(64, 48, LOOP_EVENTS);
    Recorder recorder;
    display->addListener(&recorder);
    // Wakes the waiting event poll, so runFrame returns instead of waiting for real input.
    Hook::postEmptyEvent();
    display->runFrame(); // open asks for the first picture
    const int afterOpen = recorder.draws;
    EXPECT_EQ(afterOpen, 1);
    // With no request pending, a frame draws nothing.
    Hook::postEmptyEvent();
    display->runFrame();
    EXPECT_EQ(recorder.draws, afterOpen);

    // An event a listener answers with RESULT_REDRAW asks for one more picture, drawn in the next
    // frame only.
    recorder.answer = RESULT_REDRAW;
    Hook::key(*display, 'R', Hook::PRESS);
    Hook::postEmptyEvent();
    display->runFrame();
    EXPECT_EQ(recorder.draws, afterOpen + 1);
    Hook::postEmptyEvent();
    display->runFrame();
    EXPECT_EQ(recorder.draws, afterOpen + 1);
    display->removeListener(&recorder);
}

TEST_F(DisplayWindow, ScreenshotsOfOddSizes)
{
    // 63 columns make an RGB row 189 bytes long, not a multiple of four.
    openWindow(63, 47);
    std::vector<uint8_t> rgb;
    am::Image image(new am::ImageObject(63, 47));
    drawFrame([&] {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL rows count from the bottom, so row 46 of 47 is the top row; the read-back puts it
        // first, as pixel 0, 0 below shows.
        glScissor(0, 46, 1, 1); // the top-left pixel
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        display->getScreenShotRGB24(rgb);
        display->getScreenShot(image);
    });
    ASSERT_EQ(rgb.size(), 63u * 47u * 3u);
    EXPECT_EQ(pixel(rgb, 0, 0), (test::Rgb{0, 0, 255}));
    EXPECT_EQ(pixel(rgb, 1, 0), (test::Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(rgb, 62, 46), (test::Rgb{255, 0, 0}));
    const unsigned char* p = image->getData();
    // Byte order is blue, green, red, alpha, so 255, 0, 0, 255 is the blue top-left pixel and the
    // last pixel is red.
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{255, 0, 0, 255})); // BGRA
    const size_t last = (63u * 47u - 1u) * 4u;
    EXPECT_EQ((std::array<int, 4>{p[last], p[last + 1], p[last + 2], p[last + 3]}),
              (std::array<int, 4>{0, 0, 255, 255}));

    // The window's alpha never reaches the picture: every alpha byte is 255.
    GLubyte windowAlpha = 255;
    // Cleared green with alpha 0. The assert checks that the window keeps that alpha, so the 255s
    // in the picture come from the screenshot itself.
    drawFrame([&] {
        glClearColor(0, 1, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        GLubyte rgba[4] = {};
        glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        windowAlpha = rgba[3];
        display->getScreenShot(image);
    });
    ASSERT_EQ(windowAlpha, 0) << "the window has no alpha to clear";
    const unsigned char* q = image->getData();
    int opaque = 0;
    for (size_t i = 0; i < 63u * 47u; ++i) {
        opaque += q[i * 4] == 0 && q[i * 4 + 1] == 255 && q[i * 4 + 2] == 0 && q[i * 4 + 3] == 255;
    }
    EXPECT_EQ(opaque, 63 * 47);

    // A size other than the window's and an empty image are both refused.
    am::Image wrong(new am::ImageObject(64, 47));
    EXPECT_NE(exceptionMessage([&] { display->getScreenShot(wrong); }), "<no exception>");
    am::Image null;
    EXPECT_NE(exceptionMessage([&] { display->getScreenShot(null); }), "<no exception>");
    test::PngSpec png;
    png.width = 63;
    png.height = 47;
    png.samples.assign(63 * 47 * 4, 0);
    dir.write("shot.png", test::makePng(png));
    // Loaded through the archive, the image is shared and refuses write access, and the screenshot
    // passes that refusal on.
    am::Image cached = archive.loadImage("shot.png", -1, false); // shared: read-only
    EXPECT_EQ(exceptionMessage([&] { display->getScreenShot(cached); }),
              "ImageObbject::getWriteData, Access not allowed!");
}

TEST_F(DisplayWindow, ScreenshotRightAfterTheWindowShrankBehindTheDisplay)
{
    // The window system resizes the window between two polls (a frame dump's window made
    // smaller by hand): the display still reads the size it knows, and the read must stay
    // inside what the driver holds.
    openWindow(320, 180);
    am::Image image(new am::ImageObject(320, 180));
    std::vector<uint8_t> rgb;
    for (const auto& size : {std::pair(200, 101), std::pair(64, 33)}) {
        SCOPED_TRACE(size.first);
        display->runFrame();
        // Only the driver's window changes; the display still reports 320 and reads a full 320 by
        // 180 picture.
        Hook::resizeBehindTheDisplay(*display, size.first, size.second);
        ASSERT_EQ(display->getWindowMode().width, 320);
        display->getScreenShot(image);
        display->getScreenShotRGB24(rgb);
        EXPECT_EQ(rgb.size(), 320u * 180u * 3u);
        // Restored so the next size starts from the window the display knows.
        Hook::resizeBehindTheDisplay(*display, 320, 180);
    }
}

TEST_F(DisplayWindow, GLErrorsThrowAtTheCheckAlsoFromADrawHandler)
{
    openWindow();
    glEnable(0x1234); // GL_INVALID_ENUM
    const std::string message = exceptionMessage([] { checkGLError("file.cpp", 12, "glEnable(0x1234)"); });
    // The message gives the line number in brackets, then the file, the checked code and the
    // error's name.
    EXPECT_EQ(message, "GL-error at [12] file.cpp\nLine: glEnable(0x1234)\nError: 'GL_INVALID_ENUM'\n");
    // The first check consumed the error, so the next finds none.
    EXPECT_EQ(exceptionMessage([] { checkGLError("file.cpp", 13, "after"); }), "<no exception>");

    test::DrawListener broken([] { glEnable(0x1234); });
    display->addListener(&broken);
    // The error raised inside a draw handler leaves runFrame as an exception naming
    // GL_INVALID_ENUM.
    EXPECT_NE(exceptionMessage([&] { display->runFrame(); }).find("GL_INVALID_ENUM"), std::string::npos);
    display->removeListener(&broken);
}

TEST_F(DisplayWindow, StopwatchFollowsTheClock)
{
    // Each look at the stopwatch must lie within the clock's time since it was set, taken before
    // and after the look: a busy machine may hold the test up anywhere, the clock runs on.
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration duration) { return std::chrono::duration<float>(duration).count(); };
    Timer timer;
    const Clock::time_point setFrom = Clock::now();
    timer.setTime(5.0f);
    const Clock::time_point setTo = Clock::now();
    const auto look = [&] {
        const Clock::time_point from = Clock::now();
        const float time = timer.getTime();
        const Clock::time_point to = Clock::now();
        // The lower bound is the least time that can have passed, from the end of setTime to the
        // start of the look. The upper bound is the most, from before setTime to after the look;
        // each is widened by 0.01 s.
        EXPECT_GE(time, 5.0f + seconds(from - setTo) - 0.01f);
        EXPECT_LE(time, 5.0f + seconds(to - setFrom) + 0.01f);
        return time;
    };
    look();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // After a 200 ms sleep, at least 0.2 s more has passed.
    EXPECT_GE(look(), 5.2f - 0.01f);
    timer.pause();
    // While paused, the stopwatch returns the same value however long the test sleeps.
    const float frozen = timer.getTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(timer.getTime(), frozen);
    timer.setTime(1.0f); // pausing is not touched
    EXPECT_EQ(timer.getTime(), frozen);
}

TEST(DisplayGLFWLifetime, DeletingTheDisplayDetachesListenersAndReleasesResources)
{
    // No fixture: the test makes its own files, archive and display, so the display's destructor
    // runs inside the test.
    test::TempDir dir;
    dir.write("s.vert", "void main() { gl_Position = gl_Vertex; }\n");
    dir.write("s.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
    am::ArchiveManager archive;
    archive.addArchive(dir.path());
    // Declared outside the display's scope so it outlives the display; its pointer is checked
    // after the display is gone.
    Listener listener;
    test::LogCapture log;
    {
        std::unique_ptr<DisplayGL> display(DisplayGLFW::create());
        display->open(WindowMode("t", 32, 32, false));
        test::pinGLDriver();
        display->setArchive(&archive);
        listener.setDisplay(display.get());
        // A shader loaded through the display and left set when the display is destroyed.
        static_cast<DisplayGLFW*>(display.get())->setShader(display->loadShader("s", nullptr));
    }
    EXPECT_EQ(listener.getDisplay(), nullptr);
    // The display logs how many resources were still alive when it was destroyed.
    EXPECT_TRUE(log.contains("When destructing glfw-display, there was 3 resources not destroyed."));
}

TEST_F(DisplayWindow, DeviceJoystickAbsentReadsReleasedAndScriptedOneTakesItsPlace)
{
    openWindow(32, 32);
    // This machine has no joystick: none is found and the arrays come back zeroed.
    EXPECT_EQ(display::findFirstJoystick(display->getJoystick()), -1);
    unsigned char buttons[display::JoystickSource::kMaxButtons];
    // Filled with ones first so the zeroing by getButtons can be seen.
    std::fill(std::begin(buttons), std::end(buttons), 1);
    EXPECT_EQ(display->getJoystick().getButtons(0, buttons, display::JoystickSource::kMaxButtons), 0);
    EXPECT_EQ(std::count(std::begin(buttons), std::end(buttons), 0), display::JoystickSource::kMaxButtons);
    // An index past any joystick also returns 0.
    EXPECT_EQ(display->getJoystick().getButtons(99, buttons, 4), 0);

    test::ScriptedJoystick scripted;
    scripted.plug(0);
    display->setJoystickSource(&scripted);
    EXPECT_EQ(display::findFirstJoystick(display->getJoystick()), 0);
    // Reset before scripted goes out of scope, so the display does not keep the local source.
    display->setJoystickSource(nullptr);
}
