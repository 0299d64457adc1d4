// Sliders and knobs: positions, glides, page and wheel steps, drags and notifications.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dis_displaygl.h"
#include "ts_gui.h"
#include "vlr_knob.h"
#include "vlr_slider.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;
using test::RecordingCallback;
using test::rectIs;

namespace {

// One control loaded at (100, 100) from the given element text, with a recording callback.
template <typename T>
struct Fixture {
    GuiHarness gui;
    T* control = nullptr;
    RecordingCallback callback;

    explicit Fixture(const std::string& element)
    {
        gui.fake()->setTime(10.0f);
        gui.load("<child>" + element + "</child>");
        control = gui.find<T>("c");
        if (control)
            control->addCallback(&callback);
    }

    void at(float time) { gui.fake()->setTime(time); }
};

using SliderFixture = Fixture<Slider>;
using KnobFixture = Fixture<Knob>;

const char* const kVertical = "<slider id=\"c\"><area x=\"100\" y=\"100\" w=\"10\" h=\"100\"/></slider>";

} // namespace

// A press at local y 80 lies below the handle (47 to 53), so it pages the target forward by 0.2 at
// once instead of grabbing.
TEST(Slider, APressBesideTheHandlePagesAndGlides)
{
    SliderFixture f(kVertical);
    ASSERT_NE(f.control, nullptr);
    EXPECT_TRUE(rectIs(f.control->getHandleRect(), 0, 47, 10, 53));
    f.gui.mouseDown(105, 180);
    EXPECT_FLOAT_EQ(f.control->getPercent(true), 0.7f);
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.5f); // the glide starts now
    // The page step reports code 12 on the press. Code 13 follows only when the button is
    // released.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{12}));
    f.gui.mouseUp(105, 180);
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{12, 13}));
    // At 0.15 s into the glide the shown value has covered more than half of the 0.2 step, so it
    // does not move linearly in time.
    f.at(10.15f);
    const float halfWay = f.control->getPercent(false);
    EXPECT_GT(halfWay, 0.6f);
    EXPECT_LT(halfWay, 0.7f);
    // By 0.31 s after the press the glide has landed exactly on the target.
    f.at(10.31f);
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.7f);

    // Above the handle it pages back, never below 0.
    for (int i = 0; i < 5; ++i)
        f.gui.click(105, 101);
    // Five pages of 0.2 from 0.7 would reach -0.3. The target is clamped at 0 from the fourth
    // click on.
    EXPECT_FLOAT_EQ(f.control->getPercent(true), 0.0f);
    // The right button does nothing but the release.
    f.callback.codes.clear();
    // Button 1 is the right button. The list was cleared first, so any code the press sent would
    // show here.
    f.gui.mouseDown(105, 180, 1);
    EXPECT_FLOAT_EQ(f.control->getPercent(true), 0.0f);
    EXPECT_TRUE(f.callback.codes.empty());
}

TEST(Slider, DraggingTheHandleJumpsWithThePointer)
{
    SliderFixture f(kVertical);
    f.gui.mouseMove(105, 145); // within 2 pixels of the handle's top
    EXPECT_TRUE(f.control->isHandleHovered());
    // A press on the hovered handle grabs it rather than paging.
    f.gui.mouseDown(105, 145);
    EXPECT_TRUE(f.control->isGrabbed());
    // Local y 25 of 100 gives 0.25: the grabbed position follows the pointer directly along the
    // whole length and shows without a glide.
    f.gui.mouseMove(105, 125);
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.25f);
    // Outside the slider the drag goes on, clamped.
    f.gui.mouseMove(300, 400);
    // Local y 300 is far past the end and is clamped to 1.
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 1.0f);
    f.gui.mouseMove(300, 20);
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.0f);
    f.gui.mouseUp(300, 20);
    EXPECT_FALSE(f.control->isGrabbed());
    // Four 12 codes come before the single 13 from the release.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{12, 12, 12, 12, 13}));
    // After the release, moving the pointer no longer changes the position.
    f.gui.mouseMove(105, 150);
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.0f);
}

TEST(Slider, WheelStepsClampAndReportAtOnce)
{
    struct Case {
        const char* direction;
        float start, delta, target;
    };
    // One wheel unit is 0.1. Horizontally a positive delta raises the value (0.5 with -2 gives
    // 0.3), and vertically it lowers it (0.5 with -1 gives 0.6). The sums 1.05 and -0.05 are
    // clamped to 1 and 0.
    const Case cases[] = {
        {"horisontal", 0.95f, 1, 1.0f},
        {"horisontal", 0.5f, -2, 0.3f},
        {"vertical", 0.05f, 1, 0.0f},
        {"vertical", 0.5f, -1, 0.6f},
    };
    for (const Case& c : cases) {
        // std::to_string writes the start with six decimals, such as 0.950000, and the percent
        // attribute reads that back.
        SliderFixture f(std::string("<slider id=\"c\" direction=\"") + c.direction + "\" percent=\"" +
                        std::to_string(c.start) + "\"><area x=\"100\" y=\"100\" w=\"100\" h=\"100\"/></slider>");
        f.gui.mouseMove(150, 150);
        EXPECT_EQ(f.gui.wheel(c.delta), 1) << c.direction << c.start;
        EXPECT_NEAR(f.control->getPercent(true), c.target, 1e-6f) << c.direction << c.start;
        // Unlike a press, a wheel step reports both 12 and 13 at once, with no release.
        EXPECT_EQ(f.callback.codeList(), (std::vector<int>{12, 13}));
    }
}

TEST(Slider, ValuesMapThroughTheRange)
{
    SliderFixture f("<slider id=\"c\" min=\"10\" max=\"20\" size=\"5\"><area x=\"0\" y=\"0\" w=\"10\" h=\"100\"/>"
                    "</slider>");
    EXPECT_FLOAT_EQ(f.control->getMin(), 10.0f);
    EXPECT_FLOAT_EQ(f.control->getMax(), 20.0f);
    EXPECT_FLOAT_EQ(f.control->getSize(), 5.0f);
    // (15 - 10) / (20 - 10) = 0.5. With size 5 the handle centre is 5 + 0.5 * (100 - 10) = 50, so
    // the handle spans 45 to 55.
    f.control->setValue(15.0f, true);
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.5f);
    EXPECT_FLOAT_EQ(f.control->getValue(true), 15.0f);
    EXPECT_TRUE(rectIs(f.control->getHandleRect(), 0, 45, 10, 55));
    // Not clamped when set from outside.
    f.control->setValue(30.0f, true);
    // (30 - 10) / 10 = 2.
    EXPECT_FLOAT_EQ(f.control->getPercent(true), 2.0f);

    // An empty range has no position for any value: the position stays.
    f.control->setMax(10.0f);
    // With min equal to max the target stays at 2, and the value reads back as 10 + 2 * 0 = 10.
    f.control->setValue(12.0f, true);
    EXPECT_FLOAT_EQ(f.control->getPercent(true), 2.0f);
    EXPECT_FLOAT_EQ(f.control->getValue(true), 10.0f);
    f.control->setMax(20.0f);
    // A NaN value also leaves the position at 2.
    f.control->setValue(std::nanf(""), true);
    EXPECT_FLOAT_EQ(f.control->getPercent(true), 2.0f);
}

TEST(Slider, ATrackWithoutLengthKeepsItsPosition)
{
    // At percent 0.4 on a 50-pixel track the handle centre is 3 + 0.4 * 44 = 20.6, which is screen
    // y 117.6 to 123.6. That puts y 125 within the 2-pixel hover margin.
    SliderFixture f("<slider id=\"c\" percent=\"0.4\"><area x=\"100\" y=\"100\" w=\"10\" h=\"50\"/></slider>");
    // Held while the area shrinks to nothing.
    f.gui.mouseMove(105, 125);
    f.gui.mouseDown(105, 125);
    // Local y 20 of 50 is 0.4, so this drag leaves the position where it was.
    f.gui.mouseMove(105, 120);
    ASSERT_TRUE(f.control->isGrabbed());
    // setArea takes two corners. Equal y values give a track 0 pixels long while the handle is
    // still grabbed.
    f.control->setArea(100, 100, 110, 100);
    // A drag move over a zero-length track keeps the position at 0.4 rather than dividing by the
    // length.
    f.gui.mouseMove(105, 130);
    EXPECT_TRUE(std::isfinite(f.control->getPercent(false)));
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.4f);
}

TEST(Slider, InTheEventDrivenLoopModeChangesShowAtOnce)
{
    struct Case {
        int loopMode;
        float shown;
    };
    // In the event-driven loop a page step shows its target of 0.7 at once. In the vsync loop the
    // shown value is still 0.5 when the glide begins.
    for (const Case& c : {Case{display::LOOP_EVENTS, 0.7f}, Case{display::LOOP_VSYNC, 0.5f}}) {
        GuiHarness gui;
        // The loop mode is changed on a copy of the window mode, which is written back before the
        // slider is loaded.
        display::WindowMode mode = gui.fake()->getWindowMode();
        mode.loopMode = c.loopMode;
        gui.fake()->setWindowMode(mode);
        gui.load(std::string("<child>") + kVertical + "</child>");
        Slider* slider = gui.find<Slider>("c");
        gui.mouseDown(105, 180);
        EXPECT_FLOAT_EQ(slider->getPercent(false), c.shown) << c.loopMode;
    }
}

TEST(Slider, LoadsItsAttributes)
{
    // The value horisontal, spelled as here, is what selects HORIZONTAL.
    SliderFixture f("<slider id=\"c\" direction=\"horisontal\" percent=\"0.25\"><area x=\"100\" y=\"100\" w=\"200\" "
                    "h=\"10\"/></slider>");
    EXPECT_EQ(f.control->getDirection(), Slider::HORIZONTAL);
    EXPECT_FLOAT_EQ(f.control->getPercent(false), 0.25f);
    // Along 200 pixels with size 3 the centre is 3 + 0.25 * 194 = 51.5, so the handle spans 48.5
    // to 54.5 across the full height.
    EXPECT_TRUE(rectIs(f.control->getHandleRect(), 48.5f, 0, 54.5f, 10));
    EXPECT_EQ(f.control->getCaption(), "slider");
    // Empty attributes keep the defaults.
    SliderFixture plain("<slider id=\"c\" size=\"\" min=\"\" max=\"\" percent=\"\"/>");
    // An empty attribute is not read as 0: size stays 3, the range stays 0 to 1 and percent stays
    // 0.5.
    EXPECT_FLOAT_EQ(plain.control->getSize(), 3.0f);
    EXPECT_FLOAT_EQ(plain.control->getMin(), 0.0f);
    EXPECT_FLOAT_EQ(plain.control->getMax(), 1.0f);
    EXPECT_FLOAT_EQ(plain.control->getPercent(true), 0.5f);
    EXPECT_EQ(plain.control->getDirection(), Slider::VERTICAL);
}

namespace {

// The area's centre is (120, 120).
const char* const kKnob = "<knob id=\"c\" value=\"0.5\"><area x=\"100\" y=\"100\" w=\"40\" h=\"40\"/></knob>";

} // namespace

TEST(Knob, DraggingRightOrUpTurnsItUp)
{
    KnobFixture f(kKnob);
    ASSERT_NE(f.control, nullptr);
    // A press at the centre grabs the knob and reports nothing; only the drag moves send codes.
    f.gui.mouseDown(120, 120);
    EXPECT_TRUE(f.control->isGrabbed());
    f.gui.mouseMove(140, 120);
    f.gui.mouseMove(140, 110);
    // Right 20 and then up 10 is 30 pixels of travel for +0.15, or 0.005 per pixel. The drag shows
    // at once, so evaluate with false already gives 0.65.
    EXPECT_NEAR(f.control->getValue().evaluate(10.0f, false), 0.65f, 1e-6f);
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{8, 8}));
    // Far beyond the knob the drag goes on and clamps.
    f.gui.mouseMove(500, 110);
    // 360 more pixels would add 1.8 to 0.65, but the value stops at 1.
    EXPECT_FLOAT_EQ(f.control->getValue().evaluate(10.0f, false), 1.0f);
    f.gui.mouseUp(500, 110);
    EXPECT_FALSE(f.control->isGrabbed());
    f.gui.mouseMove(0, 0);
    // Three codes, one per drag move: neither the release nor a later move adds one.
    EXPECT_EQ(f.callback.codes.size(), 3u);
}

TEST(Knob, WheelStepsGlide)
{
    KnobFixture f("<knob id=\"c\" value=\"0.65\"><area x=\"100\" y=\"100\" w=\"40\" h=\"40\"/></knob>");
    f.gui.mouseMove(120, 120);
    // Each wheel unit is 0.05. A delta of -2 sets the target (evaluate with true) to 0.55, while
    // the shown value (false) still reads 0.65.
    EXPECT_EQ(f.gui.wheel(-2), 1);
    EXPECT_NEAR(f.control->getValue().evaluate(10.0f, true), 0.55f, 1e-6f);
    EXPECT_NEAR(f.control->getValue().evaluate(10.0f, false), 0.65f, 1e-6f);
    // Half a second later the glide has reached 0.55.
    f.at(10.5f);
    EXPECT_NEAR(f.control->getValue().evaluate(10.5f, false), 0.55f, 1e-6f);
    // -20 units would take 0.55 down by 1, to -0.45, so the target is clamped to 0.
    EXPECT_EQ(f.gui.wheel(-20), 1);
    EXPECT_FLOAT_EQ(f.control->getValue().evaluate(10.5f, true), 0.0f);
    // Each wheel step on the knob reports a single 8, with no closing code.
    EXPECT_EQ(f.callback.codeList(), (std::vector<int>{8, 8}));
}

TEST(Knob, LoadsItsValueClamped)
{
    struct Case {
        const char* attribute;
        float value;
    };
    // Values outside 0 to 1 are clamped on load, and a knob with no value attribute loads as 0.
    const Case cases[] = {{" value=\"1.7\"", 1.0f}, {"", 0.0f}, {" value=\"-3\"", 0.0f}, {" value=\"0.3\"", 0.3f}};
    for (const Case& c : cases) {
        KnobFixture f(std::string("<knob id=\"c\"") + c.attribute + "/>");
        EXPECT_FLOAT_EQ(f.control->getValue().evaluate(10.0f, false), c.value) << c.attribute;
    }
    // A knob constructed directly rather than loaded starts at 0.5.
    Knob fresh;
    EXPECT_FLOAT_EQ(fresh.getValue().evaluate(0.0f, false), 0.5f);
}
