// What the window, bar, value and viewer widgets draw, read back from a real window under Xvfb.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "dis_display_glfw.h"
#include "dis_displaygl.h"
#include "ts_gl_driver.h"
#include "ts_gui.h"
#include "ts_gui_gl.h"
#include "ts_log_capture.h"
#include "vlr_button.h"
#include "vlr_colorchooser.h"
#include "vlr_render.h"
#include "vlr_ruler.h"
#include "vlr_slider.h"
#include "vlr_stat.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector3f;
using kelmora::Vector4f;
using test::colorNear;
using test::PixelReader;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

const Vector4f kBlack(0, 0, 0, 1);
const Vector4f kWhite(1, 1, 1, 1);
const Vector4f kRed(1, 0, 0, 1);
const Vector4f kGreen(0, 1, 0, 1);
const Vector4f kBlue(0, 0, 1, 1);

// The smallest rectangle around the pixels near a colour inside a region; empty when none.
Rectf inkBox(const PixelReader& p, const Rectf& region, const Vector4f& ink)
{
    Rectf box(1e9f, 1e9f, -1e9f, -1e9f);
    for (int y = static_cast<int>(region.y1); y < static_cast<int>(region.y2); ++y) {
        for (int x = static_cast<int>(region.x1); x < static_cast<int>(region.x2); ++x) {
            if (!colorNear(p.at(x, y), ink, 0.1f))
                continue;
            box.x1 = std::min(box.x1, static_cast<float>(x));
            box.y1 = std::min(box.y1, static_cast<float>(y));
            box.x2 = std::max(box.x2, static_cast<float>(x + 1));
            box.y2 = std::max(box.y2, static_cast<float>(y + 1));
        }
    }
    return box;
}

} // namespace

class WidgetPixels : public test::GuiGlTestOf<kWidth, kHeight> {
protected:
};

TEST_F(WidgetPixels, APushedButtonShiftsItsFaceAndCaptionByTwoPixels)
{
    gui->load("<child><button id=\"t\" toggled=\"true\" caption=\"ab\"><area x=\"50\" y=\"50\" w=\"100\" h=\"40\"/>"
              "</button><frame><area x=\"300\" y=\"0\" w=\"100\" h=\"100\"/><child><button id=\"cut\">"
              "<area x=\"-40\" y=\"20\" w=\"100\" h=\"40\"/></button></child></frame></child>",
              "<velloria><button>"
              "<color name=\"back.border\" first=\"ff0000\" second=\"ff0000\"/>"
              "<color name=\"back.color\" first=\"00ff00\" second=\"00ff00\"/>"
              "<color name=\"back.pushed\" first=\"0000ff\" second=\"0000ff\"/>"
              "<color name=\"text.color\" first=\"ffffff\"/></button></velloria>");
    const Rectf face(51, 51, 149, 89);
    PixelReader up = frame("button-up");
    EXPECT_TRUE(colorNear(up.at(50, 50), kRed));
    EXPECT_TRUE(colorNear(up.at(149, 89), kRed));
    EXPECT_TRUE(colorNear(up.at(51, 51), kGreen));
    EXPECT_TRUE(colorNear(up.at(52, 60), kGreen));
    const Rectf text = inkBox(up, face, kWhite);
    ASSERT_GT(text.getWidth(), 0.0f);

    gui->click(100, 70);
    ASSERT_TRUE(gui->find<Button>("t")->isToggled());
    gui->mouseMove(500, 300); // no hover left over
    PixelReader down = frame("button-down");
    EXPECT_TRUE(colorNear(down.at(51, 51), kRed));
    EXPECT_TRUE(colorNear(down.at(52, 60), kRed));
    EXPECT_TRUE(colorNear(down.at(53, 53), kBlue));
    EXPECT_TRUE(colorNear(down.at(148, 88), kBlue));
    const Rectf shifted = inkBox(down, face, kWhite);
    EXPECT_FLOAT_EQ(shifted.x1, text.x1 + 2);
    EXPECT_FLOAT_EQ(shifted.y1, text.y1 + 2);
    EXPECT_FLOAT_EQ(shifted.getWidth(), text.getWidth());

    // Partly outside its parent: border and face frame the visible part only.
    EXPECT_TRUE(colorNear(down.at(300, 30), kRed));
    EXPECT_TRUE(colorNear(down.at(301, 30), kGreen));
    EXPECT_TRUE(colorNear(down.at(359, 30), kRed));
}

TEST_F(WidgetPixels, TheRulerDrawsTickColumnsMarkersAndThePointerLine)
{
    gui->load("<child><ruler id=\"r\"><area x=\"100\" y=\"100\" w=\"200\" h=\"100\"/></ruler></child>",
              "<velloria><ruler>"
              "<color name=\"back.color\" first=\"000000\" second=\"000000\"/>"
              "<color name=\"back.inactive\" first=\"ffffff\" second=\"ffffff\"/>"
              "<color name=\"caption.highlight\" first=\"ff0000\" second=\"ff0000\"/>"
              "<color name=\"caption.pushed\" first=\"00ff00\" second=\"00ff00\"/>"
              "<color name=\"back.highlight\" first=\"0000ff\" second=\"0000ff\"/>"
              "<color name=\"text.color\" first=\"00000000\"/><color name=\"text.highlight\" first=\"00000000\"/>"
              "</ruler></velloria>");
    Ruler* ruler = gui->find<Ruler>("r");
    // A frame below the strip would hide the markers' background; keep the inner frame black.
    ruler->getInnerFrame()->setColors(Control::PART_BACK, Control::STATE_COLOR, kBlack, kBlack);
    ruler->getInnerFrame()->setColors(Control::PART_BACK, Control::STATE_BORDER, kBlack, kBlack);
    ruler->setMarker1(50);
    ruler->setMarker2(0); // not drawn
    // Steps that are not positive are ignored, so drawing still ends.
    ruler->setScale(0);
    ruler->setDivisions(-1);
    PixelReader p = frame("ruler");
    // Minor ticks in the lower fifth of the 25-pixel strip (rows 120 to 124): 2 pixels around
    // every tenth column.
    const int minorRow = 122;
    for (int x = 10; x < 200; x += 10) {
        EXPECT_TRUE(colorNear(p.at(100 + x - 1, minorRow), kWhite)) << x;
        EXPECT_TRUE(colorNear(p.at(100 + x, minorRow), kWhite)) << x;
        EXPECT_TRUE(colorNear(p.at(100 + x + 1, minorRow), kBlack)) << x;
        EXPECT_TRUE(colorNear(p.at(100 + x + 5, minorRow), kBlack)) << x;
    }
    EXPECT_TRUE(colorNear(p.at(100, minorRow), kWhite));
    EXPECT_TRUE(colorNear(p.at(99, minorRow), kBlack)); // clipped to the ruler
    EXPECT_TRUE(colorNear(p.at(110, 119), kBlack));
    // Labelled ticks reach up two fifths (from row 115) at 0 and 100 only.
    EXPECT_TRUE(colorNear(p.at(199, 116), kWhite));
    EXPECT_TRUE(colorNear(p.at(200, 116), kWhite));
    EXPECT_TRUE(colorNear(p.at(200, 114), kBlack));
    EXPECT_TRUE(colorNear(p.at(190, 116), kBlack));
    EXPECT_TRUE(colorNear(p.at(299, 116), kBlack));
    // Marker 1 runs from the strip's bottom to the ruler's bottom; marker 2 at 0 is hidden.
    EXPECT_TRUE(colorNear(p.at(150, 125), kRed));
    EXPECT_TRUE(colorNear(p.at(150, 199), kRed));
    EXPECT_TRUE(colorNear(p.at(150, 124), kWhite) || colorNear(p.at(150, 124), kBlack));
    EXPECT_TRUE(colorNear(p.at(151, 160), kBlack));
    EXPECT_TRUE(colorNear(p.at(100, 160), kBlack));

    // Hovered: the pointer line in the back highlight colours.
    gui->mouseMove(170, 160);
    PixelReader hovered = frame("ruler-hovered");
    EXPECT_TRUE(colorNear(hovered.at(170, 160), kBlue));
    EXPECT_TRUE(colorNear(hovered.at(170, 130), kBlue));
    EXPECT_TRUE(colorNear(hovered.at(171, 160), kBlack));
}

TEST_F(WidgetPixels, TheRulerFadesLabelsNearThePointerAndPrintsItsValue)
{
    gui->load("<child><ruler id=\"r\"><area x=\"0\" y=\"0\" w=\"400\" h=\"60\"/></ruler></child>",
              "<velloria><ruler>"
              "<color name=\"back.color\" first=\"000000\" second=\"000000\"/>"
              "<color name=\"text.color\" first=\"ffffff\"/><color name=\"text.highlight\" first=\"00ff00\"/>"
              "</ruler></velloria>");
    gui->mouseMove(100, 40); // on the tick labelled 10.0
    PixelReader p = frame("ruler-labels");
    // Labels "20.0" and "30.0" are 32 pixels wide, centred on their ticks, above the strip's
    // ticks; the one under the pointer is replaced by the pointer value, in green.
    const Rectf near = inkBox(p, Rectf(60, 0, 140, 25), kWhite);
    EXPECT_LT(near.getWidth(), 0.0f); // 10.0 is invisible
    const Rectf value = inkBox(p, Rectf(60, 0, 140, 25), kGreen);
    EXPECT_GT(value.getWidth(), 20.0f);
    const Rectf far = inkBox(p, Rectf(260, 0, 340, 25), kWhite);
    EXPECT_GT(far.getWidth(), 20.0f);
    EXPECT_NEAR((far.x1 + far.x2) / 2.0f, 300.0f, 2.0f);
}

TEST_F(WidgetPixels, HugeValuesPrintAtMostNineCharacters)
{
    gui->load("<child><ruler id=\"r\"><area x=\"0\" y=\"0\" w=\"600\" h=\"60\"/></ruler>"
              "<stat id=\"s\"><area x=\"0\" y=\"200\" w=\"600\" h=\"100\"/></stat></child>",
              "<velloria><ruler><color name=\"back.color\" first=\"000000\" second=\"000000\"/>"
              "<color name=\"text.color\" first=\"00000000\"/><color name=\"text.highlight\" first=\"00ff00\"/>"
              "</ruler><stat><color name=\"back.color\" first=\"000000\" second=\"000000\"/>"
              "<color name=\"text.color\" first=\"ffffff\"/></stat></velloria>");
    gui->find<Ruler>("r")->setScale(1e35f);
    Stat* stat = gui->find<Stat>("s");
    stat->setPeriod(0.0f);
    stat->addSample(3e38f);
    stat->addSample(3e38f);
    for (int i = 0; i < 100; ++i)
        gui->gui().onDraw();
    gui->mouseMove(300, 30);
    gui->mouseMove(300, 201);
    PixelReader p = frame("huge-values");
    // 9 glyphs of 8 pixels at most, where the full numbers would run to 40 characters.
    const Rectf value = inkBox(p, Rectf(0, 0, 600, 25), Vector4f(0, 1, 0, 1));
    EXPECT_GT(value.getWidth(), 0.0f);
    EXPECT_LE(value.getWidth(), 9 * 8.0f);
    const Rectf label = inkBox(p, Rectf(0, 200, 600, 300), kWhite);
    EXPECT_GT(label.getWidth(), 0.0f);
    EXPECT_LE(label.getWidth(), 9 * 8.0f);
}

TEST_F(WidgetPixels, TheColourWheelPicksAlongItsSectors)
{
    gui->load("<child><colorchooser id=\"c\"><area x=\"0\" y=\"0\" w=\"616\" h=\"200\"/></colorchooser></child>");
    auto* chooser = gui->find<ColorChooser>("c");
    ColorChooserWheel* wheel = chooser->getFrame()->getWheel();
    test::RecordingCallback callback;
    chooser->addCallback(&callback);

    // Before the first pick nothing is marked and the colour lies close to red.
    PixelReader before = frame("chooser-unpicked");
    EXPECT_NEAR(chooser->getColor().x, 1.0f, 0.02f);
    EXPECT_NEAR(chooser->getColor().y, 0.0f, 0.02f);
    // Sector 2 (blue to cyan) at its middle, top row; the bottom runs to black.
    EXPECT_TRUE(colorNear(before.at(250, 0), Vector4f(0, 0.5f, 1, 1), 0.03f));
    EXPECT_TRUE(colorNear(before.at(250, 199), kBlack, 0.03f));
    EXPECT_TRUE(colorNear(before.at(50, 0), Vector4f(1, 0, 0.5f, 1), 0.03f));

    gui->mouseDown(150, 0);
    gui->mouseUp(150, 0);
    frame("chooser-top");
    Vector3f c = chooser->getColor();
    EXPECT_NEAR(c.x, 0.5f, 1e-5f);
    EXPECT_NEAR(c.y, 0.0f, 1e-5f);
    EXPECT_NEAR(c.z, 1.0f, 1e-5f);
    ASSERT_EQ(callback.codes.size(), 1u);
    EXPECT_EQ(callback.codes[0].second, NOTIFY_COLOR_CHANGED);

    gui->mouseDown(150, 100);
    PixelReader middle = frame("chooser-middle");
    c = chooser->getColor();
    EXPECT_NEAR(c.x, 0.25f, 1e-5f);
    EXPECT_NEAR(c.z, 0.5f, 1e-5f);
    // The disc at the pick shows the picked colour inside a black ring, on white cross lines.
    EXPECT_TRUE(colorNear(middle.at(154, 104), Vector4f(0.25f, 0, 0.5f, 1), 0.03f));
    EXPECT_TRUE(colorNear(middle.at(150 + 9, 100), kBlack, 0.03f) || colorNear(middle.at(150 + 9, 101), kBlack, 0.03f));
    EXPECT_TRUE(colorNear(middle.at(400, 100), kWhite, 0.03f));
    EXPECT_TRUE(colorNear(middle.at(150, 30), kWhite, 0.03f) || colorNear(middle.at(149, 30), kWhite, 0.03f));
    gui->mouseUp(150, 100);

    // The slider at its top value 0 (white bottom): the lower part of the strip lightens.
    Slider* slider = chooser->getFrame()->getSlider();
    slider->setValue(0.0f, true);
    chooser->onCallback(slider, NOTIFY_SLIDER_RELEASED);
    EXPECT_FLOAT_EQ(wheel->getBrightness(), 1.0f);
    PixelReader white = frame("chooser-white");
    EXPECT_TRUE(colorNear(white.at(250, 199), kWhite, 0.03f));
    c = chooser->getColor();
    EXPECT_NEAR(c.x, 0.75f, 1e-5f);
    EXPECT_NEAR(c.y, 0.5f, 1e-5f);
    EXPECT_NEAR(c.z, 1.0f, 1e-5f);
}

TEST_F(WidgetPixels, AChooserWithoutSizeDrawsNothingAndStaysFinite)
{
    gui->load("<child><colorchooser id=\"c\"><area x=\"10\" y=\"10\" w=\"0\" h=\"0\"/></colorchooser>"
              "<colorchooser id=\"thin\"><area x=\"10\" y=\"50\" w=\"20\" h=\"30\"/></colorchooser></child>");
    auto* chooser = gui->find<ColorChooser>("c");
    frame("chooser-empty");
    // Nothing was picked: the colour of the top left corner.
    const Vector3f c = chooser->getColor();
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 0.0f);
    EXPECT_FLOAT_EQ(c.z, 0.0f);
    // A chooser narrower than its slider leaves the wheel nothing.
    gui->mouseDown(12, 60);
    frame("chooser-thin");
    const Vector3f t = gui->find<ColorChooser>("thin")->getColor();
    EXPECT_TRUE(t.x >= 0.0f && t.x <= 1.0f && t.y >= 0.0f && t.y <= 1.0f && t.z >= 0.0f && t.z <= 1.0f);
}

TEST_F(WidgetPixels, TheGraphDrawsItsHistoryAndClampsItsLabel)
{
    gui->load("<child><stat id=\"s\"><area x=\"100\" y=\"100\" w=\"300\" h=\"100\"/></stat></child>",
              "<velloria><stat>"
              "<color name=\"back.color\" first=\"000000\" second=\"000000\"/>"
              "<color name=\"back.highlight\" first=\"ff0000\" second=\"ff0000\"/>"
              "<color name=\"text.color\" first=\"ffffff\"/></stat></velloria>");
    Stat* stat = gui->find<Stat>("s");
    // Without samples only the background shows.
    PixelReader empty = frame("stat-empty");
    EXPECT_TRUE(colorNear(empty.at(399, 198), kBlack));
    EXPECT_FLOAT_EQ(stat->getScale(), 0.0f);

    // A period of 0 closes one period per sample.
    stat->setPeriod(0.0f);
    for (int i = 0; i < 50; ++i)
        stat->addSample(10.0f);
    for (int i = 0; i < 200; ++i) {
        gui->gui().onDraw();
    }
    EXPECT_NEAR(stat->getScale(), 10.0f, 0.01f);
    PixelReader p = frame("stat");
    // Entries equal to the scale lie 6 pixels below the top; older zero entries below the bottom.
    EXPECT_TRUE(colorNear(p.at(390, 106), kRed) || colorNear(p.at(390, 105), kRed));
    EXPECT_TRUE(colorNear(p.at(390, 150), kBlack));
    EXPECT_TRUE(colorNear(p.at(300, 150), kBlack));

    // At the top edge the pointer shows the scale; the label is kept inside the graph.
    gui->mouseMove(101, 100);
    EXPECT_NEAR(stat->getPointerValue(), 10.0f, 0.01f);
    PixelReader label = frame("stat-label");
    const float halfText = 5 * 8 / 2.0f; // "10.00"
    EXPECT_FLOAT_EQ(stat->getLabelPosition().x, 100 + halfText);
    const Rectf ink = inkBox(label, Rectf(100, 100, 400, 200), kWhite);
    EXPECT_GE(ink.x1, 100.0f);
    gui->mouseMove(399, 100);
    frame("stat-label-right");
    EXPECT_FLOAT_EQ(stat->getLabelPosition().x, 400 - halfText);
    gui->mouseMove(399, 199);
    gui->mouseMove(500, 300);
    EXPECT_LT(stat->getPointerValue(), 0.0f);
}

TEST_F(WidgetPixels, EveryWidgetDrawsInAWindow)
{
    gui->load(
        "<child><window id=\"w\" caption=\"Widgets\"><area x=\"20\" y=\"20\" w=\"600\" h=\"320\"/><child>"
        "<tabview id=\"tabs\"><child>"
        "<tabframe id=\"page1\" caption=\"one\"><child>"
        "<button caption=\"Go\"><area x=\"10\" y=\"10\" w=\"60\" h=\"24\"/></button>"
        "<slider id=\"slider\" direction=\"horisontal\"><area x=\"10\" y=\"50\" w=\"150\" h=\"12\"/></slider>"
        "<knob id=\"knob\" value=\"0.3\"><area x=\"180\" y=\"10\" w=\"60\" h=\"60\"/></knob>"
        "<stat><area x=\"260\" y=\"10\" w=\"150\" h=\"60\"/></stat>"
        "<ruler><area x=\"10\" y=\"90\" w=\"400\" h=\"60\"/></ruler>"
        "<colorchooser><area x=\"420\" y=\"10\" w=\"150\" h=\"100\"/></colorchooser>"
        "</child></tabframe>"
        "<tabframe id=\"page2\" caption=\"two\"><child><scrollbars id=\"bars\"><child>"
        "<frame><area x=\"0\" y=\"0\" w=\"900\" h=\"900\"/></frame></child></scrollbars></child></tabframe>"
        "</child></tabview></child></window></child>",
        "<velloria><knob><color name=\"back.highlight\" first=\"ff0000\" second=\"00ff00\"/></knob>"
        "<tabcaption><color name=\"text.pushed\" first=\"000000\"/><color name=\"text.inactive\" first=\"cccccc\"/>"
        "<color name=\"back.inactive\" first=\"444444\" second=\"222222\"/></tabcaption></velloria>");
    PixelReader first = frame("widgets-page1");
    // The knob's dial is white and its pointer red; the slider's handle grey on its track.
    EXPECT_TRUE(colorNear(first.at(20 + 180 + 30, 20 + 22 + 20 + 30 + 20), kWhite, 0.05f));
    EXPECT_TRUE(colorNear(first.at(20 + 10 + 75, 20 + 22 + 20 + 50 + 6), Vector4f(0.7f, 0.7f, 0.7f, 1), 0.03f));

    // The second tab lies right of "one" (24 + 10 pixels).
    gui->mouseMove(20 + 40, 20 + 22 + 10);
    gui->mouseDown(20 + 40, 20 + 22 + 10);
    gui->mouseUp(20 + 40, 20 + 22 + 10);
    ASSERT_TRUE(gui->find<Control>("page2")->isVisible());
    PixelReader second = frame("widgets-page2");
    // The scrollbars' vertical handle at the top right of the page, in the caption colour.
    EXPECT_TRUE(colorNear(second.at(20 + 600 - 6, 20 + 22 + 20 + 10), kWhite, 0.05f));
    EXPECT_FALSE(colorNear(second.at(20 + 600 - 6, 20 + 22 + 20 + 100), kWhite, 0.3f));
}
