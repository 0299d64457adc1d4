// Push and toggle buttons, and the caption bar that moves and maximizes its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ts_gui.h"
#include "vlr_button.h"
#include "vlr_caption.h"
#include "vlr_window.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Vector2f;
using test::GuiHarness;
using test::RecordingCallback;

TEST(Button, PushModeReportsPressAndClick)
{
    // The button numbers follow the cases: 0 presses and clicks, while 1 is named the right button
    // and reports nothing.
    struct Step {
        enum Kind { MOVE, DOWN, UP } kind;
        float x, y;
        int button;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool inactive;
        // The codes expected in order: by these cases, 0 on a press over the button and 1 on a
        // release over it after such a press.
        std::vector<int> codes;
    };
    // The button covers (100, 100) to (180, 130).
    const Case cases[] = {
        {"click", {{Step::DOWN, 110, 110, 0}, {Step::UP, 110, 110, 0}}, false, {0, 1}},
        {"release after leaving",
         {{Step::DOWN, 110, 110, 0}, {Step::MOVE, 300, 300, 0}, {Step::UP, 300, 300, 0}},
         false,
         {0}},
        {"leave and come back",
         {{Step::DOWN, 110, 110, 0}, {Step::MOVE, 300, 300, 0}, {Step::MOVE, 120, 120, 0}, {Step::UP, 120, 120, 0}},
         false,
         {0, 1}},
        {"right button", {{Step::DOWN, 110, 110, 1}, {Step::UP, 110, 110, 1}}, false, {}},
        {"press elsewhere, release on it", {{Step::DOWN, 300, 300, 0}, {Step::UP, 110, 110, 0}}, false, {}},
        {"inactive", {{Step::DOWN, 110, 110, 0}, {Step::UP, 110, 110, 0}}, true, {}},
    };
    for (const Case& c : cases) {
        // A fresh harness per case keeps pressed, hover and callback state from leaking into the
        // next case.
        GuiHarness gui;
        gui.load("<child><button id=\"ok\" caption=\"OK\"><area x=\"100\" y=\"100\" w=\"80\" h=\"30\"/></button>"
                 "</child>");
        Button* button = gui.find<Button>("ok");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getCaption(), "OK");
        // Set before any event, so in the inactive case the press is already ignored.
        button->setInactive(c.inactive);
        RecordingCallback callback;
        button->addCallback(&callback);
        for (const Step& s : c.steps) {
            if (s.kind == Step::MOVE)
                gui.mouseMove(s.x, s.y);
            else if (s.kind == Step::DOWN)
                gui.mouseDown(s.x, s.y, s.button);
            else
                gui.mouseUp(s.x, s.y, s.button);
        }
        // A release away from the button reports no click, but coming back before the release
        // does; a press elsewhere followed by a release on it reports nothing.
        EXPECT_EQ(callback.codeList(), c.codes) << c.name;
        // Whatever the sequence, the button ends unpressed and, in push mode, untoggled.
        EXPECT_FALSE(button->isPressed()) << c.name;
        EXPECT_FALSE(button->isToggled()) << c.name;
        for (const auto& entry : callback.codes)
            EXPECT_EQ(entry.first, button) << c.name;
    }
}

TEST(Button, ToggleModeFlipsOnEveryClick)
{
    GuiHarness gui;
    // Only "true" selects toggle mode here; "yes" leaves button p a push button.
    gui.load("<child><button id=\"t\" toggled=\"true\"><area x=\"0\" y=\"0\" w=\"50\" h=\"20\"/></button>"
             "<button id=\"p\" toggled=\"yes\"><area x=\"0\" y=\"40\" w=\"50\" h=\"20\"/></button></child>");
    Button* toggle = gui.find<Button>("t");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isToggleMode());
    EXPECT_FALSE(toggle->isToggled()); // the attribute selects the mode, not the state
    EXPECT_EQ(toggle->getCaption(), "");
    EXPECT_FALSE(gui.find<Button>("p")->isToggleMode());

    RecordingCallback callback;
    toggle->addCallback(&callback);
    gui.mouseDown(10, 10);
    EXPECT_TRUE(callback.codes.empty()); // a toggle button says nothing on the press
    gui.mouseUp(10, 10);
    EXPECT_TRUE(toggle->isToggled());
    gui.click(10, 10);
    EXPECT_FALSE(toggle->isToggled());
    // A press that leaves before the release does not toggle.
    gui.mouseDown(10, 10);
    gui.mouseMove(200, 200);
    gui.mouseUp(200, 200);
    EXPECT_FALSE(toggle->isToggled());
    // Three presses left only 0 and 1 recorded; after switching back to push mode, one click
    // appends 0 and 1 again.
    EXPECT_EQ(callback.codeList(), (std::vector<int>{0, 1}));

    toggle->setToggleMode(false);
    gui.click(10, 10);
    EXPECT_EQ(callback.codeList(), (std::vector<int>{0, 1, 0, 1}));
}

TEST(Button, ReportsToTheNearestAncestorWithCallbacks)
{
    GuiHarness gui;
    gui.load("<child><frame id=\"owner\"><area x=\"0\" y=\"0\" w=\"200\" h=\"200\"/><child>"
             "<button id=\"b\"><area x=\"10\" y=\"10\" w=\"50\" h=\"20\"/></button></child></frame></child>");
    RecordingCallback callback;
    // The callback is on the frame, not on the button, yet the button's notifications reach it.
    gui.find<Control>("owner")->addCallback(&callback);
    gui.click(20, 20);
    ASSERT_EQ(callback.codes.size(), 2u);
    EXPECT_EQ(callback.codes[1].first, gui.find<Control>("b"));
}

namespace {

// A window at (100, 50) of 300 x 200 in the 800 x 600 workspace.
struct WindowFixture {
    GuiHarness gui;
    Window* window = nullptr;
    Caption* bar = nullptr;
    RecordingCallback callback;

    WindowFixture()
    {
        gui.load("<child><window id=\"w\" caption=\"Tools\"><area x=\"100\" y=\"50\" w=\"300\" h=\"200\"/>"
                 "</window></child>");
        window = gui.find<Window>("w");
        bar = window->getCaptionBar();
        window->addCallback(&callback);
    }
};

} // namespace

TEST(Caption, DoubleClickTogglesTheWindowsMaximizedState)
{
    WindowFixture f;
    ASSERT_NE(f.window, nullptr);
    // (150, 60) lies on the caption bar, the top 22 pixels of the window from y 50.
    f.gui.mouseDown(150, 60);
    f.gui.mouseUp(150, 60);
    // The fourth argument flags this press as a double click; the window maximizes on the press,
    // before its release.
    f.gui.mouseDown(150, 60, 0, true);
    EXPECT_TRUE(f.window->isMaximized());
    ASSERT_EQ(f.callback.codes.size(), 1u);
    EXPECT_EQ(f.callback.codes[0].first, f.window);
    EXPECT_EQ(f.callback.codes[0].second, NOTIFY_RESIZED);
    // Laid out at once: the client frame fills the workspace below the bar.
    EXPECT_TRUE(test::rectIs(f.window->getClientFrame()->getArea(), 0, 22, 800, 600));
    EXPECT_FALSE(f.bar->isMoving());
    f.gui.mouseUp(150, 60);

    // A maximized window is not dragged by its bar.
    f.gui.mouseDown(150, 10);
    f.gui.mouseMove(200, 40);
    EXPECT_FALSE(f.bar->isMoving());
    f.gui.mouseUp(200, 40);
    // After the drag attempt, the stored corners (100, 50) to (400, 250) still hold the window's
    // area from before maximizing.
    EXPECT_TRUE(test::rectIs(f.window->getStoredArea(), 100, 50, 400, 250));

    f.gui.mouseDown(150, 10, 0, true);
    EXPECT_FALSE(f.window->isMaximized());
    // Restored, the client frame again spans the window's own corners below the bar.
    EXPECT_TRUE(test::rectIs(f.window->getClientFrame()->getArea(), 0, 22, 300, 200));
    EXPECT_EQ(f.callback.codes.size(), 2u);
}

TEST(Caption, DraggingMovesTheWindowWithThePointer)
{
    WindowFixture f;
    // The window keeps the pointer's offset: moves of (+20, -5) and (+10, -5) take its corners
    // from (100, 50, 400, 250) to (130, 40, 430, 240).
    f.gui.mouseDown(150, 60);
    EXPECT_TRUE(f.bar->isMoving());
    f.gui.mouseMove(170, 55);
    f.gui.mouseMove(180, 50);
    EXPECT_TRUE(test::rectIs(f.window->getArea(), 130, 40, 430, 240));
    // The bar keeps the pointer even where it moves faster than the window can follow.
    f.gui.mouseMove(5, 5);
    // With the press offset (50, 10), a pointer at (5, 5) would put the window at (-45, -5); it
    // stops at (0, 0) instead.
    EXPECT_TRUE(test::rectIs(f.window->getArea(), 0, 0, 300, 200));
    f.gui.mouseUp(5, 5);
    EXPECT_FALSE(f.bar->isMoving());
    // After the release a move no longer drags, and no drag sent the window a notification.
    f.gui.mouseMove(300, 300);
    EXPECT_TRUE(test::rectIs(f.window->getArea(), 0, 0, 300, 200));
    EXPECT_TRUE(f.callback.codes.empty());

    // Other buttons and an inactive bar do not drag.
    f.gui.mouseDown(20, 10, 1);
    EXPECT_FALSE(f.bar->isMoving());
    f.gui.mouseUp(20, 10, 1);
    f.bar->setInactive(true);
    f.gui.mouseDown(20, 10);
    EXPECT_FALSE(f.bar->isMoving());
}

TEST(Caption, WithoutParentIgnoresPressesAndMoves)
{
    // A bar made on its own, with no window above it, is fed events directly through handleEvent.
    Caption bar;
    EXPECT_EQ(bar.getTitle(), "caption");
    EXPECT_EQ(bar.getCaption(), "control");
    bar.setArea(0, 0, 100, 22);
    for (bool doubleClick : {false, true}) {
        Event move;
        move.name = "mousemove";
        move.position = Vector2f(10, 10);
        // The move sets hover first, so the press lands on a hovered bar; without a window it
        // still neither drags nor maximizes.
        bar.handleEvent(move);
        ASSERT_TRUE(bar.isHover());
        Event press;
        press.name = "mousedown";
        press.position = Vector2f(10, 10);
        press.doubleClick = doubleClick;
        bar.handleEvent(press);
        EXPECT_FALSE(bar.isMoving());
        EXPECT_FALSE(bar.isMaximized());
    }
}
