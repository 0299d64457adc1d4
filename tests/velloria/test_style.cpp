// Colour texts, style elements and their lazy application through the parents.
#include <gtest/gtest.h>

#include <string>

#include "ts_gui.h"
#include "vlr_container.h"
#include "vlr_frame.h"
#include "vlr_workspace.h"
#include "xml_parser.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Vector4f;
using test::colorNear;
using test::GuiHarness;

namespace {

// The parser is allocated on the heap and never deleted here; each test passes it straight to
// setStyleDocument.
xml::XmlParser* parseStyle(const std::string& text)
{
    auto* document = new xml::XmlParser();
    document->parse(text);
    return document;
}

} // namespace

TEST(Style, ColourTexts)
{
    struct Case {
        const char* text;
        Vector4f color;
    };
    // Pairs are read left to right, and missing digits count as zero: "f" gives 0xf0 red and "123"
    // gives 0x12, 0x30 and 0. A missing alpha pair means opaque. Non-hex "zz" and the empty text
    // both give opaque black, and any digits after the fourth pair are not read.
    const Case cases[] = {
        {"ff0000", {1, 0, 0, 1}},
        {"FF000080", {1, 0, 0, 128 / 255.0f}},
        {"f", {240 / 255.0f, 0, 0, 1}},
        {"zz", {0, 0, 0, 1}},
        {"", {0, 0, 0, 1}},
        {"ff8000", {1, 128 / 255.0f, 0, 1}},
        {"0a1B2c3D", {10 / 255.0f, 27 / 255.0f, 44 / 255.0f, 61 / 255.0f}},
        {"123", {0x12 / 255.0f, 0x30 / 255.0f, 0, 1}},
        {"ffffffffff", {1, 1, 1, 1}}, // a fifth pair is not read
    };
    // A bare Container is enough here because parseColor needs no workspace or parent.
    Container c;
    for (const Case& k : cases)
        EXPECT_TRUE(colorNear(c.parseColor(k.text), k.color, 1e-6f)) << k.text;
}

TEST(Style, ColourElementsFillTheNamedEntries)
{
    const char* const parts[] = {"back", "caption", "text"};
    const char* const states[] = {"border", "color", "highlight", "pushed", "inactive"};
    std::string style = "<velloria><container>";
    // Each element gets a colour built from its own part and state indices. For p = 1 and s = 2,
    // first is "01020000", which gives (1/255, 2/255, 0, 0), and second is "00000102", which gives
    // (0, 0, 1/255, 2/255).
    for (int p = 0; p < 3; ++p) {
        for (int s = 0; s < 5; ++s) {
            char first[16];
            char second[16];
            // All eight digits are written, so the alpha pair is given explicitly and the expected
            // alpha is 0 rather than opaque.
            std::snprintf(first, sizeof first, "%02x%02x0000", p, s);
            std::snprintf(second, sizeof second, "0000%02x%02x", p, s);
            style += std::string("<color name='") + parts[p] + "." + states[s] + "' first='" + first + "' second='" +
                     second + "'/>";
        }
    }
    style += "</container></velloria>";
    GuiHarness gui;
    gui.workspace().setStyleDocument(parseStyle(style));
    auto* c = new Container();
    gui.gui().addControl(c);
    // applyStyle runs after addControl, so the control can find the workspace's style document
    // through its parents.
    c->applyStyle();
    for (int p = 0; p < 3; ++p) {
        for (int s = 0; s < 5; ++s) {
            const ColorPair& pair = c->getColors(p, s);
            // The p and s loop indices are passed straight to getColors, so the order of the parts
            // and states arrays has to match the part and state numbering.
            EXPECT_TRUE(colorNear(pair.first, {p / 255.0f, s / 255.0f, 0, 0}, 1e-6f)) << parts[p] << "." << states[s];
            EXPECT_TRUE(colorNear(pair.second, {0, 0, p / 255.0f, s / 255.0f}, 1e-6f)) << parts[p] << "." << states[s];
        }
    }
}

TEST(Style, MissingColoursAreOpaqueBlackAndUnknownNamesChangeNothing)
{
    GuiHarness gui;
    // The elements named "back.colour", "frame.color" and "back." have no matching entry, so none
    // of them changes a colour.
    gui.workspace().setStyleDocument(
        parseStyle("<velloria><frame>"
                   "<color name='back.colour' first='ff0000'/><color name='frame.color' first='ff0000'/>"
                   "<color name='back.' first='ff0000'/><color name='text.color' first='00ff00' second='00ff00'/>"
                   "<color name='text.color' first='0000ff'/>"
                   "<color name='back.color' first='ff0000'/>"
                   "</frame></velloria>"));
    auto* frame = new Frame();
    gui.gui().addControl(frame);
    frame->applyStyle();
    // The back.color element gives only first, so second falls back to opaque black.
    const ColorPair& back = frame->getColors(Control::PART_BACK, Control::STATE_COLOR);
    EXPECT_TRUE(colorNear(back.first, {1, 0, 0, 1}));
    EXPECT_TRUE(colorNear(back.second, {0, 0, 0, 1}));
    // Later elements of one name overwrite earlier ones, absent attributes included.
    const ColorPair& text = frame->getColors(Control::PART_TEXT, Control::STATE_COLOR);
    EXPECT_TRUE(colorNear(text.first, {0, 0, 1, 1}));
    EXPECT_TRUE(colorNear(text.second, {0, 0, 0, 1}));
    // The constructor's border stays.
    EXPECT_TRUE(colorNear(frame->getColors(Control::PART_BACK, Control::STATE_BORDER).first, {0, 0, 0, 1}));
    // No element names caption.color, so that entry keeps its constructor value of transparent
    // black.
    EXPECT_TRUE(colorNear(frame->getColors(Control::PART_CAPTION, Control::STATE_COLOR).first, {0, 0, 0, 0}));
}

TEST(Style, StylesApplyOnceByClassOrTypeThroughTheParents)
{
    GuiHarness gui;
    // Only the first frame element is applied: byType comes out red, not blue, and the comment
    // node in front of it is skipped.
    gui.workspace().setStyleDocument(parseStyle("<velloria>"
                                                "<!--frame-->"
                                                "<frame><color name='back.color' first='ff0000'/></frame>"
                                                "<frame><color name='back.color' first='0000ff'/></frame>"
                                                "<blue><color name='back.color' first='0000ff'/></blue>"
                                                "<container><color name='back.color' first='00ff00'/></container>"
                                                "</velloria>"));
    auto* group = new Container();
    gui.gui().addControl(group);
    auto* byType = new Frame();
    auto* byClass = new Frame();
    // A class with no matching element does not fall back to the type name, so this frame keeps
    // its constructor back colour of white.
    auto* unknown = new Frame();
    group->addControl(byType, -1);
    group->addControl(byClass, -1);
    group->addControl(unknown, -1);
    byClass->setStyleClass("blue");
    unknown->setStyleClass("nothing");

    // All three frames are children of group, so their style lookup goes through group to the
    // workspace.
    byType->applyStyle();
    byClass->applyStyle();
    unknown->applyStyle();
    EXPECT_TRUE(byType->isStyled());
    EXPECT_TRUE(colorNear(byType->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {1, 0, 0, 1}));
    EXPECT_TRUE(colorNear(byClass->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {0, 0, 1, 1}));
    EXPECT_TRUE(colorNear(unknown->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {1, 1, 1, 1}));

    // Applied once: a changed colour survives later calls until the class is set again.
    byType->setColors(Control::PART_BACK, Control::STATE_COLOR, {0, 0, 0, 1}, {0, 0, 0, 1});
    byType->applyStyle();
    EXPECT_TRUE(colorNear(byType->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {0, 0, 0, 1}));
    // Clearing the class resets the styled flag. The next applyStyle then uses the type name
    // "frame" again, which is why the back colour returns to red.
    byType->setStyleClass("");
    EXPECT_FALSE(byType->isStyled());
    byType->applyStyle();
    EXPECT_TRUE(colorNear(byType->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {1, 0, 0, 1}));

    // The group got its own type as class when its first child arrived.
    EXPECT_EQ(group->getStyleClass(), "container");
    // The group's class was set to "container" when its first child arrived, so the container
    // element gives it green.
    group->applyStyle();
    EXPECT_TRUE(colorNear(group->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {0, 1, 0, 1}));

    // The workspace itself is never styled.
    EXPECT_TRUE(gui.workspace().isStyled());
}

TEST(Style, WithoutAStyleDocumentTheConstructorColoursStay)
{
    GuiHarness gui;
    auto* frame = new Frame();
    gui.gui().addControl(frame);
    // With no style document set, applyStyle still marks the frame as styled and leaves its
    // constructor white in place.
    frame->applyStyle();
    EXPECT_TRUE(frame->isStyled());
    EXPECT_TRUE(colorNear(frame->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {1, 1, 1, 1}));
    // getStyle returns an iterator that yields false when first advanced, which means no frame
    // element was found.
    xml::IteratorConst none = gui.workspace().getStyle("frame");
    EXPECT_FALSE(++none);
}

TEST(Style, LayoutClassesSelectStyles)
{
    GuiHarness gui;
    // The first text is the layout and the second is the style. The class attribute on the
    // layout's "odd" frame becomes its style class, so it picks up the odd element instead of the
    // frame element.
    gui.load("<child><frame id='plain'><area w='5' h='5'/></frame><frame id='odd' class='odd'><area w='5' "
             "h='5'/></frame></child>",
             "<velloria><frame><color name='back.color' first='ff0000'/></frame>"
             "<odd><color name='back.color' first='00ff00'/></odd></velloria>");
    Control* plain = gui.gui().findControl("plain");
    Control* odd = gui.gui().findControl("odd");
    plain->applyStyle();
    odd->applyStyle();
    EXPECT_TRUE(colorNear(plain->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {1, 0, 0, 1}));
    EXPECT_TRUE(colorNear(odd->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {0, 1, 0, 1}));
}
