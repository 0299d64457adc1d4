// Scrollbars: bar layout, handles and content offset, clicks, drags, wheel, corner resize.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dis_keys.h"
#include "ts_gui.h"
#include "vlr_container.h"
#include "vlr_frame.h"
#include "vlr_scrollbars.h"
#include "vlr_window.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector2f;
using test::GuiHarness;
using test::RecordingCallback;
using test::rectIs;

namespace {

// Scrollbars filling a frame at (100, 50) of 200 x 150, over content of 400 x 300.
struct ScrollFixture {
    // Each fixture brings up its own harness, so every case starts from a fresh workspace.
    GuiHarness gui;
    Scrollbars* bars = nullptr;
    Control* content = nullptr;
    // Collects the codes the scrollbars send to their callbacks; the tests read them back in order
    // through codeList().
    RecordingCallback callback;

    // Builds the layout as text, with the caller's attributes spliced into the scrollbars tag. It
    // lays the bars out once, then adds the callback last, so only codes sent after that first
    // layout are recorded.
    explicit ScrollFixture(const std::string& attributes = "", float contentWidth = 400, float contentHeight = 300)
    {
        // std::to_string of a float prints six decimals, so the default content width reaches the
        // layout as "400.000000".
        gui.load("<child><frame id=\"host\"><area x=\"100\" y=\"50\" w=\"200\" h=\"150\"/><child>"
                 "<scrollbars id=\"s\"" +
                 attributes + "><child><container id=\"content\"><area x=\"0\" y=\"0\" w=\"" +
                 std::to_string(contentWidth) + "\" h=\"" + std::to_string(contentHeight) +
                 "\"/></container></child></scrollbars></child></frame></child>");
        // The content named in the layout ends up inside the bars' inner frame, so it is looked up
        // by id rather than taken from the bars' children.
        bars = gui.find<Scrollbars>("s");
        content = gui.find<Control>("content");
        bars->layout();
        bars->addCallback(&callback);
    }

    // How far the content is shifted inside the inner frame. This is the scroll in content pixels,
    // as opposed to getScroll(), which gives handle positions.
    Vector2f offset() const { return bars->getInnerFrame()->getChildOffset(); }
    // Widget-local point to screen.
    Vector2f at(float x, float y) const { return Vector2f(100 + x, 50 + y); }
    // The bars fill the host frame at (100, 50), so a point local to the widget becomes a screen
    // point by adding that corner. For example, (194, 100) becomes (294, 150).
    void press(float x, float y)
    {
        const Vector2f p = at(x, y);
        gui.mouseDown(p.x, p.y);
    }
    void release(float x, float y)
    {
        const Vector2f p = at(x, y);
        gui.mouseUp(p.x, p.y);
    }
    void move(float x, float y)
    {
        const Vector2f p = at(x, y);
        gui.mouseMove(p.x, p.y);
    }
};

} // namespace

// Each bar is 12 pixels thick and each handle 30 long. Showing both bars takes 12 from each side
// of the 200 x 150 view, which leaves an inner frame of 188 x 138.
TEST(Scrollbars, LayoutOfBarsCornerAndInnerFrame)
{
    struct Case {
        const char* attributes;
        bool vertical, horizontal;
        Rectf inner;
    };
    // The value "horisontal" is written as the layout reads it. With the vertical bar gone, the
    // inner frame keeps the full width of 200. With the horizontal bar gone, it keeps the full
    // height of 150.
    const Case cases[] = {
        {"", true, true, Rectf(0, 0, 188, 138)},
        {" direction=\"horisontal\"", false, true, Rectf(0, 0, 200, 138)},
        {" direction=\"vertical\"", true, false, Rectf(0, 0, 188, 150)},
        {" direction=\"both\"", true, true, Rectf(0, 0, 188, 138)},
    };
    for (const Case& c : cases) {
        ScrollFixture f(c.attributes);
        ASSERT_NE(f.bars, nullptr);
        // Bars loaded from a layout are maximized and fill their parent, which is why their area
        // equals the host's 200 x 150.
        EXPECT_TRUE(f.bars->isMaximized());
        EXPECT_TRUE(rectIs(f.bars->getArea(), 0, 0, 200, 150));
        const Rectf inner = f.bars->getInnerFrame()->getArea();
        EXPECT_TRUE(rectIs(inner, c.inner.x1, c.inner.y1, c.inner.x2, c.inner.y2)) << c.attributes;
        // The corner stays whichever bar is shown.
        EXPECT_TRUE(rectIs(f.bars->getCorner(), 188, 138, 200, 150)) << c.attributes;
        if (c.vertical) {
            EXPECT_TRUE(rectIs(f.bars->getVerticalBar(), 188, 0, 200, 138));
            // At zero scroll the handle sits at the top of its bar.
            EXPECT_TRUE(rectIs(f.bars->getVerticalHandle(), 188, 0, 200, 30));
        }
        if (c.horizontal) {
            EXPECT_TRUE(rectIs(f.bars->getHorizontalBar(), 0, 138, 188, 150));
            EXPECT_TRUE(rectIs(f.bars->getHorizontalHandle(), 0, 138, 30, 150));
        }
        // Content named in the layout lives in the inner frame.
        EXPECT_EQ(f.content->getParent(), f.bars->getInnerFrame());
        EXPECT_EQ(f.bars->getNumChildren(), 1u);
    }
}

TEST(Scrollbars, HandlePositionScrollsTheOverflow)
{
    struct Case {
        float contentWidth, contentHeight;
        Vector2f scroll;
        Vector2f handles; // after clamping
        Vector2f offset;
    };
    // Travels: horizontal 188 - 30 = 158, vertical 138 - 30 = 108.
    const Case cases[] = {
        {400, 300, {79, 54}, {79, 54}, {106, 81}},      // half way: half of (212, 162)
        {400, 300, {500, 500}, {158, 108}, {212, 162}}, // clamped to the travel
        {400, 300, {-5, -5}, {0, 0}, {0, 0}},
        {100, 80, {79, 54}, {0, 0}, {0, 0}},      // no overflow: nothing scrolls, the handles rest
        {400, 80, {79, 54}, {79, 0}, {106, 0}},   // overflow sideways only
        {400, 300, {10, 11}, {10, 11}, {13, 16}}, // truncated toward zero: 13.4, 16.5
    };
    // setScroll only stores the handle positions. updateScroll clamps them to 0 through the travel
    // and sets the content offset from them, as trunc(handle / travel * overflow).
    for (const Case& c : cases) {
        ScrollFixture f("", c.contentWidth, c.contentHeight);
        // For example, (79, 54) gives 79 / 158 * 212 = 106 and 54 / 108 * 162 = 81.
        f.bars->setScroll(c.scroll.x, c.scroll.y);
        f.bars->updateScroll();
        EXPECT_FLOAT_EQ(f.bars->getScroll().x, c.handles.x);
        EXPECT_FLOAT_EQ(f.bars->getScroll().y, c.handles.y);
        EXPECT_FLOAT_EQ(f.offset().x, c.offset.x) << c.scroll.x;
        EXPECT_FLOAT_EQ(f.offset().y, c.offset.y) << c.scroll.y;
        // The vertical handle rectangle moves with the clamped position, and keeps its 30 pixel
        // length.
        EXPECT_TRUE(rectIs(f.bars->getVerticalHandle(), 188, c.handles.y, 200, c.handles.y + 30));
    }
}

TEST(Scrollbars, TheOverflowIsMeasuredAgainstTheSizeNowAndNotTheScroll)
{
    // Scrolled to the end, then the content shrinks to less than the view.
    {
        ScrollFixture f;
        f.bars->setScroll(158, 108);
        f.bars->updateScroll();
        ASSERT_FLOAT_EQ(f.offset().x, 212);
        // The content shrinks to 150 x 100, which fits in the 188 x 138 view, so the overflow is
        // zero. The next update has to reset the offset and both handles, even though they were
        // stored at the end of the travel.
        f.content->setArea(0, 0, 150, 100);
        f.bars->updateScroll();
        EXPECT_FLOAT_EQ(f.offset().x, 0);
        EXPECT_FLOAT_EQ(f.offset().y, 0);
        EXPECT_FLOAT_EQ(f.bars->getScroll().x, 0);
        EXPECT_FLOAT_EQ(f.bars->getScroll().y, 0);
    }
    // The view grows: the offset follows the new overflow at once.
    {
        ScrollFixture f;
        f.bars->setScroll(79, 54);
        f.bars->updateScroll();
        // Inner frame 288 x 188, travels 258 and 158, overflow 112 on each axis.
        f.gui.find<Control>("host")->setArea(100, 50, 400, 250);
        // The handle position survives the resize because 79 still lies within the new travel of
        // 258.
        EXPECT_FLOAT_EQ(f.bars->getScroll().x, 79);
        // The offset is recomputed against the new overflow: 79 / 258 * 112 = 34.3, which
        // truncates to 34.
        EXPECT_FLOAT_EQ(f.offset().x, std::trunc(79.0f / 258.0f * 112.0f));
        EXPECT_FLOAT_EQ(f.offset().y, std::trunc(54.0f / 158.0f * 112.0f));
        // Grown past the content, nothing is left to scroll.
        f.gui.find<Control>("host")->setArea(100, 50, 600, 450);
        // The host grows to 500 x 400, so the inner frame is 488 x 388, larger than the 400 x 300
        // content. No overflow is left, and the offset returns to 0.
        EXPECT_FLOAT_EQ(f.offset().x, 0);
        EXPECT_FLOAT_EQ(f.offset().y, 0);
        EXPECT_FLOAT_EQ(f.bars->getScroll().y, 0);
    }
}

TEST(Scrollbars, ClicksBesideTheHandlePageByFiftyContentPixels)
{
    ScrollFixture f;
    // ky = 108 / 300: 50 content pixels are 18 handle pixels; 50 * 162 / 300 = 27 scrolled.
    f.press(194, 100);
    f.release(194, 100);
    EXPECT_FLOAT_EQ(f.bars->getScroll().y, 18);
    EXPECT_FLOAT_EQ(f.offset().y, 27);
    // A paging press records 10 and its release records 11.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{10, 11}));
    // Above the handle pages back; the horizontal bar pages sideways (kx = 158 / 400).
    f.press(194, 5);
    // The handle now sits at 18 to 48, so a press at y = 5 is above it. It pages back by 18, down
    // to 0.
    EXPECT_FLOAT_EQ(f.bars->getScroll().y, 0);
    f.release(194, 5);
    f.press(150, 144);
    // 50 * 158 / 400 = 19.75. The handle position keeps the fraction, while the content offset is
    // still truncated to whole pixels.
    EXPECT_FLOAT_EQ(f.bars->getScroll().x, 19.75f);
    f.release(150, 144);
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{10, 11, 10, 11, 10, 11}));
    // The right button does nothing.
    f.gui.mouseDown(f.at(194, 100).x, f.at(194, 100).y, 1);
    EXPECT_FLOAT_EQ(f.bars->getScroll().y, 0);
    EXPECT_EQ(f.callback.codes.size(), 6u);
}

TEST(Scrollbars, DraggingAHandleFollowsThePointerAndKeepsIt)
{
    ScrollFixture f;
    // The move first puts the pointer over the bars, as a real pointer would be, before the press
    // lands on the handle at y = 10.
    f.move(194, 10);
    f.press(194, 10);
    f.move(194, 30);
    // The handle follows the pointer's movement, 30 - 10 = 20 pixels, rather than jumping to where
    // the pointer is.
    EXPECT_FLOAT_EQ(f.bars->getScroll().y, 20);
    // Far outside the widget the drag goes on, clamped to the travel.
    f.move(194, 400);
    // A pointer 400 pixels down would put the handle far past its travel. The clamp stops it at
    // 108, which scrolls the full overflow of 162.
    EXPECT_FLOAT_EQ(f.bars->getScroll().y, 108);
    EXPECT_FLOAT_EQ(f.offset().y, 162);
    // By this point the drag has recorded exactly two codes, both 10.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{10, 10}));
    f.release(194, 400);
    // The release adds 11 and then another 10.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{10, 10, 11, 10}));
    // Moves after the release do nothing.
    f.move(194, 40);
    EXPECT_FLOAT_EQ(f.bars->getScroll().y, 108);

    // The horizontal handle covers x from 0 to 30 on the bar at y from 138 to 150, so this press
    // grabs it.
    f.move(10, 144);
    f.press(10, 144);
    f.move(60, 0);
    // Only the horizontal movement counts, 60 - 10 = 50. The pointer ending up above the bar, at y
    // = 0, does not stop the drag.
    EXPECT_FLOAT_EQ(f.bars->getScroll().x, 50);
    f.release(60, 0);
    // The second drag brings the total number of recorded codes to seven.
    EXPECT_EQ(f.callback.codes.size(), 7u);
}

TEST(Scrollbars, WheelScrollsVerticallyOrWithCtrlSideways)
{
    struct Case {
        const char* attributes;
        int modifiers;
        float delta;
        Vector2f scroll;
        bool consumed;
    };
    // A delta of -1 pages down by one step: 18 handle pixels vertically, or 19.75 sideways with
    // Ctrl held. A delta of 1 at the top clamps to 0 but still counts as consumed.
    const Case cases[] = {
        {"", 0, -1, {0, 18}, true},
        {"", 0, 1, {0, 0}, true},
        {"", display::MOD_LCTRL, -1, {19.75f, 0}, true},
        {" direction=\"vertical\"", display::MOD_RCTRL, -1, {0, 0}, false}, // Ctrl without a horizontal bar
        {" direction=\"horisontal\"", 0, -1, {0, 0}, false},
    };
    for (const Case& c : cases) {
        ScrollFixture f(c.attributes);
        // The wheel goes to the control under the pointer, so the pointer is first moved over the
        // content inside the bars.
        f.move(50, 50);
        f.gui.fake()->setRedraw(false);
        // sendWheel reports whether any control consumed the wheel. When the bar needed for that
        // direction is not shown, the wheel is passed on and nothing is recorded.
        const bool consumed = f.gui.fake()->sendWheel(c.delta, c.modifiers);
        EXPECT_EQ(consumed, c.consumed) << c.attributes << c.modifiers;
        EXPECT_FLOAT_EQ(f.bars->getScroll().x, c.scroll.x) << c.attributes << c.modifiers;
        EXPECT_FLOAT_EQ(f.bars->getScroll().y, c.scroll.y) << c.attributes << c.modifiers;
        // A consumed wheel step records 10 then 11, like a paging press and its release.
        EXPECT_EQ(f.callback.codeList(), (c.consumed ? std::vector<int>{10, 11} : std::vector<int>()));
    }
}

TEST(Scrollbars, ShortBarsAndEmptyContentScrollNothing)
{
    // A bar of 30 pixels or less has no travel.
    {
        GuiHarness gui;
        // Each bar is 40 - 12 = 28 pixels long, shorter than a 30 pixel handle, so it has no
        // travel. Clicks, wheel steps and setScroll all have to leave the scroll at 0.
        gui.load("<child><frame><area x=\"0\" y=\"0\" w=\"40\" h=\"40\"/><child><scrollbars id=\"s\"><child>"
                 "<container><area x=\"0\" y=\"0\" w=\"500\" h=\"500\"/></container></child></scrollbars></child>"
                 "</frame></child>");
        Scrollbars* bars = gui.find<Scrollbars>("s");
        bars->layout();
        bars->setScroll(10, 10);
        bars->updateScroll();
        EXPECT_FLOAT_EQ(bars->getScroll().x, 0);
        EXPECT_FLOAT_EQ(bars->getScroll().y, 0);
        EXPECT_FLOAT_EQ(bars->getInnerFrame()->getChildOffset().x, 0);
        // (34, 5) falls on the vertical bar.
        gui.click(34, 5);
        gui.wheel(-3);
        EXPECT_FLOAT_EQ(bars->getScroll().y, 0);
        EXPECT_FLOAT_EQ(bars->getInnerFrame()->getChildOffset().y, 0);
    }
    // Without any room and without content every step stays finite.
    {
        GuiHarness gui;
        gui.loadEmpty();
        auto* bars = new Scrollbars();
        gui.gui().addControl(bars);
        // Unmaximized bars keep the zero area set on the next line instead of their parent's size.
        bars->setMaximized(false);
        bars->setArea(0, 0, 0, 0);
        Event event;
        event.name = "mousewheel";
        event.wheelDelta = -1;
        // Events are handed to the bars directly, without going through the workspace. With no
        // area, no travel and no content, each step must leave the scroll finite and the offset at
        // 0.
        bars->handleEvent(event);
        event.modifiers = display::MOD_LCTRL;
        bars->handleEvent(event);
        Event press;
        press.name = "mousedown";
        press.position = Vector2f(-5, -5);
        bars->handleEvent(press);
        EXPECT_TRUE(std::isfinite(bars->getScroll().x));
        EXPECT_TRUE(std::isfinite(bars->getScroll().y));
        EXPECT_FLOAT_EQ(bars->getInnerFrame()->getChildOffset().x, 0);
        EXPECT_FLOAT_EQ(bars->getInnerFrame()->getChildOffset().y, 0);
    }
}

namespace {

// Scrollbars in the client frame of a window at (100, 100) of 300 x 222 (client 300 x 200).
struct WindowScrollFixture {
    GuiHarness gui;
    Window* window = nullptr;
    Scrollbars* bars = nullptr;
    RecordingCallback callback;

    WindowScrollFixture()
    {
        // The window is 300 x 222 and its client frame 300 x 200. The bars fill the client frame,
        // over content of 1000 x 1000.
        gui.load("<child><window id=\"w\"><area x=\"100\" y=\"100\" w=\"300\" h=\"222\"/><child>"
                 "<scrollbars id=\"s\"><child><container><area x=\"0\" y=\"0\" w=\"1000\" h=\"1000\"/></container>"
                 "</child></scrollbars></child></window></child>");
        window = gui.find<Window>("w");
        bars = gui.find<Scrollbars>("s");
        // Laying out the window also sizes the client frame and the bars inside it. This must
        // happen before the corner rectangle is checked.
        window->layout();
        bars->addCallback(&callback);
    }
};

} // namespace

TEST(Scrollbars, TheCornerResizesTheEnclosingWindow)
{
    WindowScrollFixture f;
    ASSERT_TRUE(rectIs(f.bars->getCorner(), 288, 188, 300, 200));
    // Half way down before the resize.
    f.bars->setScroll(0, 79);
    f.bars->updateScroll();
    f.gui.mouseMove(395, 315);
    // The screen point (395, 315) falls in the 12 x 12 corner, so the press starts a resize rather
    // than a scroll.
    f.gui.mouseDown(395, 315);
    EXPECT_TRUE(f.bars->isResizing());
    f.gui.mouseMove(445, 335);
    // The pointer moved by (50, 20), and the window grows by exactly that much, from 300 x 222 to
    // 350 x 242. The bars follow as 350 x 220.
    EXPECT_TRUE(rectIs(f.window->getArea(), 100, 100, 450, 342));
    EXPECT_TRUE(rectIs(f.bars->getArea(), 0, 0, 350, 220));
    // The handle keeps its fraction of the new travel.
    EXPECT_FLOAT_EQ(f.bars->getScroll().y, 0.5f * (220 - 12 - 30));
    // Each resizing move records 19.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{19}));

    // Never below 80 x 80.
    f.gui.mouseMove(120, 110);
    // The pointer has gone far up and to the left, but the window stops at its minimum of 80 x 80,
    // from (100, 100) to (180, 180).
    EXPECT_TRUE(rectIs(f.window->getArea(), 100, 100, 180, 180));
    f.gui.mouseUp(120, 110);
    EXPECT_FALSE(f.bars->isResizing());
    // The release records nothing; the second 19 comes from the clamped move.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{19, 19}));
    f.gui.mouseMove(400, 400);
    // Once the resize has ended, moves leave the window as it is.
    EXPECT_TRUE(rectIs(f.window->getArea(), 100, 100, 180, 180));
}

TEST(Scrollbars, TheCornerChangesNothingOutsideAWindow)
{
    ScrollFixture f;
    // The point (194, 144) lies in the corner of the bars inside the plain host frame.
    f.move(194, 144);
    f.press(194, 144);
    EXPECT_TRUE(f.bars->isResizing());
    f.move(250, 200);
    // The resize is under way, but the host is a frame, not a window, so its area stays 200 x 150
    // and no callback fires.
    EXPECT_TRUE(rectIs(f.gui.find<Control>("host")->getArea(), 100, 50, 300, 200));
    f.release(250, 200);
    EXPECT_FALSE(f.bars->isResizing());
    EXPECT_TRUE(f.callback.codes.empty());

    // Scrollbars straight in the workspace have no grandparent to resize.
    GuiHarness gui;
    // Scrollbars on their own fill the 800 x 600 workspace, which puts their corner from (788,
    // 588) to (800, 600).
    gui.load("<child><scrollbars id=\"s\"/></child>");
    Scrollbars* bars = gui.find<Scrollbars>("s");
    bars->layout();
    gui.mouseDown(795, 595);
    EXPECT_TRUE(bars->isResizing());
    gui.mouseMove(700, 500);
    gui.mouseUp(700, 500);
    EXPECT_TRUE(rectIs(bars->getArea(), 0, 0, 800, 600));
}
