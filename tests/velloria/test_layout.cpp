// Layout files: control elements, areas, children, unknown tags, single-control files and
// the root's loading of workspaces with their style and font.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ts_exception.h"
#include "ts_gui.h"
#include "ts_log_capture.h"
#include "vlr_container.h"
#include "vlr_flow.h"
#include "vlr_frame.h"
#include "vlr_panel.h"
#include "vlr_render.h"
#include "vlr_workspace.h"
#include "xml_parser.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using test::GuiHarness;

namespace {

// Loads one element into a control, the way loadChildren hands it over.
void loadElement(Control& control, const std::string& text)
{
    xml::XmlParser document;
    document.parse("<velloria>" + text + "</velloria>");
    xml::IteratorConst element(&document);
    // The first increment moves the iterator from the velloria root onto the control element; if
    // the text holds no element, the test fails here instead of loading nothing.
    ASSERT_TRUE(++element);
    control.load(element);
}

} // namespace

TEST(LayoutElement, AreaElementsPlaceOrMaximize)
{
    struct Case {
        const char* element;
        bool maximized;
        Rectf stored;
    };
    // Stored areas are corners x1, y1, x2, y2. In the fourth case w and width add up, 7 + 3 = 10,
    // as do h and height, 2 + 2 = 4. A maximized area still keeps its x of 5.
    const Case cases[] = {
        {"<container/>", true, Rectf(0, 0, 0, 0)},
        {"<container><area x='10' y='20' width='100' h='5'/></container>", false, Rectf(10, 20, 110, 25)},
        {"<container><area x='5' maximized='true'/></container>", true, Rectf(5, 0, 5, 0)},
        {"<container><area w='7' width='3' height='2' h='2'/></container>", false, Rectf(0, 0, 10, 4)},
        // The last area wins; malformed numbers read as 0.
        {"<container><area x='1' y='1' w='1' h='1'/><area x='abc' y='9' w='2' h='3'/></container>", false,
         Rectf(0, 9, 2, 12)},
    };
    for (const Case& c : cases) {
        GuiHarness gui; // the registry needs a GUI
        Container control;
        loadElement(control, c.element);
        EXPECT_EQ(control.isMaximized(), c.maximized) << c.element;
        EXPECT_TRUE(test::rectIs(control.getStoredArea(), c.stored.x1, c.stored.y1, c.stored.x2, c.stored.y2));
    }
}

TEST(LayoutElement, IdAndVisibility)
{
    struct Case {
        const char* element;
        const char* id;
        bool visible;
    };
    // Only the exact strings true and false count: hidden='true' wins over visible='true', and yes
    // or no leave the control visible.
    const Case cases[] = {
        {"<container/>", "", true},
        {"<container id='main' hidden='false'/>", "main", true},
        {"<container hidden='true'/>", "", false},
        {"<container visible='false'/>", "", false},
        {"<container hidden='true' visible='true'/>", "", false},
        {"<container hidden='yes' visible='no'/>", "", true},
    };
    for (const Case& c : cases) {
        Container control;
        // Starting hidden shows that loading itself makes the control visible unless an attribute
        // hides it.
        control.setVisible(false);
        loadElement(control, c.element);
        EXPECT_EQ(control.getId(), c.id) << c.element;
        EXPECT_EQ(control.isVisible(), c.visible) << c.element;
    }
}

TEST(LayoutElement, ChildGroupsAreConcatenatedAndUnknownTagsSkipped)
{
    GuiHarness gui;
    test::LogCapture log;
    Container control;
    // Both child groups feed one child list, and the area between them does not split it. The
    // comment is skipped. The unknown gizmo is logged and dropped with its whole subtree, so
    // 'lost' is neither created nor logged.
    loadElement(control,
                "<container>"
                "<child><frame id='a'/><!-- frame --><gizmo id='g'><child><frame id='lost'/></child></gizmo></child>"
                "<area x='1'/>"
                "<child><container id='b' class='special'><child><frame id='b1'/></child></container></child>"
                "</container>");
    ASSERT_EQ(control.getNumChildren(), 2u);
    EXPECT_EQ(control.getChildInOrder(0)->getId(), "a");
    EXPECT_EQ(control.getChildInOrder(1)->getId(), "b");
    EXPECT_EQ(control.getChildInOrder(1)->getStyleClass(), "special");
    EXPECT_EQ(control.getChildInOrder(0)->getStyleClass(), "");
    EXPECT_NE(control.findControl("b1"), nullptr);
    EXPECT_EQ(control.findControl("lost"), nullptr);
    EXPECT_TRUE(log.contains("[log][loadChildren], Creating control: frame."));
    EXPECT_TRUE(log.contains("[log][loadChildren], Creating control: gizmo."));
    EXPECT_TRUE(log.contains("[log][loadChildren],  -> Control type 'gizmo' not found"));
    EXPECT_FALSE(log.contains("lost"));
    EXPECT_FALSE(log.contains("Creating control:  frame")); // the comment is no control
}

TEST(LayoutElement, AFlowReadsItsChildrensSizes)
{
    GuiHarness gui;
    Flow flow;
    // The direction is matched as spelled here, 'horisontal'; the spelling 'horizontal' further
    // down leaves the flow vertical.
    loadElement(flow, "<flow direction='horisontal'><child>"
                      "<frame id='fixed'><area size='30'/></frame>"
                      "<frame id='weighted'><area percent='2'/></frame>"
                      "<frame id='plain'><area/></frame>"
                      "</child></flow>");
    EXPECT_EQ(flow.getDirection(), Flow::HORIZONTAL);
    // A size attribute is a fixed size, a percent comes back negated as a weight (2 becomes -2),
    // and a bare area gets 10.
    EXPECT_FLOAT_EQ(flow.getSize(flow.findControl("fixed")), 30);
    EXPECT_FLOAT_EQ(flow.getSize(flow.findControl("weighted")), -2);
    EXPECT_FLOAT_EQ(flow.getSize(flow.findControl("plain")), 10);

    // A panel redirects its children into its inner frame; any other direction stays vertical.
    Panel panel;
    loadElement(panel, "<panel caption='Group'><child><frame id='inside'/></child></panel>");
    EXPECT_EQ(panel.getCaption(), "Group");
    // The count stays 1 even though a child was loaded, because that child sits under the panel's
    // frame.
    EXPECT_EQ(panel.getNumChildren(), 1u);
    EXPECT_EQ(panel.findControl("inside")->getParent(), panel.getFrame());
    Flow vertical;
    loadElement(vertical, "<flow direction='horizontal'/>");
    EXPECT_EQ(vertical.getDirection(), Flow::VERTICAL);
}

TEST(LayoutFile, LoadFileChecksRootAndTypesAndKeepsWhatWasLoaded)
{
    GuiHarness gui;
    gui.write("two.xml", "<velloria><container id='first'><child><frame id='f1'/></child></container>"
                         "<container id='second'><child><frame id='f2'/></child></container></velloria>");
    gui.write("three.xml", "<velloria><container><child><frame id='f1'/></child></container>"
                           "<container><child><frame id='f2'/></child></container><frame/></velloria>");
    gui.write("wrongroot.xml", "<layout><container/></layout>");

    Container two;
    // Each of the two control elements under the root is loaded into the same container in turn:
    // the later id replaces the earlier one, and both children, f1 and f2, are kept.
    two.loadFile("two.xml", &gui.archive());
    EXPECT_EQ(two.getId(), "second");
    EXPECT_EQ(two.getNumChildren(), 2u);

    Container three;
    // The tag check on the third element throws only after the first two were loaded, so their two
    // children remain.
    EXPECT_EQ(test::exceptionMessage([&] { three.loadFile("three.xml", &gui.archive()); }),
              "Root tag of 'frame' does not match control type 'container'!");
    EXPECT_EQ(three.getNumChildren(), 2u);

    Container other;
    EXPECT_EQ(test::exceptionMessage([&] { other.loadFile("wrongroot.xml", &gui.archive()); }),
              "Root tag must be <velloria>!");
    EXPECT_EQ(test::exceptionMessage([&] { other.loadFile("missing.xml", &gui.archive()); }),
              "Could not find the file 'missing.xml'.");
    // A null archive gives the same not-found message as a missing file.
    EXPECT_EQ(test::exceptionMessage([&] { other.loadFile("two.xml", nullptr); }),
              "Could not find the file 'two.xml'.");
    // Writing a file inside folder.xml makes folder.xml a directory, so it is found but cannot be
    // read.
    gui.write("folder.xml/inside", "");
    EXPECT_EQ(test::exceptionMessage([&] { other.loadFile("folder.xml", &gui.archive()); }),
              "readFile; could not read the file (folder.xml): Is a directory");
    gui.write("broken.xml", "<velloria><container>");
    // Unclosed XML throws; only the presence of an exception is checked, not its text.
    EXPECT_NE(test::exceptionMessage([&] { other.loadFile("broken.xml", &gui.archive()); }), "<no exception>");
}

TEST(LayoutFile, TheRootLoadsEveryWorkspaceElementIntoOneWorkspace)
{
    GuiHarness gui;
    gui.write("style1.xml", "<velloria><frame><color name='back.color' first='ff0000'/></frame></velloria>");
    gui.write("style2.xml", "<velloria><frame><color name='back.color' first='00ff00'/></frame></velloria>");
    // The element between the two workspaces is skipped with its frame, and both workspace
    // elements load into the GUI's single workspace.
    gui.load("<velloria>"
             "<workspace style='style1.xml'><child><frame id='a'><area w='10' h='10'/></frame></child></workspace>"
             "<other><frame id='ignored'/></other>"
             "<workspace style='style2.xml'><child><frame id='b'><area w='10' h='10'/></frame></child></workspace>"
             "</velloria>");
    Workspace& workspace = gui.workspace();
    EXPECT_NE(gui.gui().findControl("a"), nullptr);
    EXPECT_NE(gui.gui().findControl("b"), nullptr);
    EXPECT_EQ(gui.gui().findControl("ignored"), nullptr);
    EXPECT_TRUE(test::rectIs(workspace.getArea(), 0, 0, 800, 600));
    // The second style document replaced the first.
    Control* a = gui.gui().findControl("a");
    // Styles take effect when applied; style2.xml was loaded last, so the back color is green.
    a->applyStyle();
    EXPECT_TRUE(test::colorNear(a->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {0, 1, 0, 1}));
    // The font of the workspace was loaded.
    ASSERT_NE(workspace.getRender()->getFont(), nullptr);
    EXPECT_FLOAT_EQ(workspace.getRender()->getFontHeight(), test::kTestFontHeight);
    // Each of the three glyphs counts one glyph width, and the space has its own width.
    EXPECT_FLOAT_EQ(workspace.getRender()->getTextWidth("ab c"), 3 * test::kTestGlyphWidth + test::kTestSpaceWidth);
}

TEST(LayoutFile, AMissingStyleStopsTheLoadWithAPrintedWarning)
{
    GuiHarness gui;
    // The warning is printed to standard output, so it is captured there rather than in the log.
    const std::string out = test::captureStdout([&] {
        gui.load("<velloria><workspace style='nostyle.xml'><child><frame id='a'/></child></workspace>"
                 "<workspace><child><frame id='b'/></child></workspace></velloria>");
    });
    EXPECT_EQ(out, "Velloria::load: Warning: Style not found!\n");
    // The missing style stops the whole load: the second workspace, which names no style, is not
    // loaded either, and no font is set.
    EXPECT_EQ(gui.workspace().getNumChildren(), 0u);
    EXPECT_EQ(gui.workspace().getRender()->getFont(), nullptr);
    gui.gui().onDraw(); // nothing to draw, and no GL is touched

    // A style file with another root also stops it, silently.
    GuiHarness other;
    other.write("style.xml", "<style></style>");
    // Empty output: a style file with the wrong root stops the load without printing anything.
    EXPECT_EQ(test::captureStdout([&] {
                  other.load(
                      "<velloria><workspace style='style.xml'><child><frame id='a'/></child></workspace></velloria>");
              }),
              "");
    EXPECT_EQ(other.workspace().getNumChildren(), 0u);
}

TEST(LayoutFile, RootErrorsOfTheLayout)
{
    GuiHarness gui;
    // Loading the layout through the GUI throws for a file it cannot find or read, with the same
    // messages as loadFile.
    EXPECT_EQ(test::exceptionMessage([&] { gui.gui().load("layout.xml"); }), "Could not find the file 'layout.xml'.");
    gui.write("layout.xml/inside", "");
    EXPECT_EQ(test::exceptionMessage([&] { gui.gui().load("layout.xml"); }),
              "readFile; could not read the file (layout.xml): Is a directory");
    // The directory is removed so that layout.xml can be written as an ordinary file.
    std::filesystem::remove_all(gui.dir().file("layout.xml"));

    test::LogCapture log;
    gui.write("layout.xml", "<layout><workspace><child><frame id='a'/></child></workspace></layout>");
    // Unlike loadFile, a wrong root here throws nothing; it logs a warning and loads nothing.
    gui.gui().load("layout.xml");
    EXPECT_EQ(gui.workspace().getNumChildren(), 0u);
    EXPECT_TRUE(
        log.contains("[warning][load], Velloria::load; Root tag must be <velloria>, nothing loaded (layout.xml)"));

    // A missing font file and unclosed XML both throw from the GUI's load.
    gui.write("layout.xml", "<velloria><workspace font='nofont.png'/></velloria>");
    EXPECT_NE(test::exceptionMessage([&] { gui.gui().load("layout.xml"); }), "<no exception>");
    gui.write("layout.xml", "<velloria><workspace>");
    EXPECT_NE(test::exceptionMessage([&] { gui.gui().load("layout.xml"); }), "<no exception>");
}

TEST(LayoutFile, ResizingTakesTheWindowSizeFromTheDisplay)
{
    GuiHarness gui;
    gui.loadEmpty();
    // Resizing the fake display updates the workspace area; onResize ignores its 5 x 5 arguments
    // and keeps the display's size.
    gui.fake()->resize(1024, 300);
    EXPECT_TRUE(test::rectIs(gui.workspace().getArea(), 0, 0, 1024, 300));
    gui.gui().onResize(5, 5);
    EXPECT_TRUE(test::rectIs(gui.workspace().getArea(), 0, 0, 1024, 300));
}
