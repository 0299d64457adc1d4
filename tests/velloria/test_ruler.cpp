// The time ruler: tick counts, guarded steps, pointer tracking and its inner frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ts_gui.h"
#include "vlr_frame.h"
#include "vlr_ruler.h"
#include "vlr_scrollbars.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;
using test::rectIs;

TEST(Ruler, TicksFallBelowTheWidthAndWhereTheyCanShow)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    struct Case {
        float step, width, from, to;
        int first, last;
    };
    const Case cases[] = {
        {10, 200, -2, 202, 0, 20},  // 0, 10, ..., 190
        {100, 200, -50, 250, 0, 2}, // 0 and 100
        {100, 201, -50, 250, 0, 3},
        {10, 200, 45, 82, 5, 9}, // 50 to 80 lie in the visible part
        {10, 200, 50, 50, 0, 0},
        {10, 200, 300, 400, 0, 0},
        {10, 6000, 3000, 3100, 300, 311},
        {1, 5, -10, 10, 0, 5},
        {0.9f, 5, -10, 10, 0, 0}, // below a pixel apart
        {100, 0, 0, 100, 0, 0},
        {0, 200, 0, 200, 0, 0},
        {-10, 200, 0, 200, 0, 0},
        {nan, 200, 0, 200, 0, 0},
        {inf, 200, 0, 200, 0, 0},
        {10, nan, 0, 200, 0, 0},
        {10, inf, -inf, inf, 0, 100000}, // bounded however wide
        {10, 1e30f, 1e20f, 1e20f + 100, 0, 0},
        {10, 200, nan, 200, 0, 0},
    };
    for (const Case& c : cases) {
        const Ruler::TickRange r = Ruler::getTicks(c.step, c.width, c.from, c.to);
        EXPECT_EQ(r.first, c.first) << c.step << " " << c.width << " " << c.from;
        EXPECT_EQ(r.last, c.last) << c.step << " " << c.width << " " << c.from;
    }
}

TEST(Ruler, StepsThatAreNotPositiveNumbersAreIgnored)
{
    const float bad[] = {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
    Ruler ruler;
    for (float value : bad) {
        ruler.setScale(value);
        ruler.setLabelStep(value);
        ruler.setDivisions(value);
    }
    EXPECT_FLOAT_EQ(ruler.getScale(), 0.1f);
    EXPECT_FLOAT_EQ(ruler.getLabelStep(), 10.0f);
    EXPECT_FLOAT_EQ(ruler.getDivisions(), 10.0f);
    ruler.setScale(0.5f);
    ruler.setLabelStep(2.0f);
    ruler.setDivisions(4.0f);
    EXPECT_FLOAT_EQ(ruler.getScale(), 0.5f);
    EXPECT_FLOAT_EQ(ruler.getLabelStep(), 2.0f);
    EXPECT_FLOAT_EQ(ruler.getDivisions(), 4.0f);
    // Markers are pixel offsets and take any value.
    ruler.setMarker1(-3.0f);
    ruler.setMarker2(0.5f);
    EXPECT_FLOAT_EQ(ruler.getMarker1(), -3.0f);
    EXPECT_FLOAT_EQ(ruler.getMarker2(), 0.5f);
}

TEST(Ruler, ChildrenLiveInTheInnerFrameBelowTheStrip)
{
    GuiHarness gui;
    gui.load("<child><ruler id=\"r\"><area x=\"50\" y=\"40\" w=\"300\" h=\"100\"/><child>"
             "<frame id=\"a\"><area x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></frame>"
             "<frame id=\"b\"><area x=\"0\" y=\"10\" w=\"10\" h=\"10\"/></frame></child></ruler></child>");
    Ruler* ruler = gui.find<Ruler>("r");
    ASSERT_NE(ruler, nullptr);
    Frame* inner = ruler->getInnerFrame();
    ASSERT_EQ(ruler->getNumChildren(), 1u);
    EXPECT_TRUE(rectIs(inner->getArea(), 0, 25, 300, 100));
    ASSERT_EQ(inner->getNumChildren(), 2u);

    auto* added = new Frame();
    ruler->addControl(added, 0);
    EXPECT_EQ(inner->getChildInOrder(2), added);
    ruler->deleteControl(0);
    EXPECT_EQ(gui.find<Control>("a"), nullptr);
    EXPECT_EQ(ruler->getChild(0), inner);
    EXPECT_EQ(inner->getChildInOrder(0)->getId(), "b");

    ruler->setArea(0, 0, 120, 60);
    EXPECT_TRUE(rectIs(inner->getArea(), 0, 25, 120, 60));
}

TEST(Ruler, ThePointerIsMeasuredFromTheLeftEdge)
{
    GuiHarness gui;
    gui.load("<child><frame><area x=\"20\" y=\"0\" w=\"500\" h=\"300\"/><child><ruler id=\"r\">"
             "<area x=\"30\" y=\"10\" w=\"300\" h=\"100\"/></ruler></child></frame></child>");
    Ruler* ruler = gui.find<Ruler>("r");
    EXPECT_FLOAT_EQ(ruler->getPointer(), 5.0f);
    gui.mouseMove(150, 50);
    EXPECT_FLOAT_EQ(ruler->getPointer(), 100.0f);
    EXPECT_TRUE(ruler->isHover());
    // Over the inner frame too, where the timeline lies.
    gui.mouseMove(60, 100);
    EXPECT_FLOAT_EQ(ruler->getPointer(), 10.0f);
    // Leaving keeps the last value; only the hover ends.
    gui.mouseMove(700, 500);
    EXPECT_FLOAT_EQ(ruler->getPointer(), 10.0f);
    EXPECT_FALSE(ruler->isHover());
}

TEST(Ruler, ScrolledUpOutOfItsParentTheStripStaysInViewOverTheContent)
{
    // A ruler of 600 x 500 in scrollbars over a frame at (0, 0) of 300 x 200 (view 288 x 188).
    GuiHarness gui;
    gui.load("<child><frame><area x=\"0\" y=\"0\" w=\"300\" h=\"200\"/><child><scrollbars id=\"s\"><child>"
             "<ruler id=\"r\"><area x=\"0\" y=\"0\" w=\"600\" h=\"500\"/></ruler></child></scrollbars></child>"
             "</frame></child>");
    Ruler* ruler = gui.find<Ruler>("r");
    auto* bars = gui.find<Scrollbars>("s");
    auto* content = new test::ProbeControl("content", 0, 0, 600, 475);
    ruler->addControl(content, -1);
    bars->layout();

    struct Case {
        float handle; // vertical handle position; its travel is 158
        float top;    // where the strip is drawn, from the ruler's top
    };
    const Case cases[] = {
        {0, 0},
        {79, 156},  // half of the overflow of 312
        {158, 312}, // scrolled to the end
    };
    for (const Case& c : cases) {
        bars->setScroll(0, c.handle);
        bars->layout();
        EXPECT_FLOAT_EQ(ruler->getStripTop(), c.top) << c.handle;
        // The content stays where it was in the ruler; only the part below the strip shows.
        EXPECT_FLOAT_EQ(content->getAbsoluteArea().y1, ruler->getAbsoluteArea().y1 + 25) << c.handle;
        EXPECT_TRUE(rectIs(ruler->getInnerFrame()->getArea(), 0, 25 + c.top, 600, 500)) << c.handle;

        // The strip takes the pointer from the content under it; below it the content gets it.
        content->seen.clear();
        gui.click(50, 10);
        EXPECT_FALSE(content->saw("mousedown")) << c.handle;
        gui.click(50, 40);
        ASSERT_TRUE(content->saw("mousedown")) << c.handle;
        for (const test::ProbeControl::Seen& seen : content->seen) {
            if (seen.name == "mousedown") {
                EXPECT_FLOAT_EQ(seen.position.y, 40 + c.top - 25) << c.handle;
            }
        }
    }
}
