// The pop-up menu: sizing, rows, sub-menus, choices as dotted command texts, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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
    f.edit->setPosition(Vector2f(70, 5));
    f.gui.mouseMove(130, 108);
    EXPECT_EQ(f.menu.getOpenItem(), 0);
    EXPECT_FLOAT_EQ(f.edit->getArea().x1, 70);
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

namespace {

// A menu three levels deep, as the curve editor's: "repeat" > "after" > "added" is the deepest
// entry. On the test font (8 pixels a glyph) the levels are 94 x 95, 78 x 35 and 102 x 50.
// With a fourth level, "added" opens one of 78 x 50 whose last entry is the deepest.
struct DeepMenu {
    Context menu;
    Context* repeat = nullptr;
    Context* after = nullptr;
    Context* added = nullptr;

    explicit DeepMenu(bool fourLevels = false)
    {
        menu.addItem("add key", "");
        menu.addItem("-------", "");
        Context* type = menu.addItem("type", "");
        for (const char* caption : {"square", "linear", "smooth"})
            type->addItem(caption, "");
        repeat = menu.addItem("repeat", "");
        for (Context* side : {repeat->addItem("before", ""), repeat->addItem("after", "")})
            for (const char* caption : {"none", "identical", "added"})
                side->addItem(caption, "");
        after = dynamic_cast<Context*>(repeat->getChild(1));
        menu.addItem("-------", "");
        Context* tangents = menu.addItem("tangents", "");
        tangents->addItem("show", "");
        tangents->addItem("hide", "");
        if (fourLevels) {
            added = dynamic_cast<Context*>(after->getChild(2));
            for (const char* caption : {"once", "twice", "always"})
                added->addItem(caption, "");
        }
    }

    // Each level on the way to the deepest entry, with the row taken in it.
    std::vector<std::pair<Context*, int>> way()
    {
        std::vector<std::pair<Context*, int>> levels{{&menu, 3}, {repeat, 1}, {after, 2}};
        if (added)
            levels.emplace_back(added, 2);
        return levels;
    }

    std::string deepestCommand() const
    {
        return added ? "context.repeat.after.added.always" : "context.repeat.after.added";
    }
};

// A DeepMenu opened at a place in a window of that size by an owner that records the choice.
struct DeepMenuInAWindow {
    GuiHarness gui;
    test::RecordingCallback callback;
    DeepMenu deep;

    DeepMenuInAWindow(int width, int height, bool fourLevels, Vector2f place) : deep(fourLevels)
    {
        gui.fake()->resize(width, height);
        gui.loadEmpty();
        auto* owner = new ProbeControl("owner", 0, 0, 50, 50);
        gui.gui().addControl(owner);
        owner->addCallback(&callback);
        deep.menu.setPosition(place);
        owner->openPopup(&deep.menu);
    }
};

// The middle of row i of a menu, in workspace coordinates.
Vector2f rowMiddle(Context& menu, int i)
{
    const Rectf row = menu.getRow(i) - topLeft(menu.getArea()) + topLeft(menu.getWorkspaceArea());
    return row.getCenter();
}

testing::AssertionResult insideTheWindow(const Rectf& r, float width = 800, float height = 600)
{
    if (r.x1 >= 0 && r.y1 >= 0 && r.x2 <= width && r.y2 <= height)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ") leaves the "
                                       << width << " x " << height << " window";
}

bool besides(const Rectf& sub, const Rectf& menu)
{
    return sub.x1 >= menu.x2 || sub.x2 <= menu.x1;
}

// The pointer moves as a hand does, a few pixels at a time.
void walk(GuiHarness& gui, Vector2f from, Vector2f to)
{
    const Vector2f way = to - from;
    const int steps = std::max(1, static_cast<int>(std::max(std::fabs(way.x), std::fabs(way.y)) / 3.0f));
    for (int i = 1; i <= steps; ++i) {
        const Vector2f p = from + way * (static_cast<float>(i) / static_cast<float>(steps));
        gui.mouseMove(p.x, p.y);
    }
}

// Along the row from where the pointer is to the middle of the open sub-menu, then down or
// up that menu to its row i.
Vector2f walkInto(GuiHarness& gui, Vector2f from, Context& sub, int row)
{
    const Vector2f entry(sub.getWorkspaceArea().getCenter().x, from.y);
    walk(gui, from, entry);
    const Vector2f target(entry.x, rowMiddle(sub, row).y);
    walk(gui, entry, target);
    return target;
}

std::string describe(const std::vector<std::pair<Context*, int>>& levels)
{
    std::string text;
    for (const auto& level : levels) {
        const Rectf r = level.first->getWorkspaceArea();
        text += " " + level.first->getCaption() + " (" + std::to_string(static_cast<int>(r.x1)) + ", " +
                std::to_string(static_cast<int>(r.y1)) + ", " + std::to_string(static_cast<int>(r.x2)) + ", " +
                std::to_string(static_cast<int>(r.y2)) + ")";
    }
    return text;
}

// Down the first level to "repeat", then along each row into the next level and down it,
// to the deepest entry; the pointer ends on it.
testing::AssertionResult walkDownTheChain(GuiHarness& gui, DeepMenu& deep, Vector2f& pointer)
{
    const auto levels = deep.way();
    pointer = rowMiddle(deep.menu, 0);
    gui.mouseMove(pointer.x, pointer.y);
    const Vector2f first = rowMiddle(deep.menu, levels[0].second);
    walk(gui, pointer, first);
    pointer = first;
    for (size_t i = 1; i < levels.size(); ++i) {
        for (size_t up = 0; up < i; ++up) {
            if (levels[up].first->getOpenItem() != levels[up].second)
                return testing::AssertionFailure()
                       << levels[up].first->getCaption() << " lost its open row on the way to "
                       << levels[i].first->getCaption() << ":" << describe(levels);
        }
        pointer = walkInto(gui, pointer, *levels[i].first, levels[i].second);
    }
    for (size_t up = 0; up + 1 < levels.size(); ++up) {
        if (levels[up].first->getOpenItem() != levels[up].second)
            return testing::AssertionFailure()
                   << levels[up].first->getCaption() << " lost its open row:" << describe(levels);
    }
    if (levels.back().first->getHoverItem() != levels.back().second)
        return testing::AssertionFailure() << "the deepest entry is not hovered:" << describe(levels);
    return testing::AssertionSuccess();
}

} // namespace

// The first level in a corner or the middle of the window, chains of three and four levels:
// every level lies inside the window and, where the window has room for it, clear of every
// other level of its chain. The pointer goes along the rows, over the menus in between, and
// chooses the deepest entry.
TEST(ContextMenu, NoLevelCoversAnotherOfItsChainWhereTheWindowHasRoom)
{
    enum Place { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, MIDDLE, PLACES };
    const char* const placeNames[PLACES] = {"top left", "top right", "bottom left", "bottom right", "middle"};
    struct Case {
        int width, height, levels;
        bool apart[PLACES];
    };
    // The levels are 94, 78, 102 and 78 wide. In 320 x 240 a first level in the middle leaves
    // too little on either side for a third one clear of both above it; at the bottom the
    // fourth level is level with the second and the first, and neither side of the third has
    // room past them.
    const Case cases[] = {
        {800, 600, 3, {true, true, true, true, true}},  {800, 600, 4, {true, true, true, true, true}},
        {480, 300, 3, {true, true, true, true, true}},  {480, 300, 4, {true, true, true, true, true}},
        {320, 240, 3, {true, true, true, true, false}}, {320, 240, 4, {true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        const float w = static_cast<float>(c.width);
        const float h = static_cast<float>(c.height);
        const Vector2f places[PLACES] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}};
        for (int place = 0; place < PLACES; ++place) {
            DeepMenuInAWindow f(c.width, c.height, c.levels == 4, places[place]);
            const std::string where = std::to_string(c.levels) + " levels in " + std::to_string(c.width) + " x " +
                                      std::to_string(c.height) + " at the " + placeNames[place] + ":";

            Vector2f p;
            ASSERT_TRUE(walkDownTheChain(f.gui, f.deep, p)) << where;
            const auto levels = f.deep.way();
            for (const auto& level : levels)
                EXPECT_TRUE(insideTheWindow(level.first->getWorkspaceArea(), w, h)) << where << describe(levels);
            for (size_t i = 0; c.apart[place] && i < levels.size(); ++i) {
                for (size_t j = i + 1; j < levels.size(); ++j) {
                    EXPECT_FALSE(levels[i].first->getWorkspaceArea().overlaps(levels[j].first->getWorkspaceArea()))
                        << where << describe(levels);
                }
            }
            f.gui.mouseDown(p.x, p.y);
            f.gui.mouseUp(p.x, p.y);
            ASSERT_EQ(f.callback.commands.size(), 1u) << where;
            EXPECT_EQ(f.callback.commands[0].second, f.deep.deepestCommand()) << where;
        }
    }
}

// Where the deepest level opens when the side its chain cascades to has no room beside its
// menu, and where both sides have.
TEST(ContextMenu, ALevelOpensOnTheSideItsChainCascadesToElsePastTheMenusOnTheOther)
{
    struct Case {
        const char* what;
        int width, height, levels;
        Vector2f place;
        Rectf deepest;
    };
    const Case cases[] = {
        // A track's menu at the bottom right of a 480 x 300 timeline, 300 pixels from the
        // left: "repeat" opens on the right, and "after", without room right of it, opens left
        // of the first menu, not over its rows "repeat", "-------" and "tangents".
        {"after left of the first menu", 480, 300, 3, {300, 280}, {197, 250, 299, 300}},
        // From the top right the chain cascades left: the fourth level goes on left though the
        // right of the third is free, below the second.
        {"the fourth level on to the left", 800, 600, 4, {799, 0}, {445, 90, 523, 140}},
    };
    for (const Case& c : cases) {
        DeepMenuInAWindow f(c.width, c.height, c.levels == 4, c.place);
        Vector2f p;
        ASSERT_TRUE(walkDownTheChain(f.gui, f.deep, p)) << c.what;
        const auto levels = f.deep.way();
        EXPECT_TRUE(test::rectIs(levels.back().first->getWorkspaceArea(), c.deepest.x1, c.deepest.y1, c.deepest.x2,
                                 c.deepest.y2))
            << c.what << ":" << describe(levels);
        f.gui.mouseDown(p.x, p.y);
        f.gui.mouseUp(p.x, p.y);
        ASSERT_EQ(f.callback.commands.size(), 1u) << c.what;
        EXPECT_EQ(f.callback.commands[0].second, f.deep.deepestCommand()) << c.what;
    }
}

TEST(ContextMenu, EveryEntryOfEveryLevelIsReachedAlongTheRowsAndChosenInEveryWindow)
{
    struct Size {
        int width, height;
    };
    // Down to the smallest the editor supports, and one narrower than the three levels.
    const Size sizes[] = {{800, 600}, {480, 300}, {320, 240}, {200, 150}};
    for (const Size& size : sizes) {
        const float w = static_cast<float>(size.width);
        const float h = static_cast<float>(size.height);
        // Opened at the window's corners and edges, and in the middle.
        const Vector2f places[] = {{0, 0},         {w - 1, 0},     {0, h - 1},         {w - 1, h - 1},
                                   {w / 2, h - 1}, {w - 1, h / 2}, {w / 2, h / 2},     {w - 100, h - 60},
                                   {w - 180, 10},  {w - 200, 10},  {w / 2 - 60, h / 2}};
        for (const Vector2f& place : places) {
            GuiHarness gui;
            gui.fake()->resize(size.width, size.height);
            gui.loadEmpty();
            auto* owner = new ProbeControl("owner", 0, 0, 50, 50);
            gui.gui().addControl(owner);
            test::RecordingCallback callback;
            owner->addCallback(&callback);
            DeepMenu deep;
            deep.menu.setPosition(place);
            owner->openPopup(&deep.menu);
            const std::string where = std::to_string(size.width) + " x " + std::to_string(size.height) + " at " +
                                      std::to_string(place.x) + ", " + std::to_string(place.y);
            EXPECT_TRUE(insideTheWindow(deep.menu.getWorkspaceArea(), w, h)) << where;

            // From the middle of "add key" down the menu to "repeat".
            const Vector2f start = rowMiddle(deep.menu, 0);
            gui.mouseMove(start.x, start.y);
            Vector2f p = rowMiddle(deep.menu, 3);
            walk(gui, start, p);
            ASSERT_EQ(deep.menu.getOpenItem(), 3) << where;
            EXPECT_TRUE(insideTheWindow(deep.repeat->getWorkspaceArea(), w, h)) << where << ": repeat";
            if (size.width >= 320) {
                EXPECT_TRUE(besides(deep.repeat->getWorkspaceArea(), deep.menu.getWorkspaceArea()))
                    << where << ": repeat";
            }

            // From 320 pixels wide on, the pointer goes along the rows; in a narrower window,
            // where the levels overlap, straight to the entries.
            const auto reach = [&](Vector2f from, Context& sub, int row) {
                if (size.width >= 320)
                    return walkInto(gui, from, sub, row);
                const Vector2f to = rowMiddle(sub, row);
                gui.mouseMove(to.x, to.y);
                return to;
            };
            p = reach(p, *deep.repeat, 1);
            ASSERT_EQ(deep.menu.getOpenItem(), 3) << where;
            ASSERT_EQ(deep.repeat->getOpenItem(), 1) << where;
            EXPECT_TRUE(insideTheWindow(deep.after->getWorkspaceArea(), w, h)) << where << ": after";
            // Where there is room beside its menu, there; in a narrower window over part of it,
            // away from the pointer.
            if (size.width >= 320) {
                EXPECT_TRUE(besides(deep.after->getWorkspaceArea(), deep.repeat->getWorkspaceArea()))
                    << where << ": after";
            } else {
                EXPECT_FALSE(deep.after->getWorkspaceArea().contains(p)) << where << ": after";
            }

            p = reach(p, *deep.after, 2);
            ASSERT_EQ(deep.repeat->getOpenItem(), 1) << where;
            EXPECT_EQ(deep.after->getHoverItem(), 2) << where;
            gui.mouseDown(p.x, p.y);
            gui.mouseUp(p.x, p.y);
            ASSERT_EQ(callback.commands.size(), 1u) << where;
            EXPECT_EQ(callback.commands[0].second, "context.repeat.after.added") << where;
            EXPECT_EQ(gui.workspace().getPopup(), nullptr) << where;
        }
    }
}

TEST(ContextMenu, AnOpenSubMenuTakesThePointerWhereItLiesOverItsMenus)
{
    MenuFixture f;
    f.gui.mouseMove(120, 110);
    ASSERT_EQ(f.menu.getOpenItem(), 0);
    // Laid over "Quit" (as a narrow window may place it): the pointer there is the sub-menu's.
    f.edit->setPosition(Vector2f(10, 15));
    const Rectf quit = f.menu.getRow(1);
    f.gui.mouseMove(quit.x1 + 15, quit.getCenter().y);
    EXPECT_EQ(f.menu.getOpenItem(), 0);
    EXPECT_EQ(f.menu.getHoverItem(), 0);
    EXPECT_EQ(f.edit->getHoverItem(), 0);
    f.gui.mouseDown(quit.x1 + 15, quit.getCenter().y);
    f.gui.mouseUp(quit.x1 + 15, quit.getCenter().y);
    ASSERT_EQ(f.callback.commands.size(), 1u);
    EXPECT_EQ(f.callback.commands[0].second, "context.Edit.Copy");
}

TEST(ContextMenu, AMenuOpenWhenTheWindowChangesSizeCloses)
{
    MenuFixture f;
    f.gui.mouseMove(120, 110);
    ASSERT_EQ(f.menu.getOpenItem(), 0);
    // The same size again is no change.
    f.gui.fake()->resize(800, 600);
    EXPECT_EQ(f.gui.workspace().getPopup(), &f.menu);
    f.gui.fake()->resize(640, 360);
    EXPECT_EQ(f.gui.workspace().getPopup(), nullptr);
    // A click where it was reaches the tree, not the menu.
    f.gui.click(120, 125);
    EXPECT_TRUE(f.callback.commands.empty());
    f.owner->seen.clear();
    f.gui.click(20, 20);
    EXPECT_TRUE(f.owner->saw("mousedown"));
}

TEST(ContextMenu, AMenuWiderThanTheWindowStartsAtItsLeftEdge)
{
    GuiHarness gui;
    gui.loadEmpty();
    auto* holder = new ProbeControl("holder", 0, 0, 10, 10);
    gui.gui().addControl(holder);
    Context menu;
    menu.addItem("a", "");
    menu.setFixedWidth(1000);
    menu.setPosition(Vector2f(300, 100));
    holder->openPopup(&menu);
    EXPECT_TRUE(test::rectIs(menu.getArea(), 0, 100, 1000, 120));
    // Past the right edge it moves left until it fits.
    menu.setFixedWidth(-1);
    menu.setPosition(Vector2f(790, 100));
    holder->openPopup(&menu);
    EXPECT_TRUE(test::rectIs(menu.getArea(), 762, 100, 800, 120));
    gui.workspace().closePopup();
}

TEST(ContextMenu, SubMenusTakeTheStylesMenuColours)
{
    GuiHarness gui;
    gui.load("<child/>", "<velloria><context><color name='back.color' first='102030' second='405060'/>"
                         "<color name='text.highlight' first='ff0000' second='00ff00'/></context></velloria>");
    auto* owner = new ProbeControl("owner", 0, 0, 50, 50);
    gui.gui().addControl(owner);
    DeepMenu deep;
    deep.menu.setPosition(Vector2f(100, 100));
    owner->openPopup(&deep.menu);
    Vector2f p = rowMiddle(deep.menu, 3);
    gui.mouseMove(p.x, p.y);
    p = rowMiddle(*deep.repeat, 1);
    gui.mouseMove(p.x, p.y);
    ASSERT_EQ(deep.repeat->getOpenItem(), 1);
    for (Context* level : {deep.repeat, deep.after}) {
        EXPECT_TRUE(test::colorNear(level->getColors(Control::PART_BACK, Control::STATE_COLOR).first,
                                    kelmora::Vector4f(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1)))
            << level->getCaption();
        EXPECT_TRUE(test::colorNear(level->getColors(Control::PART_TEXT, Control::STATE_HIGHLIGHT).second,
                                    kelmora::Vector4f(0, 1, 0, 1)))
            << level->getCaption();
    }
    gui.workspace().closePopup();
}
