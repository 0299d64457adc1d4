// Font advances and text layout through the fake display; colour parsing.
#include <gtest/gtest.h>

#include <cmath>

#include "am_archivemanager.h"
#include "dis_draw.h"
#include "dis_font.h"
#include "ts_exception.h"
#include "ts_fake_display.h"
#include "ts_image_writer.h"
#include "ts_temp_dir.h"

using namespace zolvane;
using namespace zolvane::display;
using test::exceptionMessage;

namespace {

// A 256 x 256 font image (16 x 16 pixel cells) with ink only in the red channel.
std::string makeFontPng()
{
    // The image is 8-bit RGBA (PNG colour type 6), four samples per pixel. Every sample starts at
    // zero, so each cell starts with no ink and fully transparent.
    test::PngSpec png;
    png.width = 256;
    png.height = 256;
    png.colorType = 6;
    png.samples.assign(256 * 256 * 4, 0);
    // Sets one pixel at (x, y) inside character c's 16 x 16 cell, which sits in column c % 16 and
    // row c / 16. For example, 'A' (65) is in column 1, row 4, so ink('A', 9, 5, ...) writes pixel
    // (25, 69).
    auto ink = [&](int c, int x, int y, uint8_t red) {
        const size_t px = static_cast<size_t>((c % 16) * 16 + x);
        const size_t py = static_cast<size_t>((c / 16) * 16 + y);
        uint8_t* p = &png.samples[(py * 256 + px) * 4];
        p[0] = red;
        p[1] = 7; // green and blue are not ink
        p[2] = 250;
        p[3] = 255;
    };
    // 'A' has ink in columns 2 and 9; only the rightmost, 9, sets its advance of 9 + 2 = 11 below.
    ink('A', 9, 5, 255);
    ink('A', 2, 3, 255);
    ink('B', 12, 1, 200); // exactly 200 is no ink
    // Red 201 counts as ink, and so does a pixel in the cell's bottom row, so 'C' gets 3 + 2 = 5.
    ink('C', 3, 15, 201);
    // Ink in the last column gives 'D' the widest advance, 15 + 2 = 17.
    ink('D', 15, 0, 255);
    // These give 'a' an advance of 7, 'b' 9 and 'c' 8, which the layout tests build on.
    ink('a', 5, 8, 255);
    ink('b', 7, 8, 255);
    ink('c', 6, 8, 255);
    return test::makePng(png);
}

// Load reads from the archive set on the display. Loading with the window's own 800 x 600 gives
// scale 1.
struct FontFixture : ::testing::Test {
    FontFixture()
    {
        dir.write("font.png", makeFontPng());
        archive.addArchive(dir.path());
        display.setArchive(&archive);
        WindowMode mode;
        mode.width = 800;
        mode.height = 600;
        display.setWindowMode(mode);
    }
    // Members are destroyed in reverse order, so the display goes before the archive it points to,
    // and the directory goes last.
    test::TempDir dir;
    am::ArchiveManager archive;
    test::FakeDisplay display;
};

} // namespace

TEST_F(FontFixture, AdvancesComeFromTheRightmostInkColumn)
{
    Font font(&display);
    font.load("font.png", false, 800.0f, 600.0f); // scale 1 in both directions
    EXPECT_EQ(font.getHeight(), 16);
    EXPECT_FLOAT_EQ(font.getAdvance('A'), 11.0f);
    // Red 200 is not ink, so 'B' measures like an empty cell: just the 2.
    EXPECT_FLOAT_EQ(font.getAdvance('B'), 2.0f);
    EXPECT_FLOAT_EQ(font.getAdvance('C'), 5.0f);
    EXPECT_FLOAT_EQ(font.getAdvance('D'), 17.0f);
    EXPECT_FLOAT_EQ(font.getAdvance('z'), 2.0f);
    EXPECT_FLOAT_EQ(font.getAdvance(' '), 6.8f);
    // Code 255, the last cell, has no ink and gets an empty cell's 2.
    EXPECT_FLOAT_EQ(font.getAdvance(255), 2.0f);
    // The newline is measured like a glyph with its empty cell's 2. The sum 11 + 2 + 2 = 15 is
    // multiplied by the size 2, giving 30.
    EXPECT_FLOAT_EQ(font.getTextWidth("AB\n", 2.0f), (11.0f + 2.0f + 2.0f) * 2.0f);
    // Replaces the 6.8 the font chose for the space.
    font.setSpaceWidth(4.0f);
    EXPECT_FLOAT_EQ(font.getAdvance(' '), 4.0f);

    Font half(&display);
    half.load("font.png", false, 400.0f, 300.0f);
    // Half the window's width halves every advance: 11 becomes 5.5.
    EXPECT_FLOAT_EQ(half.getAdvance('A'), 5.5f);
}

TEST_F(FontFixture, TheFontOwnsOneTextureFromTheImage)
{
    {
        Font font(&display);
        font.load("font.png", false, 800.0f, 600.0f);
        ASSERT_EQ(display.getResources().size(), 1u);
        auto* texture = static_cast<test::FakeTexture*>(font.getTexture());
        EXPECT_TRUE(texture->fromImage);
        EXPECT_TRUE(texture->getDeclaration().useMipmaps);
        font.load("font.png", false, 800.0f, 600.0f); // a reload gives the first one back
        // Still one resource: the reload does not add a second texture.
        EXPECT_EQ(display.getResources().size(), 1u);
    }
    // Destroying the font leaves the display with no resources.
    EXPECT_TRUE(display.getResources().empty());
}

TEST_F(FontFixture, CentredLinesStackDownwards)
{
    Font font(&display);
    font.load("font.png", false, 800.0f, 600.0f);
    font.setAlignment(Font::ALIGN_CENTER);
    std::vector<Font::Quad> quads;
    font.layout("ab\nc", 1.0f, 1.0f, quads);
    ASSERT_EQ(quads.size(), 3u);
    const float first = font.getAdvance('a') + font.getAdvance('b'); // 7 + 9
    // Centring starts the line at minus half its width: -16 / 2 = -8.
    EXPECT_EQ(quads[0].x0, static_cast<int>(-first / 2));
    // 'b' follows at -8 + 7 = -1.
    EXPECT_EQ(quads[1].x0, static_cast<int>(-first / 2 + font.getAdvance('a')));
    // The second line is centred on its own width: 'c' has 8, so it starts at -4.
    EXPECT_EQ(quads[2].x0, static_cast<int>(-font.getAdvance('c') / 2));
    // A quad spans the whole 16-pixel cell, not just the advance.
    EXPECT_EQ(quads[0].x1 - quads[0].x0, 16);
    EXPECT_EQ(quads[0].y0, -8);
    EXPECT_EQ(quads[0].y1, 8);
    EXPECT_EQ(quads[2].y0, -24); // one glyph height below
    EXPECT_EQ(quads[2].y1, -8);
    // u and v are the cell's corner in texture space, at 1/16 = 0.0625 per cell. 'a' (97) is in
    // column 1, row 6, so u = 0.0625 and v = 0.375.
    EXPECT_FLOAT_EQ(quads[0].u, ('a' % 16) * 0.0625f);
    EXPECT_FLOAT_EQ(quads[0].v, ('a' / 16) * 0.0625f);
}

TEST_F(FontFixture, TabsAdvanceFourSpacesAlsoWhenMeasured)
{
    Font font(&display);
    font.load("font.png", false, 800.0f, 600.0f);
    std::vector<Font::Quad> quads;
    font.layout("a\tb", 2.0f, 1.0f, quads);
    // The tab adds space but no quad, so three characters give two quads.
    ASSERT_EQ(quads.size(), 2u);
    const float space = font.getAdvance(' ');
    // At size 2, 'a' takes 7 x 2 = 14 and the tab four spaces of 6.8 x 2. So 'b' starts at 14 +
    // 54.4 = 68.4, truncated to 68.
    EXPECT_EQ(quads[1].x0, static_cast<int>(font.getAdvance('a') * 2.0f + 4.0f * space * 2.0f));
    EXPECT_EQ(quads[1].x1 - quads[1].x0, 32);

    font.setAlignment(Font::ALIGN_RIGHT);
    font.layout("\tb", 1.0f, 1.0f, quads);
    ASSERT_EQ(quads.size(), 1u);
    // Right alignment starts the pen at minus the measured width, tab included: -(27.2 + 9) =
    // -36.2.
    float pen = -(4.0f * space + font.getAdvance('b'));
    // The tab then moves the pen on by the same 27.2, leaving 'b' at -9.
    pen += 4.0f * space;
    EXPECT_EQ(quads[0].x0, static_cast<int>(pen));
    EXPECT_LT(pen, -8.5f);
}

TEST_F(FontFixture, LoadingErrors)
{
    test::FakeDisplay bare;
    Font font(&bare);
    EXPECT_EQ(exceptionMessage([&] { font.load("font.png", false, 1, 1); }),
              "Cannot load font from 'font.png', no archive added to the display!");
    Font missing(&display);
    // A file missing from the archive throws too, and the font is left without a texture.
    EXPECT_NE(exceptionMessage([&] { missing.load("nofont.png", false, 1, 1); }), "<no exception>");
    EXPECT_EQ(missing.getTexture(), nullptr);
}

TEST(DisplayDraw, ParseColor)
{
    struct Case {
        const char* text;
        float r, g, b, a;
    };
    // Each channel is two hex digits, in either case; a missing alpha means 1, and text without
    // hex digits gives opaque black. A lone trailing digit is the high one. So "f" reads as f0 =
    // 240, "00ff0" gets blue 0 from its single "0", and "0000000" gets alpha 0.
    const Case cases[] = {
        {"ff8000", 1.0f, 128 / 255.0f, 0.0f, 1.0f},
        {"", 0.0f, 0.0f, 0.0f, 1.0f},
        {"zz", 0.0f, 0.0f, 0.0f, 1.0f},
        {"FF000080", 1.0f, 0.0f, 0.0f, 128 / 255.0f},
        {"f", 240 / 255.0f, 0.0f, 0.0f, 1.0f}, // the missing second digit counts 0
        {"00ff0", 0.0f, 1.0f, 0.0f, 1.0f},
        {"0000000", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const kelmora::Vector4f color = parseColor(c.text);
        EXPECT_FLOAT_EQ(color.x, c.r) << c.text;
        EXPECT_FLOAT_EQ(color.y, c.g) << c.text;
        EXPECT_FLOAT_EQ(color.z, c.b) << c.text;
        EXPECT_FLOAT_EQ(color.w, c.a) << c.text;
    }
}
