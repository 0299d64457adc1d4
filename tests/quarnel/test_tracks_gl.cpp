// What the tracks draw, read back from a real window under Xvfb.
#include "qrn_camera.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "qrn_trigger.h"

#include "dis_display_glfw.h"
#include "track_bench.h"
#include "ts_gl_driver.h"
#include "ts_gui.h"
#include "ts_gui_gl.h"
#include "ts_log_capture.h"
#include "ts_time_factor.h"
#include "vlr_container.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

using namespace zolvane;
using kelmora::Rectf;
using kelmora::Vector4f;
using quarnel::Camera;
using quarnel::Color;
using quarnel::Spline;
using quarnel::TrackKey;
using quarnel::Trigger;
using test::colorNear;
using test::PixelReader;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

const Vector4f kDark(0, 0, 0x40 / 255.0f, 1);
const Vector4f kMaroon(0x40 / 255.0f, 0, 0, 1);
const Vector4f kRed(1, 0, 0, 1);
const Vector4f kGreen(0, 1, 0, 1);
const Vector4f kBlue(0, 0, 1, 1);
const Vector4f kYellow(1, 1, 0, 1);
const Vector4f kMagenta(1, 0, 1, 1);

std::string color(const std::string& name, const std::string& first, const std::string& second)
{
    return "<color name='" + name + "' first='" + first + "' second='" + second + "'/>";
}

// One colour per role, so that every pixel tells which rule painted it.
std::string trackStyle()
{
    const std::string common = color("back.color", "000040", "000040") + color("back.border", "808080", "808080") +
                               color("back.pushed", "400000", "400000") + color("back.highlight", "ff0000", "ff0000") +
                               color("caption.color", "00ff00", "0000ff") +
                               color("caption.highlight", "ffff00", "ff00ff") +
                               color("caption.pushed", "ff00ff", "ff00ff") + color("text.color", "ffffff", "ffffff");
    std::string style = "<velloria>";
    for (const char* type : {"trigger", "camera", "spline", "color"})
        style += std::string("<") + type + ">" + common + "</" + type + ">";
    return style + "</velloria>";
}

} // namespace

class TracksGl : public test::GuiGlTestOf<kWidth, kHeight> {
protected:
    void SetUp() override
    {
        test::GuiGlTestOf<kWidth, kHeight>::SetUp();
        gui->load("<child/>", trackStyle());
        box = new velloria::Container();
        box->setArea(10.0f, 10.0f, 390.0f, 290.0f);
        gui->gui().addControl(box);
    }

    template <typename Track>
    Track* add(Track* track, float y, float width)
    {
        return test::placeTrack(box, track, y, width);
    }

    velloria::Container* box = nullptr;
};

TEST_F(TracksGl, TriggerDrawsOneTickPerGoingOffAndFlashesWhenOneGoesOff)
{
    Trigger* trigger = add(new Trigger(), 0.0f, 300.0f);
    trigger->setName("beat");
    trigger->getActions() = {Trigger::Action{2.0f, 1.0f, 3, 0}};
    gui->mouseMove(10 + 30, 10 + 10); // hovers tick 1

    PixelReader p = frame("trigger");
    // Ticks at 10 + 10 x (2, 3, 4), inside the 1-pixel frame, in the caption gradient.
    EXPECT_TRUE(colorNear(p.at(30, 2 + 10), kGreen, 0.1f));
    EXPECT_TRUE(colorNear(p.at(40, 2 + 10), kYellow, 0.1f)); // hovered
    EXPECT_TRUE(colorNear(p.at(50, 16 + 10), kBlue, 0.15f));
    EXPECT_TRUE(colorNear(p.at(60, 16 + 10), kDark)); // past the repeat count
    EXPECT_TRUE(colorNear(p.at(35, 16 + 10), kDark));
    EXPECT_TRUE(colorNear(p.at(30, 10), Vector4f(0.5f, 0.5f, 0.5f, 1))); // frame over the tick

    trigger->update(2.5f); // goes off: the background lights up
    PixelReader flash = frame("trigger-flash");
    EXPECT_TRUE(colorNear(flash.at(35, 16 + 10), kRed));
    trigger->update(2.6f); // half faded
    PixelReader half = frame("trigger-half");
    EXPECT_TRUE(colorNear(half.at(35, 16 + 10), Vector4f(0.5f, 0, 0.125f, 1), 0.03f));
}

TEST_F(TracksGl, OnlyTheTickOfTheEditedActionIsHighlighted)
{
    Trigger* trigger = add(new Trigger(), 0.0f, 300.0f);
    // The first action is the one the mouse edits; the second has its ticks elsewhere.
    trigger->getActions() = {Trigger::Action{2.0f, 1.0f, 3, 0}, Trigger::Action{10.0f, 1.0f, 3, 0}};
    const int y = 2 + 10;
    const int first = 10 + 20; // tick 0 of each action
    const int second = 10 + 100;
    gui->mouseMove(first, y);
    PixelReader hovered = frame("trigger-hovered");
    EXPECT_TRUE(colorNear(hovered.at(first, y), kYellow, 0.1f));
    EXPECT_TRUE(colorNear(hovered.at(second, y), kGreen, 0.1f));

    gui->mouseDown(first, y);
    gui->mouseMove(first + 20, y); // the whole first action moves 2 s on
    PixelReader dragged = frame("trigger-dragged");
    EXPECT_TRUE(trigger->isDraggingTick());
    EXPECT_FLOAT_EQ(trigger->getActions()[0].start, 4.0f);
    EXPECT_TRUE(colorNear(dragged.at(first + 20, y), kMagenta, 0.1f));
    EXPECT_TRUE(colorNear(dragged.at(second, y), kGreen, 0.1f));
    EXPECT_TRUE(colorNear(dragged.at(second + 10, y), kGreen, 0.1f)); // its tick 1
    gui->mouseUp(first + 20, y);
}

TEST_F(TracksGl, TriggerWithAHugeRepeatCountDrawsOnlyTheVisibleTicks)
{
    Trigger* trigger = add(new Trigger(), 0.0f, 3000.0f);
    trigger->getActions() = {Trigger::Action{5.0f, 0.0f, std::numeric_limits<int32_t>::max(), 0}};
    const auto begin = std::chrono::steady_clock::now();
    PixelReader p = frame("trigger-huge");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 5.0 * zolvane::test::timeFactor());
    // A delay of 0 draws as the minimum 0.01 s: ticks every 0.1 pixel, a solid strip from 5 s.
    EXPECT_TRUE(colorNear(p.at(59, 15), kDark));
    EXPECT_TRUE(colorNear(p.at(61, 12), kGreen, 0.1f));
    EXPECT_TRUE(colorNear(p.at(388, 12), kGreen, 0.1f));
}

TEST_F(TracksGl, TriggerWhoseBoxHasNoNumberForItsTimeDrawsNoTickAndEnds)
{
    // A hand-edited script may give its box the time "nan": the ticks have no place, and a
    // count of every one of them is no bound.
    Trigger* trigger = add(new Trigger(), 0.0f, 300.0f);
    trigger->getActions() = {Trigger::Action{5.0f, 0.5f, std::numeric_limits<int32_t>::max(), 0}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Rectf area = trigger->getArea();
    trigger->setArea(nan, area.y1, nan, area.y2);
    const auto begin = std::chrono::steady_clock::now();
    PixelReader p = frame("trigger-nan");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 5.0 * zolvane::test::timeFactor());
    EXPECT_FALSE(colorNear(p.at(61, 12), kGreen, 0.1f));
}

TEST_F(TracksGl, CameraDrawsKeyDotsMarkingTheCurrentAndTheHoveredKey)
{
    Camera* camera = add(new Camera(), 40.0f, 200.0f);
    camera->setName("camera");
    const float values[Camera::CURVES] = {0, 0, 0, 0, 0, 0, 1};
    camera->getKeys().addKey(0.25f, values);
    camera->getKeys().addKey(0.75f, values);
    camera->update(14.5f); // the second key is current

    // Dots centred at (10 + 50, 10 + 40 + 15) and (10 + 150, 65).
    PixelReader p = frame("camera");
    EXPECT_TRUE(colorNear(p.at(60, 65), kBlue));
    EXPECT_TRUE(colorNear(p.at(160, 65), kMagenta));
    EXPECT_TRUE(colorNear(p.at(60, 60), kGreen)); // the ring
    EXPECT_TRUE(colorNear(p.at(100, 65), kDark));
    EXPECT_EQ(camera->getCurrentKey(), 1);

    gui->mouseDown(60, 65); // hover and select
    PixelReader selected = frame("camera-selected");
    EXPECT_TRUE(colorNear(selected.at(60, 65), kYellow));
    EXPECT_TRUE(colorNear(selected.at(100, 65), kMaroon));
    gui->mouseUp(60, 65);
}

TEST_F(TracksGl, ValueTrackDrawsTheEditorsCurveAcrossTheTrack)
{
    Spline* track = add(new Spline(), 100.0f, 200.0f);
    track->setName("fade");
    track->getCurve().setType(quarnel::TrackCurve::TYPE_LINEAR);
    track->getCurve().addKey(TrackKey(0.0f, -1.0f));
    track->getCurve().addKey(TrackKey(1.0f, 1.0f));
    PixelReader p = frame("spline");
    // The line from (10, 160) to (210, 110): its colour somewhere near the middle.
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy)
        found = colorNear(p.at(110, 135 + dy), kBlue, 0.2f);
    EXPECT_TRUE(found);
}

TEST_F(TracksGl, ColourTrackDrawsSwatchesOfItsColourEverySevenPixels)
{
    Color* color = add(new Color(), 150.0f, 100.0f);
    color->setName("tint");
    const float red[3] = {1, 0, 0};
    const float blue[3] = {0, 0, 1};
    color->getKeys().addKey(0.0f, red);
    color->getKeys().addKey(1.0f, blue);

    // The strip runs from 15 below the track's top (y 175) to its bottom (y 190).
    PixelReader p = frame("color");
    EXPECT_TRUE(colorNear(p.at(19, 186), Vector4f(0.93f, 0, 0.07f, 1), 0.03f));      // the swatch at 7
    EXPECT_TRUE(colorNear(p.at(23, 186), Vector4f(0, 0, 0, 1)));                     // the gap after it
    EXPECT_TRUE(colorNear(p.at(12 + 49, 186), Vector4f(0.51f, 0, 0.49f, 1), 0.03f)); // swatch at 49
    // The last, at 98: the frame at 99 leaves it one column, mostly under the key dot at 100.
    EXPECT_TRUE(colorNear(p.at(10 + 98, 176), Vector4f(0.02f, 0, 0.98f, 1), 0.03f));
    EXPECT_TRUE(colorNear(p.at(70, 172), Vector4f(0, 0, 0, 1))); // above the strip
    // The key dots sit on the strip's centre line at 0 and 100 pixels.
    EXPECT_TRUE(colorNear(p.at(10 + 3, 182), kBlue));
    EXPECT_TRUE(colorNear(p.at(10 + 98, 182), kBlue));
}

TEST_F(TracksGl, ColourTrackFarLongerThanTheWindowDrawsOnlyWhatShows)
{
    // A box of 20 million seconds scrolled to its middle.
    box->setArea(-1e8f, 10.0f, 1e8f, 290.0f);
    Color* color = add(new Color(), 0.0f, 2e8f);
    const float red[3] = {1, 0, 0};
    const float blue[3] = {0, 0, 1};
    color->getKeys().addKey(0.0f, red);
    color->getKeys().addKey(1.0f, blue);
    const auto begin = std::chrono::steady_clock::now();
    PixelReader p = frame("color-long");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 5.0 * zolvane::test::timeFactor());
    bool found = false; // the swatches leave gaps: one of a few columns is inside one
    for (int x = 200; x < 208 && !found; ++x)
        found = colorNear(p.at(x, 36), Vector4f(0.5f, 0, 0.5f, 1), 0.03f);
    EXPECT_TRUE(found);

    // A hand-edited span of 1e30 seconds: so far from the box's edge neither the swatch count
    // nor x grows by one, and the strip once went on for ever.
    box->setArea(-1e31f, 10.0f, 1e31f, 290.0f);
    color->resize(2e31f, -1.0f);
    const auto hugeBegin = std::chrono::steady_clock::now();
    PixelReader huge = frame("color-huge");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - hugeBegin).count(),
              5.0 * zolvane::test::timeFactor());
    found = false;
    for (int x = 200; x < 208 && !found; ++x)
        found = colorNear(huge.at(x, 36), Vector4f(0.5f, 0, 0.5f, 1), 0.03f);
    EXPECT_TRUE(found);
}
