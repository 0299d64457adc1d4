// Label and image without GL: loading, the label's anchor, the image's quad and texture
// coordinates, and who gives the image's texture back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dis_texture.h"
#include "ts_gui.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"
#include "vlr_image.h"
#include "vlr_label.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector2f;
using test::GuiHarness;
using test::rectIs;

namespace {

std::string png(int width, int height)
{
    test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = 2;
    spec.samples.assign(static_cast<size_t>(width) * height * 3, 200);
    return test::makePng(spec);
}

bool holds(display::DisplayGL* display, display::Resource* resource)
{
    return display->getResources().count(resource) != 0;
}

// The display's textures loaded from the file: one given back for good leaves the display.
// (A freed texture's address says nothing: the next one may be made in its place.)
int texturesOf(display::DisplayGL* display, const std::string& file)
{
    int count = 0;
    for (display::Resource* resource : display->getResources()) {
        const auto* texture = dynamic_cast<const test::FakeTexture*>(resource);
        count += texture != nullptr && texture->file == file ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(Label, AlignmentAttributesPlaceTheAnchor)
{
    struct Case {
        const char* attributes;
        int hAlign;
        int vAlign;
        float x, y; // anchor in a 200 x 20 label at (10, 30), font 16 high
    };
    const std::vector<Case> cases = {
        {"align='right' valign='bottom'", 1, 2, 210, 42},
        {"align='middle' valign='middle'", 2, 1, 110, 40},
        {"align='center' valign='center'", 2, 1, 110, 40},
        {"", 0, 0, 10, 38}, // a loaded label without valign is top-aligned
        {"align='left' valign='top'", 0, 0, 10, 38},
        {"align='RIGHT' valign='Bottom'", 0, 0, 10, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        GuiHarness gui;
        gui.load(std::string("<child><label id='l' text='Hello' ") + c.attributes +
                 "><area x='10' y='30' w='200' h='20'/></label></child>");
        auto* label = gui.find<Label>("l");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), "Hello");
        EXPECT_EQ(label->getHAlign(), c.hAlign);
        EXPECT_EQ(label->getVAlign(), c.vAlign);
        const Vector2f anchor = label->getAnchor(label->getAbsoluteArea(), 16);
        EXPECT_FLOAT_EQ(anchor.x, c.x);
        EXPECT_FLOAT_EQ(anchor.y, c.y);
        EXPECT_FALSE(label->isMaximized());
    }

    Label made; // made in code: middle
    EXPECT_EQ(made.getVAlign(), 1);
    GuiHarness gui;
    gui.load("<child><label id='l' text='x'/></child>");
    EXPECT_TRUE(gui.find<Label>("l")->isMaximized());
}

TEST(Image, PlacementByMode)
{
    const Rectf own(30, 40, 230, 140); // 200 x 100
    const Image::Placement repeat = Image::place(own, 64, 64, Image::MODE_REPEAT);
    EXPECT_TRUE(rectIs(repeat.quad, 30, 40, 230, 140));
    EXPECT_FLOAT_EQ(repeat.uMax, 3.125f);
    EXPECT_FLOAT_EQ(repeat.vMax, 1.5625f);
    const Image::Placement zoom = Image::place(own, 64, 64, Image::MODE_ZOOM);
    EXPECT_TRUE(rectIs(zoom.quad, 30, 40, 230, 140));
    EXPECT_FLOAT_EQ(zoom.uMax, 1.0f);
    EXPECT_FLOAT_EQ(zoom.vMax, 1.0f);
    const Image::Placement natural = Image::place(own, 64, 64, Image::MODE_NATURAL);
    EXPECT_TRUE(rectIs(natural.quad, 30, 40, 94, 104));

    // An area smaller than the texture in one direction squeezes it there.
    const Image::Placement narrow = Image::place(Rectf(0, 0, 32, 200), 64, 64, Image::MODE_REPEAT);
    EXPECT_FLOAT_EQ(narrow.uMax, 1.0f);
    EXPECT_FLOAT_EQ(narrow.vMax, 3.125f);

    // Textures or areas without size stay finite: stretched once over the area.
    for (int mode : {0, 1, 2}) {
        for (const Rectf& area : {Rectf(5, 5, 5, 5), Rectf(0, 0, 100, 50)}) {
            for (float size : {0.0f, -1.0f}) {
                const Image::Placement p = Image::place(area, size, 64, mode);
                EXPECT_FLOAT_EQ(p.uMax, 1.0f);
                EXPECT_FLOAT_EQ(p.vMax, 1.0f);
                EXPECT_TRUE(rectIs(p.quad, area.x1, area.y1, area.x2, area.y2));
            }
        }
    }
}

TEST(Image, LoadingTakesTheFileAndTheMode)
{
    test::LogCapture log;
    GuiHarness gui;
    gui.write("tile.png", png(8, 4));
    gui.load("<child><image id='a' filename='tile.png' mode='repeat'/><image id='b' mode='zoom'/>"
             "<image id='c' filename='tile.png' mode='tiled'/></child>");
    auto* a = gui.find<Image>("a");
    auto* b = gui.find<Image>("b");
    auto* c = gui.find<Image>("c");
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_TRUE(a->ownsTexture());
    EXPECT_EQ(a->getMode(), Image::MODE_REPEAT);
    EXPECT_FALSE(a->getTexture()->getDeclaration().useMipmaps);
    EXPECT_EQ(b->getTexture(), nullptr);
    EXPECT_EQ(b->getMode(), Image::MODE_ZOOM);
    EXPECT_EQ(c->getMode(), Image::MODE_NATURAL);
    // Both come from the display's texture cache: one texture, two references.
    EXPECT_EQ(c->getTexture(), a->getTexture());
    EXPECT_EQ(a->getTexture()->getReferenceCount(), 2);
    b->setMode(Image::MODE_REPEAT);
    EXPECT_EQ(b->getMode(), Image::MODE_REPEAT);
    EXPECT_FALSE(log.contains("[error]"));
}

TEST(Image, ATextureTheImageLoadedIsGivenBackWhenReplaced)
{
    GuiHarness gui;
    gui.write("first.png", png(4, 4));
    gui.write("second.png", png(2, 2));
    gui.load("<child><image id='i' filename='first.png'/></child>");
    auto* image = gui.find<Image>("i");
    ASSERT_NE(image->getTexture(), nullptr);
    EXPECT_EQ(texturesOf(gui.display(), "first.png"), 1);

    // Loading another file gives the first one back.
    image->loadImage("second.png", Image::MODE_ZOOM);
    display::Texture* second = image->getTexture();
    EXPECT_EQ(texturesOf(gui.display(), "first.png"), 0);
    EXPECT_EQ(texturesOf(gui.display(), "second.png"), 1);
    EXPECT_TRUE(holds(gui.display(), second));
    EXPECT_EQ(image->getMode(), Image::MODE_ZOOM);

    // A handed-over texture: the loaded one is released once, the handed one never.
    display::Texture* handed = gui.display()->createTexture(display::Texture::TextureDeclaration());
    image->setTexture(handed, Image::MODE_ZOOM);
    EXPECT_EQ(texturesOf(gui.display(), "second.png"), 0);
    EXPECT_FALSE(image->ownsTexture());
    image->setTexture(nullptr, Image::MODE_NATURAL);
    image->setTexture(handed, Image::MODE_REPEAT);
    EXPECT_EQ(handed->getReferenceCount(), 1);
    EXPECT_EQ(image->getTexture(), handed);

    // Handing back the texture the image shows keeps it.
    image->loadImage("first.png", Image::MODE_NATURAL);
    display::Texture* again = image->getTexture();
    image->setTexture(again, Image::MODE_ZOOM);
    EXPECT_TRUE(holds(gui.display(), again));
    EXPECT_EQ(image->getTexture(), again);
    handed->release();
}
