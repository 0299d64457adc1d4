// The colour chooser: its parts, picking on the wheel, the grey-level slider, notifications.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ts_gui.h"
#include "vlr_colorchooser.h"
#include "vlr_registry.h"
#include "vlr_slider.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Vector2f;
using test::GuiHarness;
using test::RecordingCallback;
using test::rectIs;

namespace {

// A chooser at (100, 100) of 216 x 120: a wheel of 200 x 120 and a slider 16 wide.
struct ChooserFixture {
    GuiHarness gui;
    ColorChooser* chooser = nullptr;
    ColorChooserWheel* wheel = nullptr;
    Slider* slider = nullptr;
    RecordingCallback callback;

    ChooserFixture()
    {
        gui.load("<child><colorchooser id=\"c\"><area x=\"100\" y=\"100\" w=\"216\" h=\"120\"/></colorchooser>"
                 "</child>");
        chooser = gui.find<ColorChooser>("c");
        chooser->layout();
        chooser->getFrame()->layout();
        wheel = chooser->getFrame()->getWheel();
        slider = chooser->getFrame()->getSlider();
        chooser->addCallback(&callback);
    }
};

} // namespace

TEST(ColorChooser, TheFrameFillsTheChooserWithTheWheelBesideTheSlider)
{
    ChooserFixture f;
    ASSERT_NE(f.chooser, nullptr);
    EXPECT_TRUE(rectIs(f.chooser->getFrame()->getArea(), 0, 0, 216, 120));
    EXPECT_TRUE(rectIs(f.wheel->getArea(), 0, 0, 200, 120));
    EXPECT_TRUE(rectIs(f.slider->getArea(), 200, 0, 216, 120));
    ASSERT_EQ(f.chooser->getNumChildren(), 2u);
    EXPECT_TRUE(rectIs(f.chooser->getChildInOrder(1)->getArea(), 0, 120, 216, 120)); // the stat frame
    EXPECT_EQ(f.chooser->getChildInOrder(1)->getType(), "control");
    // The slider starts on its way to the top value: the bottom of the strip goes black.
    EXPECT_FLOAT_EQ(f.slider->getValue(true), 1.0f);
    EXPECT_FLOAT_EQ(f.wheel->getBrightness(), 0.0f);
    EXPECT_FLOAT_EQ(f.wheel->getPickPoint().x, -1.0f);
    // The parts are types of their own but no layout tags.
    EXPECT_EQ(f.wheel->getType(), "colorchooserwheel");
    EXPECT_EQ(f.chooser->getFrame()->getType(), "colorchooserframe");
    EXPECT_EQ(ControlRegistry::createControl("colorchooserwheel"), nullptr);
    EXPECT_EQ(ControlRegistry::createControl("colorchooserframe"), nullptr);
}

TEST(ColorChooser, PickingOnTheWheelTellsTheOwner)
{
    ChooserFixture f;
    RecordingCallback wheelWatcher;
    f.gui.mouseDown(150, 130);
    EXPECT_TRUE(f.wheel->getPickPoint().x == 50 && f.wheel->getPickPoint().y == 30);
    f.gui.mouseMove(160, 140);
    EXPECT_TRUE(f.wheel->getPickPoint().x == 60 && f.wheel->getPickPoint().y == 40);
    // Outside the wheel the pick stays at the last place inside, but every move still tells.
    f.gui.mouseMove(500, 140);
    f.gui.mouseMove(150, 90);
    EXPECT_TRUE(f.wheel->getPickPoint().x == 60 && f.wheel->getPickPoint().y == 40);
    f.gui.mouseUp(150, 90);
    f.gui.mouseMove(170, 150);
    EXPECT_TRUE(f.wheel->getPickPoint().x == 60 && f.wheel->getPickPoint().y == 40);
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{4, 4, 4, 4}));
    for (const auto& entry : f.callback.codes)
        EXPECT_EQ(entry.first, f.chooser);
}

TEST(ColorChooser, TheSliderSetsTheGreyLevel)
{
    ChooserFixture f;
    // Once it has arrived at the bottom, a press above it pages up from 1 to 0.8.
    f.slider->getPercent(false); // the glide starts when it is first drawn
    f.gui.fake()->setTime(1.0f);
    f.gui.mouseMove(308, 200);
    f.gui.mouseDown(308, 200);
    EXPECT_NEAR(f.wheel->getBrightness(), 0.2f, 1e-6f);
    f.gui.mouseUp(308, 200);
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{4, 4}));

    f.slider->setValue(0.0f, true);
    f.gui.mouseMove(308, 150);
    f.gui.mouseMove(308, 151);
    EXPECT_EQ(f.gui.wheel(0), 1);
    EXPECT_FLOAT_EQ(f.wheel->getBrightness(), 1.0f);
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{4, 4, 4, 4}));
}

TEST(ColorChooser, WithoutAnOwnerTheChangeGoesToTheParent)
{
    GuiHarness gui;
    gui.load("<child><frame id=\"owner\"><area x=\"0\" y=\"0\" w=\"300\" h=\"200\"/><child>"
             "<colorchooser id=\"c\"/></child></frame></child>");
    RecordingCallback owner;
    gui.find<Control>("owner")->addCallback(&owner);
    gui.find<Control>("c")->layout();
    gui.click(50, 50);
    ASSERT_EQ(owner.codes.size(), 1u);
    EXPECT_EQ(owner.codes[0].first, gui.find<Control>("c"));
    EXPECT_EQ(owner.codes[0].second, NOTIFY_COLOR_CHANGED);
}

namespace {

// Reads the chooser's colour inside every notification, as the colour track does.
struct ColorReader : Callback {
    ColorChooser* chooser = nullptr;
    std::vector<kelmora::Vector3f> read;
    void onCallback(Control*, int code) override
    {
        if (code == NOTIFY_COLOR_CHANGED)
            read.push_back(chooser->getColor());
    }
};

// A chooser at (100, 100) of 616 x 120: a wheel of 600 x 120 (sectors of 100 pixels) and the
// slider at 700 to 716, its value set at once.
struct WideChooser {
    GuiHarness gui;
    ColorChooser* chooser = nullptr;
    ColorReader owner;

    explicit WideChooser(float grey)
    {
        gui.load("<child><colorchooser id=\"c\"><area x=\"100\" y=\"100\" w=\"616\" h=\"120\"/></colorchooser>"
                 "</child>");
        chooser = gui.find<ColorChooser>("c");
        chooser->layout();
        chooser->getFrame()->layout();
        chooser->getFrame()->getSlider()->setValue(1.0f - grey, true);
        chooser->getFrame()->getWheel()->setBrightness(grey);
        owner.chooser = chooser;
        chooser->addCallback(&owner);
    }
    Slider* slider() { return chooser->getFrame()->getSlider(); }
};

testing::AssertionResult colorIs(const kelmora::Vector3f& c, float r, float g, float b)
{
    const float tolerance = 1e-4f;
    if (std::fabs(c.x - r) <= tolerance && std::fabs(c.y - g) <= tolerance && std::fabs(c.z - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << c.x << ", " << c.y << ", " << c.z << ") instead of (" << r << ", " << g
                                       << ", " << b << ")";
}

bool inUnitCube(const kelmora::Vector3f& c)
{
    return c.x >= 0.0f && c.x <= 1.0f && c.y >= 0.0f && c.y <= 1.0f && c.z >= 0.0f && c.z <= 1.0f;
}

} // namespace

TEST(ColorChooser, TheOwnerReadsThePickedColourInsideTheNotification)
{
    struct Case {
        const char* what;
        float grey;
        std::vector<Vector2f> presses; // wheel-local points, each pressed and released
        float r, g, b;                 // read in the last notification
    };
    const Case cases[] = {
        {"first pick of a fresh chooser, top left corner", 0.0f, {{0, 0}}, 1, 0, 0},
        {"middle of the magenta to blue sector", 0.0f, {{150, 0}}, 0.5f, 0, 1},
        {"bottom edge is the grey level", 0.0f, {{150, 119.9999f}}, 0, 0, 0},
        {"bottom edge under a white grey level", 1.0f, {{150, 119.9999f}}, 1, 1, 1},
        {"half way down to a middle grey", 0.5f, {{400, 60}}, 0.25f, 0.75f, 0.25f},
        {"last column, almost back to red", 0.0f, {{599, 0}}, 1, 0.01f, 0},
        {"purple, then green: the second pick", 0.0f, {{100, 0}, {400, 0}}, 0, 1, 0},
        {"green, then purple", 0.0f, {{400, 0}, {100, 0}}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        WideChooser f(c.grey);
        for (const Vector2f& p : c.presses)
            f.gui.click(100 + p.x, 100 + p.y);
        ASSERT_EQ(f.owner.read.size(), c.presses.size()) << c.what;
        EXPECT_TRUE(colorIs(f.owner.read.back(), c.r, c.g, c.b)) << c.what;
        // The chooser marks what its owner got.
        EXPECT_TRUE(colorIs(f.chooser->getColor(), c.r, c.g, c.b)) << c.what;
    }
}

TEST(ColorChooser, EveryColourHandedOnLiesInTheUnitCube)
{
    // A drag over every sector edge, past both ends of the strip and out of it, on each grey.
    for (float grey : {0.0f, 0.37f, 1.0f}) {
        WideChooser f(grey);
        f.gui.mouseDown(100, 100);
        for (float x = 60; x <= 760; x += 0.5f)
            f.gui.mouseMove(x, 100 + std::fmod(x * 7.0f, 140.0f) - 10.0f);
        f.gui.mouseUp(760, 100);
        ASSERT_GT(f.owner.read.size(), 500u);
        for (const kelmora::Vector3f& c : f.owner.read)
            ASSERT_TRUE(inUnitCube(c)) << grey << ": " << c.x << ", " << c.y << ", " << c.z;
    }
}

TEST(ColorChooser, TheSliderChangesTheGreyBeforeTheOwnerReads)
{
    struct Case {
        const char* what;
        float value; // the slider's value before
        std::function<void(WideChooser&)> act;
        float grey; // of the colour read in the last notification
    };
    const Case cases[] = {
        {"a page step up the track", 1.0f, [](WideChooser& f) { f.gui.click(708, 150); }, 0.2f},
        {"a wheel step", 1.0f,
         [](WideChooser& f) {
             f.gui.mouseMove(708, 150);
             f.gui.wheel(1);
         },
         0.1f},
        {"a drag of the handle", 0.5f,
         [](WideChooser& f) {
             f.gui.mouseMove(708, 160);
             f.gui.mouseDown(708, 160);
             f.gui.mouseMove(708, 130);
             f.gui.mouseUp(708, 130);
         },
         0.75f},
        // A position set by the program is not clamped; the grey level is.
        {"a page step from beyond the track's start", -0.5f, [](WideChooser& f) { f.gui.click(708, 210); }, 1.0f},
    };
    for (const Case& c : cases) {
        WideChooser f(0.0f);
        f.gui.click(250, 219.9999f); // the bottom row shows the grey level
        f.slider()->setValue(c.value, true);
        f.owner.read.clear();
        c.act(f);
        ASSERT_FALSE(f.owner.read.empty()) << c.what;
        EXPECT_TRUE(colorIs(f.owner.read.back(), c.grey, c.grey, c.grey)) << c.what;
    }
}

TEST(ColorChooser, AColourToStartFromIsMarkedWhereThePickGivesItBack)
{
    struct Case {
        const char* what;
        kelmora::Vector3f color;
        float grey;    // the slider's grey level before
        float r, g, b; // what it shows (the colour held in the unit cube)
        float x, y;    // the marked point
        float newGrey; // the slider's grey level after
    };
    const Case cases[] = {
        {"purple, saturated: the grey level stays", {1, 0, 1}, 0.4f, 1, 0, 1, 100, 0, 0.4f},
        {"dark blue", {0, 0, 0.3f}, 1.0f, 0, 0, 0.3f, 200, 84, 0},
        {"a pale orange", {1, 0.75f, 0.5f}, 0.0f, 1, 0.75f, 0.5f, 550, 60, 1},
        {"a dull green between the edges", {0.25f, 0.5f, 0.375f}, 0.0f, 0.25f, 0.5f, 0.375f, 350, 90, 1.0f / 3},
        {"grey: the hue is any, the bottom row", {0.6f, 0.6f, 0.6f}, 0.0f, 0.6f, 0.6f, 0.6f, 0, 120, 0.6f},
        {"black", {0, 0, 0}, 0.5f, 0, 0, 0, 0, 120, 0},
        {"outside the unit cube", {1.5f, -0.2f, 0.5f}, 0.0f, 1, 0, 0.5f, 50, 0, 0},
    };
    for (const Case& c : cases) {
        WideChooser f(c.grey);
        ColorChooserWheel* wheel = f.chooser->getFrame()->getWheel();
        f.chooser->setColor(c.color);
        // Shown exactly and told nobody: OK without a pick keeps the colour as it was.
        EXPECT_TRUE(f.owner.read.empty()) << c.what;
        EXPECT_TRUE(colorIs(f.chooser->getColor(), c.r, c.g, c.b)) << c.what;
        EXPECT_NEAR(wheel->getPickPoint().x, c.x, 1e-3f) << c.what;
        EXPECT_NEAR(wheel->getPickPoint().y, c.y, 1e-3f) << c.what;
        EXPECT_NEAR(wheel->getBrightness(), c.newGrey, 1e-5f) << c.what;
        EXPECT_NEAR(f.slider()->getValue(true), 1.0f - c.newGrey, 1e-5f) << c.what;
        EXPECT_NEAR(f.slider()->getValue(false), 1.0f - c.newGrey, 1e-5f) << c.what; // no glide

        // A pick on the mark gives the same colour back (the bottom row is the last inside).
        const Vector2f mark = wheel->getPickPoint();
        f.gui.click(100 + mark.x, 100 + std::min(mark.y, 119.999f));
        ASSERT_EQ(f.owner.read.size(), 1u) << c.what;
        EXPECT_TRUE(colorIs(f.owner.read.back(), c.r, c.g, c.b)) << c.what;
    }
}

TEST(ColorChooser, EveryColourOfTheCubeIsShownWhereThePickGivesItBack)
{
    WideChooser f(0.0f);
    ColorChooserWheel* wheel = f.chooser->getFrame()->getWheel();
    // Sectors of whole pixels and of fractions, whose edges the strip rounds down: there the
    // colours of the part of a pixel before a sector's exact start are not on the strip, and
    // the nearest one is marked.
    for (float width : {600.0f, 184.0f, 97.0f}) {
        const float tolerance = width == 600.0f ? 1e-4f : 6.0f / width;
        wheel->setArea(0, 0, width, 120);
        for (float r = 0; r <= 1.0f; r += 0.125f)
            for (float g = 0; g <= 1.0f; g += 0.25f)
                for (float b = 0; b <= 1.0f; b += 0.125f) {
                    f.chooser->setColor(kelmora::Vector3f(r, g, b));
                    const Vector2f mark = wheel->getPickPoint();
                    ASSERT_TRUE(mark.x >= 0 && mark.x <= width && mark.y >= 0 && mark.y <= 120)
                        << width << ": " << mark.x << ", " << mark.y;
                    const kelmora::Vector3f back = ColorChooserWheel::colorAt(mark, width, 120, wheel->getBrightness());
                    ASSERT_NEAR(back.x, r, tolerance) << width << ": " << mark.x << ", " << mark.y;
                    ASSERT_NEAR(back.y, g, tolerance) << width << ": " << mark.x << ", " << mark.y;
                    ASSERT_NEAR(back.z, b, tolerance) << width << ": " << mark.x << ", " << mark.y;
                    // The disc shows the colour itself.
                    ASSERT_TRUE(colorIs(f.chooser->getColor(), r, g, b));
                }
    }
}

TEST(ColorChooser, AWheelWithoutSizeStillHoldsTheColourItWasGiven)
{
    GuiHarness gui;
    gui.load("<child><colorchooser id=\"c\"><area x=\"0\" y=\"0\" w=\"0\" h=\"0\"/></colorchooser></child>");
    auto* chooser = gui.find<ColorChooser>("c");
    chooser->setColor(kelmora::Vector3f(0.2f, 0.4f, 0.8f));
    EXPECT_TRUE(colorIs(chooser->getColor(), 0.2f, 0.4f, 0.8f));
    EXPECT_FLOAT_EQ(chooser->getFrame()->getWheel()->getPickPoint().x, -1.0f); // nothing to mark
    EXPECT_NEAR(chooser->getFrame()->getWheel()->getBrightness(), 0.5f, 1e-5f);
}
