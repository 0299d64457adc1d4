// What the menu bar, the option marks, the image, the text input's caret and the tree view
// draw, read back from a real window under Xvfb.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

#include "dis_keys.h"
#include "ts_gui_gl.h"
#include "ts_image_writer.h"
#include "vlr_image.h"
#include "vlr_menubar.h"
#include "vlr_radiobutton.h"
#include "vlr_textinput.h"
#include "vlr_treeview.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Vector4f;
using test::colorNear;
using test::PixelReader;

namespace {

const Vector4f kBlack(0, 0, 0, 1);
const Vector4f kWhite(1, 1, 1, 1);
const Vector4f kRed(1, 0, 0, 1);
const Vector4f kGreen(0, 1, 0, 1);
const Vector4f kBlue(0, 0, 1, 1);

// Red, green, blue and white 8 x 8 quadrants (top-left, top-right, bottom-left, bottom-right).
std::string quadrantPng()
{
    test::PngSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.colorType = 2;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool right = x >= 8;
            const bool bottom = y >= 8;
            const uint8_t r = (!right || bottom) && !(bottom && !right) ? 255 : 0;
            const uint8_t g = right ? 255 : 0;
            const uint8_t b = bottom ? 255 : 0;
            spec.samples.push_back(right && !bottom ? 0 : r);
            spec.samples.push_back(g);
            spec.samples.push_back(b);
        }
    }
    return test::makePng(spec);
}

} // namespace

using WidgetsGl = test::GuiGlTest;

TEST_F(WidgetsGl, RadioMarksAreRoundAndCheckBoxMarksSquare)
{
    // Rows 16 high: row i's mark box is (23, 23 + 16 i) to (33, 33 + 16 i) at x 20.
    gui->load("<child><radiobutton id='r'><area x='20' y='20' w='100' h='48'/>"
              "<option name='a'/><option name='b' checked='true'/><option name='c'/></radiobutton>"
              "<checkbox id='c'><area x='220' y='20' w='100' h='48'/>"
              "<option name='a' checked='true'/><option name='b'/></checkbox></child>",
              "<velloria>"
              "<radiobutton><color name='back.border' first='0000ff' second='0000ff'/><color name='back.color' "
              "first='ffffff' second='ffffff'/>"
              "<color name='back.highlight' first='00ff00' second='00ff00'/><color name='back.pushed' first='ff0000' "
              "second='ff0000'/>"
              "<color name='text.color' first='00000000' second='00000000'/><color name='text.highlight' "
              "first='00000000' second='00000000'/>"
              "</radiobutton>"
              "<checkbox><color name='back.border' first='0000ff' second='0000ff'/><color name='back.color' "
              "first='ffffff' second='ffffff'/>"
              "<color name='back.highlight' first='00ff00' second='00ff00'/><color name='back.pushed' first='ff0000' "
              "second='ff0000'/>"
              "<color name='text.color' first='00000000' second='00000000'/><color name='text.highlight' "
              "first='00000000' second='00000000'/>"
              "</checkbox></velloria>");
    gui->mouseMove(60, 60); // over row 2 of the radio buttons
    PixelReader p = frame("radio-marks");

    // Round: the selected row's centre is marked, the others are plain; the box's corner is
    // outside the circle; the border ring shows between.
    EXPECT_TRUE(colorNear(p.at(28, 44), kRed));
    EXPECT_TRUE(colorNear(p.at(28, 28), kWhite));
    EXPECT_TRUE(colorNear(p.at(28, 60), kGreen)); // hovered
    EXPECT_TRUE(colorNear(p.at(23, 23), kBlack));
    EXPECT_TRUE(colorNear(p.at(32, 23), kBlack));
    EXPECT_TRUE(colorNear(p.at(28, 23), kBlue));
    EXPECT_TRUE(colorNear(p.at(25, 44), kWhite)); // inside the face, outside the 4-pixel mark

    // Square: corners filled, the checked row marked 4 x 4 in the middle.
    EXPECT_TRUE(colorNear(p.at(223, 23), kBlue));
    EXPECT_TRUE(colorNear(p.at(224, 24), kWhite));
    EXPECT_TRUE(colorNear(p.at(226, 26), kRed));
    EXPECT_TRUE(colorNear(p.at(229, 29), kRed));
    EXPECT_TRUE(colorNear(p.at(230, 30), kWhite));
    EXPECT_TRUE(colorNear(p.at(228, 44), kWhite));
    EXPECT_TRUE(colorNear(p.at(222, 22), kBlack));
    EXPECT_TRUE(colorNear(p.at(228, 60), kBlack)); // no third row
}

TEST_F(WidgetsGl, ImagesTileStretchOrKeepTheirSize)
{
    gui->write("quads.png", quadrantPng());
    // 40 x 24 areas: repeat tiles the 16 x 16 texture from the top-left corner.
    gui->load("<child><image filename='quads.png' mode='repeat'><area x='100' y='100' w='40' h='24'/></image>"
              "<image filename='quads.png'><area x='200' y='100' w='40' h='24'/></image>"
              "<image filename='quads.png' mode='zoom'><area x='300' y='100' w='40' h='24'/></image>"
              "<image><area x='100' y='200' w='40' h='24'/></image></child>");
    PixelReader p = frame("image-modes");

    // Repeat: tile corners at x 100, 116, 132 and y 100, 116.
    EXPECT_TRUE(colorNear(p.at(104, 104), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(112, 104), kGreen, 0.1f));
    EXPECT_TRUE(colorNear(p.at(120, 104), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(136, 104), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(104, 112), kBlue, 0.1f));
    EXPECT_TRUE(colorNear(p.at(128, 112), kWhite, 0.1f));
    EXPECT_TRUE(colorNear(p.at(104, 120), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(141, 104), kBlack));

    // Natural size: a 16 x 16 quad at the corner, nothing beyond it.
    EXPECT_TRUE(colorNear(p.at(204, 104), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(212, 112), kWhite, 0.1f));
    EXPECT_TRUE(colorNear(p.at(220, 104), kBlack));
    EXPECT_TRUE(colorNear(p.at(204, 120), kBlack));

    // Zoom: quadrants 20 x 12.
    EXPECT_TRUE(colorNear(p.at(305, 103), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(335, 103), kGreen, 0.1f));
    EXPECT_TRUE(colorNear(p.at(305, 120), kBlue, 0.1f));
    EXPECT_TRUE(colorNear(p.at(335, 120), kWhite, 0.1f));

    // Without a texture nothing is drawn.
    EXPECT_TRUE(colorNear(p.at(110, 210), kBlack));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(WidgetsGl, TheCaretStaysVisibleAsTheTextGrows)
{
    gui->load("<child><frame><area w='400' h='300'/><child>"
              "<textinput id='t'><area x='20' y='20' w='100' h='20'/></textinput>"
              "<textinput id='o'><area x='20' y='60' w='100' h='20'/></textinput></child></frame></child>",
              "<velloria><textinput><color name='back.border' first='0000ff' second='0000ff'/><color name='back.color' "
              "first='ffffff' second='ffffff'/>"
              "<color name='text.color' first='00000000' second='ff0000'/></textinput></velloria>");
    auto* field = gui->find<TextInput>("t");
    gui->click(30, 30);
    PixelReader empty = frame("textinput-empty");
    // The bar: 2 pixels wide at A.x1 + margin + 1, from A.y1 + 2 to A.y2 - 2.
    EXPECT_TRUE(colorNear(empty.at(24, 25), kRed));
    EXPECT_TRUE(colorNear(empty.at(25, 37), kRed));
    EXPECT_TRUE(colorNear(empty.at(26, 25), kWhite));
    EXPECT_TRUE(colorNear(empty.at(24, 21), kWhite));
    EXPECT_TRUE(colorNear(empty.at(20, 25), kBlue)); // the border
    // The other field is not focused: no caret.
    EXPECT_TRUE(colorNear(empty.at(24, 70), kWhite));

    for (int i = 0; i < 30; ++i)
        gui->charDown('m');
    PixelReader grown = frame("textinput-scrolled");
    // Caret at 3 + 240 pixels of text; the field is 100 wide, so it scrolls by 148.
    EXPECT_FLOAT_EQ(field->getScroll(), 148.0f);
    EXPECT_TRUE(colorNear(grown.at(20 + 96, 30), kRed));
    EXPECT_TRUE(colorNear(grown.at(20 + 94, 30), kWhite));

    // Overwrite at the end of the text: a 6-pixel block.
    gui->keyDown(display::KEY_INSERT);
    PixelReader block = frame("textinput-block");
    EXPECT_TRUE(colorNear(block.at(20 + 96, 30), kRed));
    EXPECT_TRUE(colorNear(block.at(20 + 99, 30), kRed)); // the field clips the rest
    // Home scrolls back to the start.
    gui->keyDown(display::KEY_HOME);
    frame("textinput-home");
    EXPECT_FLOAT_EQ(field->getScroll(), 3.0f);
}

TEST_F(WidgetsGl, TreeRowsAlternateAndTheSelectionStandsOut)
{
    gui->load("<child><frame><area w='200' h='300'/><child><treeview id='t'>"
              "<item text='a'/><item text='b'/><item text='c'/></treeview></child></frame></child>",
              "<velloria><treeview><color name='back.color' first='ff0000' second='00ff00'/>"
              "<color name='back.pushed' first='0000ff' second='0000ff'/><color name='text.color' first='00000000' "
              "second='00000000'/>"
              "<color name='text.pushed' first='00000000' second='00000000'/></treeview></velloria>");
    gui->click(100, 30); // the second row: y 19..35
    PixelReader p = frame("treeview");
    EXPECT_TRUE(colorNear(p.at(100, 2), kWhite)); // the frame, 3 pixels above the rows
    EXPECT_TRUE(colorNear(p.at(100, 10), kGreen));
    EXPECT_TRUE(colorNear(p.at(100, 27), kBlue));
    EXPECT_TRUE(colorNear(p.at(100, 43), kGreen));
    EXPECT_TRUE(colorNear(p.at(100, 60), kWhite));
}

TEST_F(WidgetsGl, TheMenuBarHighlightsTheHoveredTitleAndPushesTheOpenOne)
{
    gui->load("<child><menu id='m'><area w='400' h='100'/><item caption='File'><item caption='Open'/></item>"
              "<item caption='Edit'/></menu></child>",
              "<velloria><menubar><color name='back.color' first='ffffff' second='ffffff'/>"
              "<color name='back.highlight' first='00ff00' second='00ff00'/><color name='back.pushed' first='ff0000' "
              "second='ff0000'/>"
              "<color name='back.border' first='0000ff' second='0000ff'/>"
              "<color name='text.color' first='00000000' second='00000000'/><color name='text.highlight' "
              "first='00000000' second='00000000'/>"
              "<color name='text.pushed' first='00000000' second='00000000'/></menubar></velloria>");
    gui->mouseMove(56, 10); // over Edit: x 52..84, its box 50..86
    PixelReader hovered = frame("menubar-hover");
    EXPECT_TRUE(colorNear(hovered.at(51, 10), kGreen));
    EXPECT_TRUE(colorNear(hovered.at(85, 10), kGreen));
    EXPECT_TRUE(colorNear(hovered.at(49, 10), kWhite));
    EXPECT_TRUE(colorNear(hovered.at(20, 10), kWhite));

    gui->click(10, 10); // File opens
    PixelReader open = frame("menubar-open");
    EXPECT_TRUE(colorNear(open.at(4, 10), kRed));
    EXPECT_TRUE(colorNear(open.at(38, 10), kRed));
    EXPECT_TRUE(colorNear(open.at(60, 10), kWhite));
    // The menu shows below the bar.
    EXPECT_FALSE(colorNear(open.at(10, 30), open.at(10, 60)));
}
