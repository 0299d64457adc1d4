// Windows: their two parts, content in the client frame, styles, and staying inside the parent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ts_gui.h"
#include "ts_log_capture.h"
#include "vlr_caption.h"
#include "vlr_frame.h"
#include "vlr_window.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Vector2f;
using kelmora::Vector4f;
using test::GuiHarness;

// Each case puts a window of the given size in an 800 x 600 parent, moves its top left to `to`,
// and checks the clamped result. For 300 wide moved to x 700, 700 + 300 passes 800, so x becomes
// 800 - 300 = 500. A window wider than the parent (900) is pinned at 0.
TEST(Window, StaysInsideItsParentWhenMoved)
{
    struct Case {
        float width, height; // of the window, in a parent of 800 x 600
        Vector2f to;
        float x, y;
    };
    const Case cases[] = {
        {300, 200, {700, 100}, 500, 100}, {300, 200, {-20, 100}, 0, 100}, {300, 200, {100, 550}, 100, 400},
        {300, 200, {100, -1}, 100, 0},    {900, 200, {50, 50}, 0, 50},    {900, 700, {-50, 300}, 0, 0},
        {300, 200, {500, 400}, 500, 400},
    };
    for (const Case& c : cases) {
        GuiHarness gui;
        gui.loadEmpty();
        auto* window = new Window();
        // setArea takes the two corners, so the width and height are added to the start point 10,
        // 10.
        window->setArea(10, 10, 10 + c.width, 10 + c.height);
        gui.gui().addControl(window);
        // setPosition moves the window without resizing it, so only the origin changes.
        window->setPosition(c.to);
        EXPECT_TRUE(test::rectIs(window->getStoredArea(), c.x, c.y, c.x + c.width, c.y + c.height))
            << c.to.x << ", " << c.to.y;
    }

    // Without a parent there is nothing to stay inside but the origin.
    Window loose;
    loose.setArea(0, 0, 300, 200);
    // Only the negative y is pulled to 0. With no parent there is no right edge, so x 5000 stays.
    loose.setPosition(Vector2f(5000, -3));
    EXPECT_TRUE(test::rectIs(loose.getStoredArea(), 5000, 0, 5300, 200));
}

TEST(Window, WorkspaceWindowsFollowTheNearerEdgesAndStayInsideWhenTheDisplayIsResized)
{
    GuiHarness gui;
    // This lambda writes width/height attributes rather than w/h, and appends any extra attributes
    // after the id.
    auto window = [](const char* id, float x, float y, float w, float h, const char* extra = "") {
        return std::string("<window id=\"") + id + "\"" + extra + "><area x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
               "\"/></window>";
    };
    // In the 800 x 600 workspace they were placed in.
    gui.load("<child>" + window("left", 10, 10, 200, 100) + window("right", 580, 10, 210, 100) +
             window("bottom", 300, 450, 200, 140) + window("corner", 590, 490, 200, 100) +
             window("wide", 0, 300, 900, 50) + window("hidden", 580, 200, 210, 100, " hidden=\"true\"") + "</child>");
    // The order here matches the order of `at` in every Step.
    const char* const ids[] = {"left", "right", "bottom", "corner", "wide", "hidden"};
    struct Step {
        const char* what;
        int width, height;
        Vector2f at[6]; // of the windows in the order of ids
    };
    // Worked example for the larger room: "right" ends 10 from the right edge of 800 (580 + 210),
    // so at 1000 it goes to 1000 - 10 - 210 = 780. "corner" keeps 10 to the right and bottom
    // edges: 790, 590. "left" is nearer the left and top edges and stays at 10, 10. In 400 x 300,
    // "bottom" goes to y 300 - 10 - 140 = 150.
    const Step steps[] = {
        {"larger: by the right and bottom edges they keep their distance to them",
         1000,
         700,
         {{10, 10}, {780, 10}, {300, 550}, {790, 590}, {0, 400}, {780, 200}}},
        {"back: as they were placed", 800, 600, {{10, 10}, {580, 10}, {300, 450}, {590, 490}, {0, 300}, {580, 200}}},
        {"smaller: inside with their captions; what is wider than it starts at its left",
         400,
         300,
         {{10, 10}, {180, 10}, {200, 150}, {190, 190}, {0, 0}, {180, 200}}},
        {"no room (as some systems report an iconified window): nothing moves",
         0,
         0,
         {{10, 10}, {180, 10}, {200, 150}, {190, 190}, {0, 0}, {180, 200}}},
        {"back from there: a window pushed in by the small one goes back to its place",
         800,
         600,
         {{10, 10}, {580, 10}, {300, 450}, {590, 490}, {0, 300}, {580, 200}}},
        {"smaller again, on the way to the next step",
         400,
         300,
         {{10, 10}, {180, 10}, {200, 150}, {190, 190}, {0, 0}, {180, 200}}},
    };
    for (const Step& step : steps) {
        // The fake display's resize reaches the workspace. Each step starts from the placement the
        // previous step left, so the steps' order matters.
        gui.fake()->resize(step.width, step.height);
        for (int i = 0; i < 6; ++i) {
            Window* w = gui.find<Window>(ids[i]);
            ASSERT_NE(w, nullptr) << ids[i];
            EXPECT_FLOAT_EQ(w->getStoredArea().x1, step.at[i].x) << ids[i] << ", " << step.what;
            EXPECT_FLOAT_EQ(w->getStoredArea().y1, step.at[i].y) << ids[i] << ", " << step.what;
        }
    }

    // What does not fit the workspace is made as large as it is, and grows back.
    EXPECT_TRUE(test::rectIs(gui.find<Window>("wide")->getStoredArea(), 0, 0, 400, 50));
    // "wide" sits 250 above the bottom of 600, nearer that edge than the top. At 700 it goes to y
    // 700 - 250 - 50 = 400, and it is wide again at 900.
    gui.fake()->resize(1000, 700);
    EXPECT_TRUE(test::rectIs(gui.find<Window>("wide")->getStoredArea(), 0, 400, 900, 450));
    gui.fake()->resize(400, 300);

    // Moved by the author in the small workspace: from there on it follows from that place.
    // "left" goes near the right edge, "right" near the left one.
    gui.find<Window>("left")->setPosition(Vector2f(190, 20));
    // At x 5, "right" is now nearer the left edge and keeps x 5 in the larger room.
    gui.find<Window>("right")->setPosition(Vector2f(5, 20));
    gui.fake()->resize(800, 600);
    EXPECT_TRUE(test::rectIs(gui.find<Window>("left")->getStoredArea(), 590, 20, 790, 120));
    EXPECT_TRUE(test::rectIs(gui.find<Window>("right")->getStoredArea(), 5, 20, 215, 120));
    // "bottom" was never moved, so it returns to where the layout placed it.
    EXPECT_TRUE(test::rectIs(gui.find<Window>("bottom")->getStoredArea(), 300, 450, 500, 590));
    // The workspace area follows the display size.
    EXPECT_TRUE(test::rectIs(gui.workspace().getArea(), 0, 0, 800, 600));
}

// The <area> before <child> gives the room the layout was made for. The anchor attributes name the
// edges a window keeps its distance to, and the percent shares cap its size as a share of the
// room.
TEST(Window, AnchorsAndSharesOfTheLayoutPlaceTheWindowsInEveryRoom)
{
    GuiHarness gui;
    test::LogCapture log;
    auto window = [](const char* id, const char* placement, float x, float y, float w, float h) {
        return std::string("<window id=\"") + id + "\" " + placement + "><area x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
               "\"/></window>";
    };
    // Made for a room of 800 x 600, loaded in one of that size.
    gui.load("<area width=\"800\" height=\"600\"/><child>" +
             window("timeline", "anchor=\"left right bottom\" maxheight=\"50%\"", 0, 400, 800, 200) +
             window("corner", "anchor=\"top right\"", 590, 10, 200, 100) +
             window("low", "anchor=\"left bottom\"", 10, 450, 200, 140) +
             window("shared", "maxwidth=\"50%\" maxheight=\"50%\"", 100, 100, 400, 300) +
             window("stretched", "anchor=\"left right top bottom\"", 50, 50, 700, 500) + "</child>");
    // A layout whose anchors and shares are all valid loads without any warning.
    EXPECT_FALSE(log.contains("[warning]"));
    const char* const ids[] = {"timeline", "corner", "low", "shared", "stretched"};
    struct Step {
        int width, height;
        kelmora::Rectf at[5]; // of the windows in the order of ids
    };
    // Worked: at 1000 x 700, "timeline" is anchored left, right and bottom with height 200, giving
    // 0, 500, 1000, 700. At 400 x 300 its height is capped at 50% of 300 = 150. "shared" is capped
    // to 200 x 150 there. "stretched" keeps 50 to every edge: 50, 50, 950, 650 at 1000 x 700.
    const Step steps[] = {
        {800,
         600,
         {{0, 400, 800, 600}, {590, 10, 790, 110}, {10, 450, 210, 590}, {100, 100, 500, 400}, {50, 50, 750, 550}}},
        {1000,
         700,
         {{0, 500, 1000, 700}, {790, 10, 990, 110}, {10, 550, 210, 690}, {100, 100, 500, 400}, {50, 50, 950, 650}}},
        {400,
         300,
         {{0, 150, 400, 300}, {190, 10, 390, 110}, {10, 150, 210, 290}, {100, 100, 300, 250}, {50, 50, 350, 250}}},
        // Smaller than the windows: each is inside and at most as large as the room; one that
        // stretches keeps the height of a caption bar.
        {150, 80, {{0, 40, 150, 80}, {0, 0, 150, 80}, {0, 0, 150, 80}, {75, 40, 150, 80}, {50, 50, 100, 72}}},
        {800,
         600,
         {{0, 400, 800, 600}, {590, 10, 790, 110}, {10, 450, 210, 590}, {100, 100, 500, 400}, {50, 50, 750, 550}}},
    };
    for (const Step& step : steps) {
        gui.fake()->resize(step.width, step.height);
        for (int i = 0; i < 5; ++i) {
            const kelmora::Rectf& r = step.at[i];
            EXPECT_TRUE(test::rectIs(gui.find<Window>(ids[i])->getStoredArea(), r.x1, r.y1, r.x2, r.y2))
                << ids[i] << " in " << step.width << " x " << step.height;
        }
    }

    // The author's corner: the window keeps what it shows from there on, up to its share.
    Window* timeline = gui.find<Window>("timeline");
    // The author's setArea is kept as given, and its new distances to the edges then drive later
    // resizes.
    timeline->setArea(0, 400, 600, 550);
    EXPECT_TRUE(test::rectIs(timeline->getStoredArea(), 0, 400, 600, 550));
    gui.fake()->resize(1000, 700);
    // 200 was kept to the right edge and 50 to the bottom: 1000 - 200 = 800 and 700 - 50 = 650,
    // with the 150 height giving 500.
    EXPECT_TRUE(test::rectIs(timeline->getStoredArea(), 0, 500, 800, 650));
    // A height of 550 is more than 50% of 700 = 350, so the top is moved to 650 - 350 = 300 and
    // the bottom stays.
    timeline->setArea(0, 100, 800, 650);
    EXPECT_TRUE(test::rectIs(timeline->getStoredArea(), 0, 300, 800, 650));
    // A move keeps the distances where it was left, with the size it had before a small
    // room made it smaller.
    gui.fake()->resize(400, 300);
    Window* shared = gui.find<Window>("shared");
    // In 400 x 300, "shared" had shrunk to 200 x 150. The move keeps that size and records 10 to
    // the right and bottom edges.
    shared->setPosition(Vector2f(190, 140));
    EXPECT_TRUE(test::rectIs(shared->getStoredArea(), 190, 140, 390, 290));
    gui.fake()->resize(800, 600);
    // The full 400 x 300 size comes back with the 10-pixel distances: 800 - 10 - 400 = 390 and 600
    // - 10 - 300 = 290.
    EXPECT_TRUE(test::rectIs(shared->getStoredArea(), 390, 290, 790, 590));
}

TEST(Window, ABadAnchorOrShareIsWarnedOfAndTheWindowKeepsToItsNearerEdges)
{
    struct Case {
        const char* attributes;
        const char* warning;
    };
    // Each case is one bad value: an unknown anchor word, a comma instead of a space, a share
    // without "%", a share of 0% or above 100%, and non-numeric shares.
    const Case cases[] = {
        {"anchor=\"middle\"", "the anchor 'middle'"},
        {"anchor=\"left,bottom\"", "the anchor 'left,bottom'"},
        {"anchor=\"bottom\" maxheight=\"70\"", "maxheight '70'"},
        {"maxwidth=\"150%\"", "maxwidth '150%'"},
        {"maxwidth=\"0%\"", "maxwidth '0%'"},
        {"maxheight=\"half%\"", "maxheight 'half%'"},
        {"maxheight=\"%\"", "maxheight '%'"},
    };
    for (const Case& c : cases) {
        GuiHarness gui;
        test::LogCapture log;
        gui.load(std::string("<area width=\"800\" height=\"600\"/><child><window id=\"w\" ") + c.attributes +
                 "><area x=\"590\" y=\"10\" width=\"200\" height=\"100\"/></window></child>");
        // The warning names the offending value and, in parentheses, the window's id.
        EXPECT_TRUE(log.contains("[warning]")) << c.attributes;
        EXPECT_TRUE(log.contains(c.warning)) << c.attributes;
        EXPECT_TRUE(log.contains("(w)")) << c.attributes;
        // The window at 590, 10 (200 x 100) is nearer the right and top edges, so in 400 x 300 it
        // goes to x 400 - 10 - 200 = 190 and keeps y 10.
        gui.fake()->resize(400, 300);
        // By the right edge and the top one, or the bottom one where a good anchor says so.
        Window* window = gui.find<Window>("w");
        // Only the bottom anchor survives. Its distance of 490 from the bottom of 600 leaves no
        // room in 300, so the window is pushed up to y 0.
        if (window->hasAnchors()) {
            EXPECT_TRUE(test::rectIs(window->getStoredArea(), 190, 0, 390, 100)) << c.attributes;
        } else {
            EXPECT_TRUE(test::rectIs(window->getStoredArea(), 190, 10, 390, 110)) << c.attributes;
        }
        // Only the case with the valid "bottom" anchor keeps anchors. Its bad maxheight alone is
        // warned of.
        EXPECT_EQ(window->hasAnchors(), std::string(c.attributes).find("anchor=\"bottom\"") != std::string::npos)
            << c.attributes;
    }
}

TEST(Window, LayoutContentGoesIntoTheClientFrame)
{
    GuiHarness gui;
    gui.load("<child><window id=\"w\" caption=\"Effects\"><area x=\"20\" y=\"30\" w=\"300\" h=\"200\"/><child>"
             "<frame id=\"a\"><area x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></frame>"
             "<button id=\"b\"><area x=\"0\" y=\"20\" w=\"10\" h=\"10\"/></button>"
             "</child></window></child>");
    Window* window = gui.find<Window>("w");
    ASSERT_NE(window, nullptr);
    // A window's own children are exactly the caption bar and the client frame, in that order. The
    // layout's children go into the client frame.
    ASSERT_EQ(window->getNumChildren(), 2u);
    EXPECT_EQ(window->getChildInOrder(0), window->getCaptionBar());
    EXPECT_EQ(window->getChildInOrder(1), window->getClientFrame());
    WindowFrame* client = window->getClientFrame();
    ASSERT_EQ(client->getNumChildren(), 2u);
    EXPECT_EQ(client->getChildInOrder(0)->getId(), "a");
    EXPECT_EQ(client->getChildInOrder(1)->getId(), "b");
    EXPECT_EQ(window->getCaption(), "Effects");
    EXPECT_EQ(window->getCaptionBar()->getTitle(), "Effects");

    // The bar is 22 pixels high and the client frame takes the rest.
    EXPECT_TRUE(test::rectIs(window->getCaptionBar()->getArea(), 0, 0, 300, 22));
    EXPECT_TRUE(test::rectIs(client->getArea(), 0, 22, 300, 200));

    // An index is ignored: content is appended; deleting goes to the content too.
    auto* added = new Frame();
    added->setId("c");
    // The index 0 is ignored and the frame lands after "a" and "b".
    window->addControl(added, 0);
    EXPECT_EQ(client->getChildInOrder(2), added);
    // Index 0 refers to the content "a", not to the caption bar, so the window keeps its two
    // parts.
    window->deleteControl(0);
    EXPECT_EQ(gui.find<Control>("a"), nullptr);
    EXPECT_EQ(window->getNumChildren(), 2u);
    // deleteAllControls empties only the client frame. The bar and the frame themselves stay.
    window->deleteAllControls();
    EXPECT_EQ(client->getNumChildren(), 0u);
    EXPECT_EQ(window->getNumChildren(), 2u);

    // setCaption also updates the bar's title.
    window->setCaption("Renamed");
    EXPECT_EQ(window->getCaptionBar()->getTitle(), "Renamed");
}

TEST(Window, StyleClassesOfTheWindowItsBarAndItsFrame)
{
    struct Case {
        const char* attributes;
        const char* windowClass;
        const char* title;
    };
    // An empty caption falls back to "caption". A class attribute sets the style class of both the
    // window and its bar, while the client frame stays "windowframe".
    const Case cases[] = {
        {"", "window", "caption"},
        {" caption=\"\"", "window", "caption"},
        {" class=\"tool\" caption=\"T\"", "tool", "T"},
    };
    for (const Case& c : cases) {
        GuiHarness gui;
        gui.load(std::string("<child><window id=\"w\"") + c.attributes +
                 "><area x=\"0\" y=\"0\" w=\"100\" h=\"100\"/></window></child>");
        Window* window = gui.find<Window>("w");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getStyleClass(), c.windowClass) << c.attributes;
        EXPECT_EQ(window->getCaptionBar()->getStyleClass(), c.windowClass) << c.attributes;
        EXPECT_EQ(window->getClientFrame()->getStyleClass(), "windowframe") << c.attributes;
        EXPECT_EQ(window->getCaption(), c.title) << c.attributes;
    }
}

TEST(Window, StylesColourTheBarAndTheFrameButNotTheWindow)
{
    GuiHarness gui;
    gui.load("<child><window id=\"w\"><area x=\"0\" y=\"0\" w=\"100\" h=\"100\"/></window></child>",
             "<velloria><window><color name=\"back.border\" first=\"ff0000\" second=\"00ff00\"/></window>"
             "<windowframe><color name=\"back.color\" first=\"0000ff\" second=\"0000ff\"/></windowframe>"
             "</velloria>");
    Window* window = gui.find<Window>("w");
    // The window style colours the bar and the client frame. The window's own border stays the
    // zero colour Vector4f().
    window->setStyle("window");
    const Vector4f red(1, 0, 0, 1);
    EXPECT_TRUE(
        test::colorNear(window->getCaptionBar()->getColors(Control::PART_BACK, Control::STATE_BORDER).first, red));
    EXPECT_TRUE(
        test::colorNear(window->getClientFrame()->getColors(Control::PART_BACK, Control::STATE_BORDER).first, red));
    EXPECT_TRUE(test::colorNear(window->getColors(Control::PART_BACK, Control::STATE_BORDER).first, Vector4f()));

    // Unstyled, a client frame is magenta at the top and white at the bottom.
    WindowFrame plain;
    EXPECT_TRUE(test::colorNear(plain.getColors(Control::PART_BACK, Control::STATE_COLOR).first, Vector4f(1, 0, 1, 1)));
    EXPECT_TRUE(
        test::colorNear(plain.getColors(Control::PART_BACK, Control::STATE_COLOR).second, Vector4f(1, 1, 1, 1)));
    // applyStyle gives the client frame the windowframe style's blue.
    window->getClientFrame()->applyStyle();
    EXPECT_TRUE(test::colorNear(window->getClientFrame()->getColors(Control::PART_BACK, Control::STATE_COLOR).first,
                                Vector4f(0, 0, 1, 1)));
}

// A windowframe tag in a layout loads as a plain frame with its children. The warning names its
// id, and the siblings after it still load.
TEST(Window, AClientFrameInALayoutLoadsAsAFrameWithAWarning)
{
    GuiHarness gui;
    test::LogCapture log;
    gui.load("<child><windowframe id=\"wf\"><area x=\"5\" y=\"5\" w=\"50\" h=\"40\"/><child>"
             "<button id=\"inside\"/></child></windowframe><frame id=\"after\"/></child>");
    WindowFrame* frame = gui.find<WindowFrame>("wf");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(test::rectIs(frame->getArea(), 5, 5, 55, 45));
    EXPECT_NE(gui.find<Control>("inside"), nullptr);
    EXPECT_NE(gui.find<Control>("after"), nullptr); // loading went on
    EXPECT_TRUE(log.contains("[warning]"));
    EXPECT_TRUE(log.contains("(wf)"));
}

TEST(Window, LoadingAClientFrameDoesNotEndTheProcess)
{
    // The threadsafe death-test style runs the child in a fresh process. EXPECT_EXIT passes only
    // if the child gets past load to the explicit _Exit(42), so any exit or abort inside load
    // would fail the test.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Nothing would be saved if the process ended here.
    EXPECT_EXIT(
        {
            {
                GuiHarness gui;
                gui.load("<child><windowframe/></child>");
            }
            std::_Exit(42);
        },
        testing::ExitedWithCode(42), "");
}
