// The pop-up menu: sizing, rows, sub-menus, choices as dotted command texts, closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ts_gui.h"
#include "vlr_contextmenu.h"
#include "vlr_workspace.h"
#include "xml_parser.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector2f;
using test::GuiHarness;
using test::ProbeControl;

namespace {

// A GUI with a font, an owner in the tree and a menu: "Edit" (with "Copy" and "Cut") and
// "Quit", opened at (100, 100). Rows: Edit at y 105..115, Quit at 120..130, x 100..162.
struct MenuFixture {
    GuiHarness gui;
    ProbeControl* owner = new ProbeControl("owner", 0, 0, 50, 50);
    test::RecordingCallback callback;
    Context menu;
    Context* edit = nullptr;

    MenuFixture()
    {
        gui.loadEmpty();
        gui.gui().addControl(owner);
        owner->addCallback(&callback);
        edit = menu.addItem("Edit", "edit");
        edit->addItem("Copy", "");
        edit->addItem("Cut", "");
        menu.addItem("Quit", "quit");
        menu.setPosition(Vector2f(100, 100));
        owner->openPopup(&menu);
    }
};

} // namespace

TEST(ContextMenu, SizesItselfToItsCaptions)
{
    GuiHarness gui;
    gui.loadEmpty();
    auto* holder = new ProbeControl("holder", 0, 0, 10, 10);
    gui.gui().addControl(holder);

    Context empty;
    holder->openPopup(&empty);
    EXPECT_TRUE(test::rectIs(empty.getArea(), 0, 0, 30, 5));

    Context menu;
    menu.addItem("abcde", "");      // 40 pixels
    menu.addItem("abcd ef gh", ""); // 70
    menu.addItem("a b c d e ", ""); // 55
    menu.setPosition(Vector2f(20, 30));
    holder->openPopup(&menu);
    EXPECT_TRUE(test::rectIs(menu.getArea(), 20, 30, 120, 80));
    EXPECT_FALSE(menu.isMaximized());

    menu.setFixedWidth(120);
    menu.fitToItems(Vector2f(0, 0));
    EXPECT_TRUE(test::rectIs(menu.getArea(), 20, 30, 140, 80));

    // Kept inside the 600-pixel window: the bottom at 650 moves up by 50.
    menu.setPosition(Vector2f(20, 600));
    menu.fitToItems(Vector2f(0, 0));
    EXPECT_TRUE(test::rectIs(menu.getArea(), 20, 550, 140, 600));
    // The offset counts: a menu at 500 shown 100 lower also moves.
    menu.setPosition(Vector2f(20, 500));
    menu.fitToItems(Vector2f(0, 100));
    EXPECT_TRUE(test::rectIs(menu.getArea(), 20, 450, 140, 500));
    gui.workspace().closePopup();
}

TEST(ContextMenu, ChoosingInASubMenuSendsTheDottedPathToTheOwner)
{
    MenuFixture f;
    f.gui.mouseMove(120, 110); // onto "Edit": its sub-menu opens to the right
    EXPECT_EQ(f.menu.getOpenItem(), 0);
    EXPECT_TRUE(test::rectIs(f.edit->getArea(), 63, 0, 125, 35));
    f.gui.mouseMove(180, 110); // onto "Copy"
    EXPECT_EQ(f.menu.getHoverItem(), 0);
    EXPECT_EQ(f.edit->getHoverItem(), 0);
    f.gui.mouseDown(180, 110);
    EXPECT_EQ(f.gui.workspace().getPopup(), &f.menu);
    f.owner->seen.clear();
    f.gui.mouseUp(180, 110);

    ASSERT_EQ(f.owner->names(), (std::vector<std::string>{"context"}));
    EXPECT_EQ(f.owner->seen[0].command, "context.Edit.Copy");
    ASSERT_EQ(f.callback.commands.size(), 1u);
    EXPECT_EQ(f.callback.commands[0].first, &f.menu);
    EXPECT_EQ(f.callback.commands[0].second, "context.Edit.Copy");
    EXPECT_EQ(f.gui.workspace().getPopup(), nullptr);
}

TEST(ContextMenu, ATopLevelChoiceUsesTheMenusOwnCaption)
{
    MenuFixture f;
    f.menu.setCaption("file");
    f.gui.mouseMove(120, 125);
    f.gui.mouseUp(120, 125, 1); // a right release chooses nothing
    EXPECT_TRUE(f.callback.commands.empty());
    EXPECT_EQ(f.gui.workspace().getPopup(), &f.menu);
    f.gui.mouseUp(120, 125);
    ASSERT_EQ(f.callback.commands.size(), 1u);
    EXPECT_EQ(f.callback.commands[0].second, "file.Quit");
    EXPECT_EQ(f.gui.workspace().getPopup(), nullptr);
}

TEST(ContextMenu, APressOffTheRowsClosesWithoutAChoice)
{
    MenuFixture f;
    f.gui.mouseMove(101, 101); // the margin above the first row
    EXPECT_EQ(f.menu.getHoverItem(), -1);
    f.gui.mouseDown(101, 101);
    EXPECT_EQ(f.gui.workspace().getPopup(), nullptr);
    f.gui.mouseUp(101, 101);
    EXPECT_TRUE(f.callback.commands.empty());
}

TEST(ContextMenu, SubMenusFollowTheHoveredRow)
{
    MenuFixture f;
    f.gui.mouseMove(120, 110);
    ASSERT_EQ(f.menu.getOpenItem(), 0);
    // Moving inside the owning row keeps it open where it is.
    f.edit->setPosition(Vector2f(5, 5));
    f.gui.mouseMove(130, 108);
    EXPECT_EQ(f.menu.getOpenItem(), 0);
    EXPECT_FLOAT_EQ(f.edit->getArea().x1, 5);
    // A row without sub-menu closes it.
    f.gui.mouseMove(120, 125);
    EXPECT_EQ(f.menu.getOpenItem(), -1);
    EXPECT_EQ(f.menu.getHoverItem(), 1);
    // Off every row nothing is hovered; a release there chooses nothing.
    f.gui.mouseMove(300, 300);
    EXPECT_EQ(f.menu.getHoverItem(), -1);
    f.gui.mouseUp(300, 300);
    EXPECT_TRUE(f.callback.commands.empty());
    // Opening again starts with every sub-menu closed.
    f.gui.mouseMove(120, 110);
    f.owner->openPopup(&f.menu);
    EXPECT_EQ(f.menu.getOpenItem(), -1);
}

TEST(ContextMenu, ItemsCaptionsAndSelection)
{
    Context menu;
    menu.addItem("a", "ida");
    menu.addItem("b", "");
    menu.addItem("a", "");
    EXPECT_EQ(menu.getChild(0)->getId(), "ida");
    EXPECT_EQ(menu.selectItem("a"), 0);
    EXPECT_EQ(menu.getSelectedCaption(), "a");
    EXPECT_EQ(menu.selectItem("zzz"), -1);
    EXPECT_EQ(menu.getSelectedCaption(), "a");

    menu.setItemCaption("first", -1); // nothing hovered: item 0
    menu.setItemCaption("third", 2);
    menu.setItemCaption("none", 3);
    EXPECT_EQ(menu.getChild(0)->getCaption(), "first");
    EXPECT_EQ(menu.getChild(2)->getCaption(), "third");

    menu.clearItems();
    EXPECT_EQ(menu.getNumChildren(), 0u);
    EXPECT_EQ(menu.getChildInOrder(0), nullptr);
    EXPECT_EQ(menu.getSelectedCaption(), "");
}

TEST(ContextMenu, LoadBuildsNestedItemsFromTheLayout)
{
    GuiHarness gui;
    gui.load("<child><context id='menu'><area x='5' y='5'/>"
             "<item caption='Edit' id='edit'><item caption='Copy'/><item caption='Cut'/></item>"
             "<item caption='Quit'/></context></child>");
    auto* menu = gui.find<Context>("menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNumChildren(), 2u);
    Control* edit = menu->getChild(0);
    EXPECT_EQ(edit->getCaption(), "Edit");
    EXPECT_EQ(edit->getId(), "edit");
    ASSERT_EQ(edit->getNumChildren(), 2u);
    EXPECT_EQ(edit->getChild(1)->getCaption(), "Cut");
    EXPECT_EQ(menu->getChild(1)->getId(), "");
    EXPECT_EQ(menu->getChild(1)->getNumChildren(), 0u);
}
