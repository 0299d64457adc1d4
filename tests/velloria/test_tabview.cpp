// Tab views: pages from the layout, tab geometry in the font, hovering and selecting.
#include <gtest/gtest.h>

#include <string>

#include "ts_gui.h"
#include "vlr_button.h"
#include "vlr_tabview.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;
using test::rectIs;

namespace {

// A tab view at (50, 40) of 300 x 200 with pages titled "ab", "cdef" and "g": tabs of
// 26, 42 and 18 pixels in the test font (8 pixels a glyph, 10 around).
struct TabFixture {
    GuiHarness gui;
    TabView* view = nullptr;
    TabCaption* strip = nullptr;
    Control* pages[3] = {};

    explicit TabFixture(const std::string& pagesText = "<tabframe id=\"p0\" caption=\"ab\"/>"
                                                       "<tabframe id=\"p1\" caption=\"cdef\"/>"
                                                       "<tabframe id=\"p2\" caption=\"g\"/>")
    {
        gui.load("<child><tabview id=\"t\"><area x=\"50\" y=\"40\" w=\"300\" h=\"200\"/><child>" + pagesText +
                 "</child></tabview></child>");
        view = gui.find<TabView>("t");
        strip = view->getStrip();
        view->layout();
        for (int i = 0; i < 3; ++i)
            pages[i] = gui.find<Control>("p" + std::to_string(i));
    }

    // Over the strip at a local x.
    void hover(float x) { gui.mouseMove(50 + x, 50); }
    void press(float x) { gui.mouseDown(50 + x, 50); }
};

} // namespace

TEST(TabView, LoadsPagesIntoTheBodyAndShowsTheFirst)
{
    TabFixture f;
    ASSERT_NE(f.view, nullptr);
    ASSERT_EQ(f.view->getNumChildren(), 2u);
    EXPECT_TRUE(rectIs(f.strip->getArea(), 0, 0, 300, 20));
    EXPECT_TRUE(rectIs(f.view->getBody()->getArea(), 0, 20, 300, 200));
    ASSERT_EQ(f.view->getBody()->getNumChildren(), 3u);
    for (Control* page : f.pages) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getParent(), f.view->getBody());
        EXPECT_TRUE(page->isMaximized());
        EXPECT_TRUE(rectIs(page->getArea(), 0, 0, 300, 180));
    }
    EXPECT_TRUE(f.pages[0]->isVisible());
    EXPECT_FALSE(f.pages[1]->isVisible());
    EXPECT_FALSE(f.pages[2]->isVisible());
    EXPECT_EQ(f.pages[1]->getCaption(), "cdef");
    EXPECT_EQ(f.strip->getSelectedTab(), 0);
}

TEST(TabView, TabsAreAsWideAsTheirTitlesAndBoundariesHoverNeither)
{
    TabFixture f;
    float left = 0, right = 0;
    f.strip->getTabEdges(1, left, right);
    EXPECT_FLOAT_EQ(left, 26);
    EXPECT_FLOAT_EQ(right, 68);
    struct Case {
        float x;
        int hovered;
    };
    const Case cases[] = {{1, 0}, {25, 0}, {26, 0}, {27, 1}, {67, 1}, {68, 0}, {80, 2}, {86, 0}, {200, 0}};
    for (const Case& c : cases) {
        f.hover(c.x);
        EXPECT_EQ(f.strip->getHoveredTab(), c.hovered) << c.x;
    }
    // Leaving the strip falls back to the selected tab.
    f.hover(30);
    f.gui.mouseMove(100, 150);
    EXPECT_EQ(f.strip->getHoveredTab(), 0);
}

TEST(TabView, PressingATabShowsItsPage)
{
    TabFixture f;
    f.hover(30);
    f.press(30);
    EXPECT_EQ(f.strip->getSelectedTab(), 1);
    EXPECT_FALSE(f.pages[0]->isVisible());
    EXPECT_TRUE(f.pages[1]->isVisible());
    EXPECT_EQ(f.view->getBody()->getActiveChild(), f.pages[1]);
    // Raised in the drawing order, not in the insertion order the tabs follow.
    EXPECT_EQ(f.view->getBody()->getChild(2), f.pages[1]);
    EXPECT_EQ(f.view->getBody()->getChildInOrder(1), f.pages[1]);
    f.gui.mouseUp(80, 50);

    f.hover(80);
    EXPECT_EQ(f.strip->getHoveredTab(), 2);
    f.press(80);
    EXPECT_TRUE(f.pages[2]->isVisible());
    EXPECT_FALSE(f.pages[1]->isVisible());
    f.gui.mouseUp(80, 50);

    // Pressing the selected tab changes nothing.
    f.press(80);
    EXPECT_EQ(f.strip->getSelectedTab(), 2);
    EXPECT_TRUE(f.pages[2]->isVisible());
}

TEST(TabView, DeletedPagesAreSkipped)
{
    TabFixture f;
    f.hover(80);
    f.press(80);
    f.gui.mouseUp(80, 50);
    f.view->deleteControl(2);
    f.view->deleteControl(1);
    EXPECT_EQ(f.view->getBody()->getNumChildren(), 1u);
    // The selected tab names no page now; showing the first one again hides nothing.
    f.hover(5);
    f.press(5);
    EXPECT_EQ(f.strip->getSelectedTab(), 0);
    EXPECT_TRUE(f.pages[0]->isVisible());
}

TEST(TabView, WithoutPagesThereAreNoTabs)
{
    TabFixture f("");
    EXPECT_EQ(f.view->getBody()->getNumChildren(), 0u);
    EXPECT_TRUE(f.view->getBody()->isVisible());
    f.hover(5);
    f.press(5);
    EXPECT_EQ(f.strip->getSelectedTab(), 0);
    EXPECT_EQ(f.strip->getHoveredTab(), 0);

    // A strip on its own has no pages either.
    TabCaption strip;
    Event move;
    move.name = "mousemove";
    strip.handleEvent(move);
    EXPECT_EQ(strip.getHoveredTab(), 0);
}

TEST(TabView, AnyControlCanBeAPage)
{
    TabFixture f("<button id=\"p0\"/><tabframe id=\"p1\" caption=\"x\"/>");
    EXPECT_TRUE(f.pages[0]->isVisible());
    EXPECT_EQ(f.pages[0]->getCaption(), "");
    float left = 0, right = 0;
    f.strip->getTabEdges(1, left, right);
    EXPECT_FLOAT_EQ(left, 10);
    EXPECT_FLOAT_EQ(right, 28);
}
