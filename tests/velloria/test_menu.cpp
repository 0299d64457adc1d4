// Menu bar and menu: title geometry, opening, switching and closing menus, commands as
// "title.entry", the menu's frame taking its controls and its style class.
#include <gtest/gtest.h>

#include <string>

#include "ts_gui.h"
#include "ts_log_capture.h"
#include "vlr_contextmenu.h"
#include "vlr_frame.h"
#include "vlr_menu.h"
#include "vlr_menubar.h"
#include "vlr_workspace.h"
#include "xml_parser.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using test::GuiHarness;
using test::rectIs;

namespace {

// A menu at (100, 50), 300 x 200, titles "File" (Open, Save; Recent with one entry) and
// "Edit" (Copy). Glyphs are 8 wide: File spans x 105..137, Edit 152..184, the bar y 50..70.
struct MenuFixture {
    test::LogCapture log;
    GuiHarness gui;
    Menu* menu = nullptr;
    MenuBar* bar = nullptr;
    test::RecordingCallback callback;

    MenuFixture()
    {
        gui.load("<child><menu id='m'><area x='100' y='50' w='300' h='200'/>"
                 "<item caption='File'><item caption='Open'/><item caption='Save'/>"
                 "<item caption='Recent'><item caption='a.xml'/></item></item>"
                 "<item caption='Edit'><item caption='Copy'/></item>"
                 "<child><frame id='inside'><area x='10' y='10' w='50' h='50'/></frame></child>"
                 "</menu></child>");
        menu = gui.find<Menu>("m");
        bar = menu->getMenuBar();
        bar->addCallback(&callback);
    }

    ~MenuFixture() { EXPECT_FALSE(log.contains("[error]")); }

    Context* popup() { return gui.workspace().getPopup(); }
    Context* file() { return bar->getMenu(0); }
    Context* edit() { return bar->getMenu(1); }
};

} // namespace

TEST(MenuBar, TitlesFollowEachOtherWithMarginAndGap)
{
    MenuFixture f;
    ASSERT_EQ(f.bar->getNumMenus(), 2u);
    EXPECT_EQ(f.file()->getCaption(), "File");
    EXPECT_EQ(f.file()->getNumChildren(), 3u);
    EXPECT_EQ(f.file()->getChild(2)->getNumChildren(), 1u); // Recent's sub-menu
    EXPECT_TRUE(rectIs(f.bar->getArea(), 0, 0, 300, 20));
    EXPECT_TRUE(rectIs(f.bar->getTitleRect(f.bar->getArea(), 0), 5, 0, 37, 20));
    EXPECT_TRUE(rectIs(f.bar->getTitleRect(Rectf(10, 0, 300, 20), 1), 62, 0, 94, 20));

    // Between the titles the pointer hovers nothing, and a press there opens nothing.
    f.gui.mouseMove(140, 60);
    EXPECT_EQ(f.bar->getHoverItem(), -1);
    f.gui.click(140, 60);
    EXPECT_EQ(f.popup(), nullptr);
    f.gui.mouseMove(150, 60);
    EXPECT_EQ(f.bar->getHoverItem(), -1);
    f.gui.mouseMove(152, 60);
    EXPECT_EQ(f.bar->getHoverItem(), 1);
}

TEST(MenuBar, APressOpensTheTitlesMenuBelowItAndMovingSwitchesMenus)
{
    MenuFixture f;
    f.gui.mouseDown(110, 60);
    EXPECT_TRUE(f.bar->isOpen());
    ASSERT_EQ(f.popup(), f.file());
    EXPECT_EQ(f.file()->getParent(), f.bar);
    // At the title's x, just below the bar, sized to its entries.
    EXPECT_TRUE(rectIs(f.file()->getArea(), 105, 70, 105 + 10 + 48 + 20, 70 + 10 + 3 * 15 - 5));

    f.gui.mouseUp(110, 60); // the release of the opening click keeps it open
    EXPECT_EQ(f.popup(), f.file());
    EXPECT_TRUE(f.bar->isOpen());

    f.gui.mouseMove(120, 65); // still on File: placed anew, the same menu
    EXPECT_EQ(f.popup(), f.file());
    f.gui.mouseMove(160, 60); // onto Edit without a click
    ASSERT_EQ(f.popup(), f.edit());
    EXPECT_TRUE(rectIs(f.edit()->getArea(), 152, 70, 152 + 10 + 32 + 20, 70 + 10 + 10));
    EXPECT_TRUE(f.callback.commands.empty());
}

TEST(MenuBar, ChoosingAnEntrySendsTitleDotEntryAndLeavesMenuMode)
{
    MenuFixture f;
    f.gui.click(110, 60);
    // File's rows: Open y 75..85, Save 90..100, Recent 105..115.
    f.gui.mouseMove(120, 92);
    EXPECT_EQ(f.file()->getHoverItem(), 1);
    f.gui.click(120, 92);
    ASSERT_EQ(f.callback.commands.size(), 1u);
    EXPECT_EQ(f.callback.commands[0].first, f.file());
    EXPECT_EQ(f.callback.commands[0].second, "File.Save");
    EXPECT_EQ(f.popup(), nullptr);
    EXPECT_FALSE(f.bar->isOpen());

    // A sub-menu entry carries every level; after switching menus the choice still lands.
    f.gui.click(110, 60);
    f.gui.mouseMove(120, 108); // Recent: its sub-menu opens to the right
    f.gui.mouseMove(200, 108); // onto a.xml
    f.gui.click(200, 108);
    ASSERT_EQ(f.callback.commands.size(), 2u);
    EXPECT_EQ(f.callback.commands[1].second, "File.Recent.a.xml");
    EXPECT_FALSE(f.bar->isOpen());

    f.gui.click(110, 60);
    f.gui.mouseMove(160, 60);
    f.gui.mouseMove(160, 78);
    f.gui.click(160, 78);
    ASSERT_EQ(f.callback.commands.size(), 3u);
    EXPECT_EQ(f.callback.commands[2].first, f.edit());
    EXPECT_EQ(f.callback.commands[2].second, "Edit.Copy");
    EXPECT_FALSE(f.bar->isOpen());
    EXPECT_EQ(f.popup(), nullptr);
}

TEST(MenuBar, ASecondClickOnATitleOrAClickElsewhereClosesTheMenu)
{
    MenuFixture f;
    f.gui.click(110, 60);
    f.gui.click(110, 60);
    EXPECT_EQ(f.popup(), nullptr);
    EXPECT_FALSE(f.bar->isOpen());

    f.gui.click(110, 60);
    f.gui.click(300, 200); // in the menu's frame, away from the open menu
    EXPECT_EQ(f.popup(), nullptr);
    EXPECT_FALSE(f.bar->isOpen());
    EXPECT_TRUE(f.callback.commands.empty());

    // The bar is usable again: the next press opens.
    f.gui.mouseDown(160, 60);
    EXPECT_EQ(f.popup(), f.edit());
}

TEST(MenuBar, AMenuClosedByAResizeEndsMenuModeAndTheNextPressOpensOneAgain)
{
    MenuFixture f;
    f.gui.mouseMove(110, 60);
    f.gui.mouseDown(110, 60);
    f.gui.mouseUp(110, 60);
    ASSERT_EQ(f.popup(), f.file());
    f.gui.fake()->resize(640, 360);
    EXPECT_EQ(f.popup(), nullptr);
    // Moving over the titles no longer opens their menus; a press does, at once.
    f.gui.mouseMove(160, 60);
    EXPECT_EQ(f.popup(), nullptr);
    EXPECT_FALSE(f.bar->isOpen());
    f.gui.mouseDown(160, 60);
    EXPECT_EQ(f.popup(), f.edit());
    f.gui.mouseUp(160, 60);
    EXPECT_EQ(f.popup(), f.edit());
}

TEST(MenuBar, TheRightButtonNeitherOpensNorKeepsNorCloses)
{
    MenuFixture f;
    f.gui.mouseMove(110, 60);
    f.gui.mouseDown(110, 60, 1);
    EXPECT_EQ(f.popup(), nullptr);
    f.gui.mouseUp(110, 60, 1);
    EXPECT_FALSE(f.bar->isOpen());

    f.gui.mouseDown(110, 60);
    f.gui.mouseUp(110, 60, 1);
    EXPECT_EQ(f.popup(), f.file());
    EXPECT_TRUE(f.bar->isOpen());
    f.gui.mouseUp(110, 60); // the left release ends the opening click: still open
    EXPECT_EQ(f.popup(), f.file());
    f.gui.mouseMove(300, 200);
    f.gui.mouseUp(300, 200, 1);
    EXPECT_EQ(f.popup(), f.file());
    EXPECT_TRUE(f.bar->isOpen());
}

TEST(MenuBar, DeletingTheBarWithItsMenuOpenClosesThePopupFirst)
{
    MenuFixture f;
    f.gui.click(110, 60);
    ASSERT_EQ(f.popup(), f.file());
    f.gui.workspace().deleteChild(f.menu);
    EXPECT_EQ(f.popup(), nullptr);
    // Events and the workspace carry on without the freed menu (ASan watches).
    f.gui.mouseMove(120, 80);
    f.gui.click(120, 80);

    // A bar of its own, deleted directly.
    auto* bar = new MenuBar();
    bar->setArea(0, 0, 300, 20);
    f.gui.gui().addControl(bar);
    xml::XmlParser doc;
    doc.parse("<menus><item caption='File'><item caption='Open'/></item></menus>");
    xml::IteratorConst item(&doc, "item");
    ASSERT_TRUE(++item);
    bar->addMenu(item);
    ASSERT_EQ(bar->getNumMenus(), 1u);
    f.gui.click(10, 10);
    ASSERT_EQ(f.popup(), bar->getMenu(0));
    f.gui.workspace().deleteChild(bar);
    EXPECT_EQ(f.popup(), nullptr);
    f.gui.mouseMove(12, 30);
}

TEST(Menu, ControlsGoIntoTheFrameAndTheFrameTakesTheStyleClass)
{
    MenuFixture f;
    ASSERT_EQ(f.menu->getNumChildren(), 2u);
    EXPECT_EQ(f.menu->getChildInOrder(0), f.bar);
    MenuFrame* frame = f.menu->getMenuFrame();
    EXPECT_EQ(f.menu->getChildInOrder(1), frame);
    ASSERT_EQ(frame->getNumChildren(), 1u);
    EXPECT_EQ(frame->getChild(0)->getId(), "inside");
    EXPECT_EQ(f.gui.workspace().findControl("inside")->getParent(), frame);
    // The bar keeps 20 pixels, the frame the rest.
    EXPECT_TRUE(rectIs(frame->getArea(), 0, 20, 300, 200));
    EXPECT_EQ(frame->getStyleClass(), "menu");
    EXPECT_EQ(f.bar->getType(), "menubar");
    EXPECT_EQ(frame->getType(), "menuframe");

    // Added by code, at any index: still into the frame; deleted from there too.
    f.menu->addControl(new Frame(), 0);
    EXPECT_EQ(f.menu->getNumChildren(), 2u);
    EXPECT_EQ(frame->getNumChildren(), 2u);
    f.menu->deleteControl(1);
    EXPECT_EQ(frame->getNumChildren(), 1u);
    EXPECT_EQ(frame->getChild(0)->getId(), "inside");
}

TEST(Menu, TheClassAttributeStylesTheFrame)
{
    GuiHarness gui;
    gui.load("<child><menu id='plain'/><menu id='fancy' class='fancy'/></child>",
             "<velloria><fancy><color name='back.color' first='ff0000' second='00ff00'/></fancy>"
             "<menuframe><color name='back.color' first='0000ff'/></menuframe></velloria>");
    MenuFrame* fancy = gui.find<Menu>("fancy")->getMenuFrame();
    MenuFrame* plain = gui.find<Menu>("plain")->getMenuFrame();
    EXPECT_EQ(fancy->getStyleClass(), "fancy");
    fancy->applyStyle();
    plain->applyStyle();
    EXPECT_TRUE(test::colorNear(fancy->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {1, 0, 0, 1}));
    EXPECT_TRUE(test::colorNear(fancy->getColors(Control::PART_BACK, Control::STATE_COLOR).second, {0, 1, 0, 1}));
    // Without "class" the frame is styled as "menu", not by its own type's element.
    EXPECT_TRUE(test::colorNear(plain->getColors(Control::PART_BACK, Control::STATE_COLOR).first, {1, 1, 0, 1}));

    // A "menubar" element loads as a plain bar without titles; a press on it opens nothing.
    gui.load("<child><menubar id='strip'><area w='200' h='20'/><item caption='Ignored'/></menubar></child>");
    auto* strip = gui.find<MenuBar>("strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getNumMenus(), 0u);
    gui.click(10, 10);
    EXPECT_EQ(gui.workspace().getPopup(), nullptr);
    EXPECT_FALSE(strip->isOpen());
}
