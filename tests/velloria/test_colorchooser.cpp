// The colour chooser: its parts, picking on the wheel, the grey-level slider, notifications.
#include <gtest/gtest.h>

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
using test::rectIs;
using test::RecordingCallback;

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
