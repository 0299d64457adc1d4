// Tree view: loading nested items, expanding and collapsing by marker or double click,
// selecting with code 18, removing items, and who deletes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ts_gui.h"
#include "ts_log_capture.h"
#include "vlr_treeview.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;

namespace {

// A view filling a 200 x 300 frame at the workspace's origin. Font rows are 16 high, Alpha's
// row 40; rows start 3 below the top. Collapsed: Alpha y 3..43, Beta 43..59, Gamma 59..75.
// Markers are 8 wide from x = 3 + 10 * depth.
struct TreeFixture {
    test::LogCapture log;
    GuiHarness gui;
    TreeView* view = nullptr;
    test::RecordingCallback callback;

    TreeFixture()
    {
        gui.load("<child><frame><area w='200' h='300'/><child><treeview id='t'>"
                 "<item id='a' text='Alpha' size='40.7'>"
                 "<item id='a1' text='One' size='99'><item id='a1x' text='Deep'/></item>"
                 "<item id='a2' text='Two'/></item>"
                 "<item id='b' text='Beta'/>"
                 "<item id='c' text='Gamma'><item id='c1' text='Three'/></item>"
                 "</treeview></child></frame></child>");
        view = gui.find<TreeView>("t");
        view->addCallback(&callback);
    }

    ~TreeFixture() { EXPECT_FALSE(log.contains("[error]")); }

    TreeItem* top(size_t i) { return view->getRoot()->children[i]; }
};

} // namespace

TEST(TreeView, LoadedItemsStartCollapsed)
{
    TreeFixture f;
    EXPECT_TRUE(f.view->isMaximized());
    EXPECT_TRUE(test::rectIs(f.view->getArea(), 0, 0, 200, 300));
    ASSERT_EQ(f.view->getRoot()->children.size(), 3u);
    EXPECT_FALSE(f.view->getRoot()->collapsed);
    TreeItem* alpha = f.top(0);
    EXPECT_EQ(alpha->id, "a");
    EXPECT_EQ(alpha->text, "Alpha");
    EXPECT_EQ(alpha->rowHeight, 40); // truncated toward zero
    ASSERT_EQ(alpha->children.size(), 2u);
    EXPECT_EQ(alpha->children[0]->rowHeight, -1); // only top-level items read "size"
    EXPECT_EQ(alpha->children[0]->children[0]->text, "Deep");
    for (TreeItem* item : {alpha, alpha->children[0], alpha->children[1], f.top(1), f.top(2)})
        EXPECT_TRUE(item->collapsed) << item->id;
    EXPECT_EQ(f.view->getSelected(), nullptr);

    // Sizes that read as no number, or that no int can hold.
    struct Case {
        const char* size;
        int height;
    };
    for (const Case& c : std::vector<Case>{{"-5.9", -5}, {"abc", 0}, {"1e30", -1}, {"", -1}, {"12", 12}}) {
        GuiHarness gui;
        gui.load(std::string("<child><treeview id='t'><item text='x' size='") + c.size + "'/></treeview></child>");
        EXPECT_EQ(gui.find<TreeView>("t")->getRoot()->children[0]->rowHeight, c.height) << c.size;
    }
}

TEST(TreeView, TheMarkerExpandsAndCollapses)
{
    TreeFixture f;
    f.gui.click(5, 10); // Alpha's "+"
    EXPECT_FALSE(f.top(0)->collapsed);
    EXPECT_TRUE(f.callback.codes.empty());
    // Expanded: One y 43..59 with its marker at x 13..21, Two 59..75, Beta 75..91.
    f.gui.click(15, 50);
    EXPECT_FALSE(f.top(0)->children[0]->collapsed);
    // Deep 59..75 now; Two 75..91. A press left of One's marker selects it.
    f.gui.click(5, 50);
    EXPECT_EQ(f.view->getSelected(), f.top(0)->children[0]);
    f.gui.click(30, 80);
    EXPECT_EQ(f.view->getSelected(), f.top(0)->children[1]);

    f.gui.click(10, 42); // Alpha's marker again, at the bottom of its 40-pixel row
    EXPECT_TRUE(f.top(0)->collapsed);
    f.gui.click(12, 42); // just right of the marker: a selection
    EXPECT_EQ(f.view->getSelected(), f.top(0));
    EXPECT_TRUE(f.top(0)->collapsed);

    // Beta has no children: its marker box is empty, a press there selects.
    f.gui.click(5, 50);
    EXPECT_EQ(f.view->getSelected(), f.top(1));
    EXPECT_TRUE(f.top(1)->collapsed);
    // Above the first row nothing is hit.
    f.callback.codes.clear();
    f.gui.click(50, 1);
    EXPECT_TRUE(f.callback.codes.empty());
}

TEST(TreeView, ClickingARowSelectsAndSendsEighteen)
{
    TreeFixture f;
    f.gui.click(60, 65); // Gamma's label
    EXPECT_EQ(f.view->getSelected(), f.top(2));
    ASSERT_EQ(f.callback.codes.size(), 1u);
    EXPECT_EQ(f.callback.codes[0].first, f.view);
    EXPECT_EQ(f.callback.codes[0].second, 18);
    EXPECT_TRUE(f.top(2)->collapsed);
    f.gui.click(60, 65); // again: reported again
    EXPECT_EQ(f.callback.codes.size(), 2u);
}

TEST(TreeView, ADoubleClickTogglesAnyRowAndDoesNotSelect)
{
    TreeFixture f;
    f.gui.mouseDown(100, 65, 0, true); // Gamma
    f.gui.mouseUp(100, 65);
    EXPECT_FALSE(f.top(2)->collapsed);
    f.gui.mouseDown(100, 50, 0, true); // Beta, which has no children
    f.gui.mouseUp(100, 50);
    EXPECT_FALSE(f.top(1)->collapsed);
    EXPECT_EQ(f.view->getSelected(), nullptr);
    EXPECT_TRUE(f.callback.codes.empty());
}

TEST(TreeView, RemovingItemsAndOwnership)
{
    TreeFixture f;
    TreeItem* one = f.top(0)->children[0];
    f.view->removeItem(one); // not a top-level item: nothing changes
    EXPECT_EQ(f.view->getRoot()->children.size(), 3u);
    EXPECT_EQ(f.top(0)->children[0], one);

    // A removed top-level item is the caller's again; the selection does not point into it.
    f.gui.click(60, 65);
    TreeItem* gamma = f.top(2);
    f.view->removeItem(gamma);
    EXPECT_EQ(f.view->getRoot()->children.size(), 2u);
    EXPECT_EQ(f.view->getSelected(), nullptr);
    delete gamma;

    // Items added by code are set collapsed and deleted with the view (ASan watches).
    auto* added = new TreeItem("d", "Delta");
    added->collapsed = false;
    added->addChild(new TreeItem("d1", "Four"));
    f.view->addItem(added);
    EXPECT_TRUE(added->collapsed);
    EXPECT_EQ(f.view->getRoot()->children.back(), added);
    f.view->addItem(nullptr);
    EXPECT_EQ(f.view->getRoot()->children.size(), 3u);
}

TEST(TreeView, AnOwnerMayRebuildTheTreeWhenASelectionArrives)
{
    struct Rebuilder : velloria::Callback {
        TreeView* view = nullptr;
        int calls = 0;
        void onCallback(Control*, int) override
        {
            ++calls;
            TreeItem* selected = view->getSelected();
            view->removeItem(selected);
            delete selected;
            view->addItem(new TreeItem("n", "New"));
        }
    };
    TreeFixture f;
    Rebuilder rebuilder;
    rebuilder.view = f.view;
    f.view->clearCallbacks();
    f.view->addCallback(&rebuilder);
    f.gui.click(60, 20); // Alpha, with its children, goes away inside the callback
    EXPECT_EQ(rebuilder.calls, 1);
    ASSERT_EQ(f.view->getRoot()->children.size(), 3u);
    EXPECT_EQ(f.top(0)->text, "Beta");
    EXPECT_EQ(f.top(2)->text, "New");
}
