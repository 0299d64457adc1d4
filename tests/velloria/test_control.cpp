// The control tree: child lists, areas, activation, deletion and purging, notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ts_gui.h"
#include "vlr_container.h"
#include "vlr_contextmenu.h"
#include "vlr_dragobject.h"
#include "vlr_render.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector2f;
using test::ProbeControl;

namespace {

std::vector<std::string> ids(Control& parent, bool inOrder)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < parent.getNumChildren(); ++i)
        out.push_back((inOrder ? parent.getChildInOrder(i) : parent.getChild(i))->getId());
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

// A default Container reports type "container", is visible, is not maximized and has caption
// "control". The loop checks every part and state pair, and only the back part in the colour state
// may hold a non-zero pair.
TEST(ControlTree, DefaultsAndColourTable)
{
    Container c;
    EXPECT_EQ(c.getType(), "container");
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(c.isMaximized());
    EXPECT_EQ(c.getCaption(), "control");
    // Each part/state slot is checked, so a colour written to the wrong slot fails here, with
    // "part.state" printed to name it.
    for (int part = 0; part < Control::PART_COUNT; ++part) {
        for (int state = 0; state < Control::STATE_COUNT; ++state) {
            const ColorPair& pair = c.getColors(part, state);
            if (part == Control::PART_BACK && state == Control::STATE_COLOR) {
                EXPECT_TRUE(test::colorNear(pair.first, {0.1f, 0.1f, 0.1f, 1.0f}, 0.0001f));
                EXPECT_TRUE(test::colorNear(pair.second, {0.0f, 1.0f, 0.0f, 1.0f}, 0.0001f));
            } else {
                // The tolerance is 0 because slots that were never set must be exactly zero, not
                // merely close to it.
                EXPECT_TRUE(test::colorNear(pair.first, {0, 0, 0, 0}, 0.0f)) << part << "." << state;
                EXPECT_TRUE(test::colorNear(pair.second, {0, 0, 0, 0}, 0.0f)) << part << "." << state;
            }
        }
    }
}

TEST(ControlTree, AddControlKeepsBothListsAndAppendsOutOfRangeIndices)
{
    Container parent;
    // Trace of the first three calls: -1 appends a; index 0 puts b in front of a; index 1 puts c
    // between them, so the order is b, c, a.
    parent.addControl(new ProbeControl("a"), -1);
    parent.addControl(new ProbeControl("b"), 0);
    parent.addControl(new ProbeControl("c"), 1);
    // Indices past the end or below -1 append instead of corrupting the lists.
    parent.addControl(new ProbeControl("d"), 17);
    // -5 is below -1, so like 17 it appends after d.
    parent.addControl(new ProbeControl("e"), -5);
    // Nothing has been activated yet, so getChild order and getChildInOrder order are the same.
    EXPECT_EQ(ids(parent, false), (Ids{"b", "c", "a", "d", "e"}));
    EXPECT_EQ(ids(parent, true), (Ids{"b", "c", "a", "d", "e"}));
    EXPECT_EQ(parent.getChild(0)->getParent(), &parent);
    // Index 5 is one past the last child. Both getters return null for it instead of reading out
    // of range.
    EXPECT_EQ(parent.getChild(5), nullptr);
    EXPECT_EQ(parent.getChildInOrder(5), nullptr);
    // The first child gives an unstyled parent its type name as style class.
    EXPECT_EQ(parent.getStyleClass(), "container");
    // Receiving a style class from its first child does not make the parent count as styled.
    EXPECT_FALSE(parent.isStyled());
}

TEST(ControlTree, DeleteControlAndDeleteChild)
{
    std::vector<std::string> deaths;
    Container parent;
    for (const char* id : {"a", "b", "c"}) {
        auto* child = new ProbeControl(id);
        // Each ProbeControl appends its id to deaths when it is destroyed. The test uses this to
        // see which children a call actually deleted.
        child->deaths = &deaths;
        parent.addControl(child, -1);
    }
    // With three children, index 3 is past the end, so the call removes and destroys nothing.
    parent.deleteControl(3); // not a child: nothing
    EXPECT_EQ(parent.getNumChildren(), 3u);
    parent.deleteControl(1);
    EXPECT_EQ(deaths, (Ids{"b"}));
    EXPECT_EQ(ids(parent, true), (Ids{"a", "c"}));
    // The stranger lives on the stack and is not a child of parent. deleteChild must leave it and
    // the list untouched, and it has no deaths pointer, so nothing is recorded when it goes out of
    // scope.
    ProbeControl stranger("x");
    parent.deleteChild(&stranger);
    // After b was removed, index 1 holds c. deleteChild takes it out of both lists and destroys
    // it.
    parent.deleteChild(parent.getChild(1));
    EXPECT_EQ(deaths, (Ids{"b", "c"}));
    EXPECT_EQ(ids(parent, false), (Ids{"a"}));
}

// A child whose destructor walks its siblings: the lists are already out of reach.
class SiblingWalker : public ProbeControl {
public:
    using ProbeControl::ProbeControl;
    // The destructor reads its parent's child list while it runs. The expected empty visited
    // string shows that by then the parent's list is already empty, so no destructor reaches a
    // sibling that may already be freed.
    ~SiblingWalker() override
    {
        Control* parent = getParent();
        for (uint32_t i = 0; i < parent->getNumChildren(); ++i)
            visited += parent->getChild(i)->getId();
    }
    // The string is static so it outlives the destroyed children. Because it also persists between
    // tests, the test clears it first.
    static std::string visited;
};
std::string SiblingWalker::visited;

TEST(ControlTree, DeleteAllControlsMovesTheListsAsideFirst)
{
    SiblingWalker::visited.clear();
    std::vector<std::string> deaths;
    auto* parent = new Container();
    for (const char* id : {"a", "b", "c"}) {
        auto* child = new SiblingWalker(id);
        child->deaths = &deaths;
        parent->addControl(child, -1);
    }
    // An active child is set before the bulk delete so the test can check that deleteAllControls
    // also resets it to null.
    parent->setActiveChild(parent->getChild(0));
    parent->deleteAllControls();
    // Children are destroyed in list order: a, then b, then c.
    EXPECT_EQ(deaths, (Ids{"a", "b", "c"}));
    EXPECT_EQ(SiblingWalker::visited, "");
    EXPECT_EQ(parent->getNumChildren(), 0u);
    EXPECT_EQ(parent->getChildInOrder(0), nullptr);
    EXPECT_EQ(parent->getActiveChild(), nullptr);
    // The destructor takes the same path.
    for (const char* id : {"d", "e"}) {
        auto* child = new SiblingWalker(id);
        child->deaths = &deaths;
        parent->addControl(child, -1);
    }
    // Deleting the parent destroys d and e through the same path, so visited stays empty here as
    // well.
    delete parent;
    EXPECT_EQ(deaths, (Ids{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(SiblingWalker::visited, "");
}

TEST(ControlAreas, OffsetMaximizedAndAbsolute)
{
    Container root;
    // Root sits at (100,50)-(500,450). Every absolute area below is built from this origin.
    root.setArea(100, 50, 500, 450);
    auto* parent = new Container();
    parent->setArea(20, 30, 220, 130);
    root.addControl(parent, -1);
    auto* child = new Container();
    child->setArea(10, 100, 60, 120);
    auto* filler = new Container();
    filler->setArea(1, 2, 3, 4);
    filler->setMaximized(true);
    parent->addControl(child, -1);
    parent->addControl(filler, -1);

    // An offset of (0,-50) makes the child report y 100-(-50)=150 to 120+50=170. The maximized
    // filler ignores the offset and fills the parent's 200x100 size at the origin.
    parent->setChildOffset(Vector2f(0, -50));
    EXPECT_TRUE(test::rectIs(child->getArea(), 10, 150, 60, 170));
    EXPECT_TRUE(test::rectIs(filler->getArea(), 0, 0, 200, 100));
    // Absolute x1 = root 100 + parent 20 + child 10 = 130, and y1 = 50 + 30 + 150 = 230. For the
    // filler the sums are 120 and 80, which extend by the parent's size to 320 and 180.
    EXPECT_TRUE(test::rectIs(child->getAbsoluteArea(), 130, 230, 180, 250));
    EXPECT_TRUE(test::rectIs(filler->getAbsoluteArea(), 120, 80, 320, 180));
    // Once it is no longer maximized, the filler returns to its stored (1,2,3,4) shifted by the
    // offset, which gives (1,52,3,54).
    filler->setMaximized(false);
    EXPECT_TRUE(test::rectIs(filler->getArea(), 1, 52, 3, 54));

    Container orphan;
    orphan.setArea(5, 6, 7, 8);
    // Without a parent there is nothing to fill, so a maximized orphan keeps its own area.
    orphan.setMaximized(true);
    EXPECT_TRUE(test::rectIs(orphan.getArea(), 5, 6, 7, 8));
    EXPECT_TRUE(test::rectIs(orphan.getAbsoluteArea(), 5, 6, 7, 8));

    // setPosition moves the stored area and keeps its 2x2 size: (50,60) becomes (50,60,52,62).
    orphan.setPosition(Vector2f(50, 60));
    EXPECT_TRUE(test::rectIs(orphan.getStoredArea(), 50, 60, 52, 62));
}

TEST(ControlAreas, BoundsUniteVisibleChildrenAsTheyReportThemselves)
{
    Container parent;
    parent.setArea(0, 0, 10, 10);
    auto* visible = new Container();
    visible->setArea(5, 5, 40, 30);
    auto* hidden = new Container();
    hidden->setArea(-100, -100, 500, 500);
    hidden->setVisible(false);
    parent.addControl(visible, -1);
    parent.addControl(hidden, -1);
    // The parent's (0,0,10,10) united with the visible child's (5,5,40,30) gives (0,0,40,30). The
    // hidden child's large area is left out.
    EXPECT_TRUE(test::rectIs(parent.getBounds(), 0, 0, 40, 30));
}

TEST(ControlTree, FindByPositionTakesTheTopmostVisibleAndGoesDeep)
{
    Container root;
    root.setArea(0, 0, 800, 600);
    auto* below = new ProbeControl("below", 0, 0, 100, 100);
    auto* above = new ProbeControl("above", 50, 50, 150, 150);
    auto* inner = new ProbeControl("inner", 10, 10, 20, 20);
    auto* hidden = new ProbeControl("hidden", 0, 0, 800, 600);
    hidden->setVisible(false);
    above->addControl(inner, -1);
    root.addControl(below, -1);
    root.addControl(above, -1);
    root.addControl(hidden, -1);
    // At (55,55) below and above overlap. above was added later, so it is on top and wins.
    EXPECT_EQ(root.getControlAt(Vector2f(55, 55)), above);
    // At (65,65) the point is at (15,15) inside above. That falls in inner's (10..20) range, so
    // the deepest control is returned.
    EXPECT_EQ(root.getControlAt(Vector2f(65, 65)), inner);
    EXPECT_EQ(root.getControlAt(Vector2f(10, 10)), below);
    // Like the comment says, (150,150) is above's maximum corner, and no other visible control
    // covers it. The hidden control covers it but is skipped.
    EXPECT_EQ(root.getControlAt(Vector2f(150, 150)), nullptr); // max edges are outside
}

TEST(ControlTree, FindByIdIgnoresVisibilityAndPrefersTheControlItself)
{
    Container root;
    root.setId("x");
    auto* hidden = new Container();
    hidden->setId("deep");
    hidden->setVisible(false);
    auto* twin = new Container();
    twin->setId("x");
    root.addControl(twin, -1);
    root.addControl(hidden, -1);
    // The search checks the control itself before its children, so root wins over twin, which has
    // the same id.
    EXPECT_EQ(root.findControl("x"), &root);
    // The search is by id only, so the invisible control is still found.
    EXPECT_EQ(root.findControl("deep"), hidden);
    EXPECT_EQ(root.findControl("none"), nullptr);
}

TEST(ControlTree, ActivationRaisesTheChainButNotTheWorkspaceChildren)
{
    Workspace workspace;
    auto* first = new Container();
    first->setId("first");
    auto* second = new Container();
    second->setId("second");
    workspace.addControl(first, -1);
    workspace.addControl(second, -1);
    auto* a = new Container();
    a->setId("a");
    auto* b = new Container();
    b->setId("b");
    first->addControl(a, -1);
    first->addControl(b, -1);
    auto* leaf = new Container();
    leaf->setId("leaf");
    a->addControl(leaf, -1);

    // Activating leaf records each link upward: a's active child becomes leaf and first's becomes
    // a. In first's getChild list, a moves to the end (b, a), while its getChildInOrder list stays
    // a, b.
    leaf->setActiveChild(nullptr);
    EXPECT_EQ(leaf->getActiveChild(), nullptr);
    EXPECT_EQ(a->getActiveChild(), leaf);
    EXPECT_EQ(first->getActiveChild(), a);
    EXPECT_EQ(ids(*first, false), (Ids{"b", "a"}));
    EXPECT_EQ(ids(*first, true), (Ids{"a", "b"}));
    // The workspace records nothing and keeps its loaded order.
    EXPECT_EQ(workspace.getActiveChild(), nullptr);
    EXPECT_EQ(ids(workspace, false), (Ids{"first", "second"}));

    // Activating elsewhere clears every chain below the workspace.
    second->setActiveChild(nullptr);
    EXPECT_EQ(first->getActiveChild(), nullptr);
    EXPECT_EQ(a->getActiveChild(), nullptr);
    // leaf is activated and then b. a loses its active child because first's chain now runs
    // through b.
    leaf->setActiveChild(nullptr);
    b->setActiveChild(nullptr);
    EXPECT_EQ(first->getActiveChild(), b);
    EXPECT_EQ(a->getActiveChild(), nullptr);

    // Activating a workspace child directly records nothing in the workspace and clears that
    // child's own active child.
    workspace.setActiveChild(first);
    EXPECT_EQ(workspace.getActiveChild(), nullptr);
    EXPECT_EQ(first->getActiveChild(), nullptr);
}

TEST(ControlTree, NotifyBubblesToTheNearestCallbacksAndCommandsStayPut)
{
    test::RecordingCallback top;
    test::RecordingCallback middle;
    Container root;
    root.addCallback(&top);
    auto* group = new Container();
    root.addControl(group, -1);
    auto* leaf = new Container();
    group->addControl(leaf, -1);

    // Neither leaf nor group has callbacks, so the notification bubbles up to root's callback. It
    // is recorded with leaf as the source and the code 14 carried by NOTIFY_KEY_MOVED.
    leaf->notify(NOTIFY_KEY_MOVED);
    ASSERT_EQ(top.codes.size(), 1u);
    EXPECT_EQ(top.codes[0], std::make_pair(static_cast<Control*>(leaf), 14));

    group->addCallback(&middle);
    // The same callback is registered twice and is not merged. The single notify below therefore
    // produces two records in middle and none in top, because bubbling stops at the nearest
    // control that has callbacks.
    group->addCallback(&middle);
    // The second argument replaces the recorded source: middle sees root, not leaf.
    leaf->notify(NOTIFY_PRESSED, &root);
    EXPECT_EQ(top.codes.size(), 1u);
    ASSERT_EQ(middle.codes.size(), 2u);
    EXPECT_EQ(middle.codes[1].first, &root);

    // leaf has no callbacks and its "x.y" command reaches nobody. Commands do not bubble, so top
    // stays empty. group's "a.b" is recorded twice by the double-registered middle.
    leaf->sendCommand(leaf, "x.y");
    group->sendCommand(leaf, "a.b");
    EXPECT_TRUE(top.commands.empty());
    ASSERT_EQ(middle.commands.size(), 2u);
    EXPECT_EQ(middle.commands[0].second, "a.b");

    group->clearCallbacks();
    // With group's callbacks cleared, the notification from markDeleted bubbles past group to top
    // with code 6. The control is only flagged, not destroyed.
    leaf->markDeleted();
    ASSERT_EQ(top.codes.size(), 2u);
    EXPECT_EQ(top.codes[1], std::make_pair(static_cast<Control*>(leaf), 6));
    EXPECT_TRUE(leaf->isMarkedDeleted());

    Container alone;
    // With no callbacks and no parent, the notification is dropped and nothing fails.
    alone.notify(1); // no callbacks, no parent: dropped
}

TEST(ControlTree, PurgeDeletesMarkedChildrenEverywhereAndLeavesTheRest)
{
    std::vector<std::string> deaths;
    Workspace workspace;
    auto make = [&](const char* id) {
        auto* p = new ProbeControl(id);
        p->deaths = &deaths;
        return p;
    };
    auto* a = make("a");
    auto* b = make("b");
    auto* c = make("c");
    workspace.addControl(a, -1);
    workspace.addControl(b, -1);
    workspace.addControl(c, -1);
    auto* b1 = make("b1");
    auto* b2 = make("b2");
    b->addControl(b1, -1);
    b->addControl(b2, -1);
    // b2 becomes b's active child so the test can check that the purge also clears the active
    // link.
    b->setActiveChild(b2);

    a->markDeleted();
    b2->markDeleted();
    c->markDeleted();
    EXPECT_TRUE(deaths.empty());
    // The purge is what destroys marked controls, at any depth: a, b2 and c, in that order. They
    // are removed from both lists of their parents, and b's active child is reset.
    workspace.purgeDeleted();
    EXPECT_EQ(deaths, (Ids{"a", "b2", "c"}));
    EXPECT_EQ(ids(workspace, false), (Ids{"b"}));
    EXPECT_EQ(ids(workspace, true), (Ids{"b"}));
    EXPECT_EQ(ids(*b, true), (Ids{"b1"}));
    EXPECT_EQ(b->getActiveChild(), nullptr);
}

TEST(ControlTree, PurgingAModalChildClearsTheModalStateFirst)
{
    Workspace workspace;
    auto* window = new Container();
    workspace.addControl(window, -1);
    auto* dialog = new Container();
    auto* other = new Container();
    window->addControl(dialog, -1);
    window->addControl(other, -1);
    // setModal registers the dialog with the workspace as its modal control.
    dialog->setModal(true);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(workspace.getModalControl(), dialog);
    dialog->markDeleted();
    // Purging the modal dialog clears the workspace's modal control. other remains the only child
    // in both lists, and no active child is left behind.
    workspace.purgeDeleted();
    EXPECT_EQ(workspace.getModalControl(), nullptr);
    EXPECT_EQ(window->getNumChildren(), 1u);
    EXPECT_EQ(window->getChild(0), other);
    EXPECT_EQ(window->getChildInOrder(0), other);
    EXPECT_EQ(window->getActiveChild(), nullptr);
}

TEST(ControlTree, ForwardingWithoutWorkspaceAnswersNothing)
{
    Container alone;
    // With no workspace above it, each forwarding getter answers null or false, and the forwarding
    // setters do nothing.
    EXPECT_EQ(alone.getDisplay(), nullptr);
    EXPECT_EQ(alone.getWorkspace(), nullptr);
    EXPECT_EQ(alone.getDragObject(), nullptr);
    EXPECT_FALSE(alone.setModalControl(&alone));
    EXPECT_EQ(alone.getModalControl(), nullptr);
    EXPECT_FALSE(alone.isModal());
    EXPECT_EQ(alone.getRender(), nullptr);
    EXPECT_EQ(alone.getPopup(), nullptr);
    alone.setDragObject(nullptr);
    alone.closePopup();
    Context menu;
    // Even without a workspace, openPopup makes the opener the menu's parent, but the menu is not
    // put in the child lists.
    alone.openPopup(&menu);
    EXPECT_EQ(menu.getParent(), &alone); // the opener becomes the parent, outside the lists
    EXPECT_EQ(alone.getNumChildren(), 0u);

    Container orphan; // no parent to ask for a style
    xml::IteratorConst style = orphan.getStyle("container");
    // Without a parent to supply a style, advancing the returned iterator gives false.
    EXPECT_FALSE(++style);
    orphan.setStyle("container");
    Render render; // no display: sets up nothing
    // A Render with no display sets nothing up, so its time stays 0.
    render.setupDraw(Vector2f(10, 10), Vector2f(0, 0));
    EXPECT_EQ(render.getTime(), 0.0f);
}

TEST(ControlTree, ADestroyedControlLeavesNoPointerInTheWorkspace)
{
    Workspace workspace;
    auto* window = new Container();
    workspace.addControl(window, -1);
    auto* dialog = new Container();
    auto* opener = new Container();
    auto* source = new Container();
    window->addControl(dialog, -1);
    window->addControl(opener, -1);
    window->addControl(source, -1);
    // The menu lives on the stack and is never added to window's lists. Deleting its opener must
    // only clear the workspace's popup pointer.
    Context menu;

    dialog->setModal(true);
    // Deleting the modal dialog clears the workspace's modal control straight away, without a
    // purge.
    window->deleteChild(dialog);
    EXPECT_EQ(workspace.getModalControl(), nullptr);

    opener->openPopup(&menu);
    ASSERT_EQ(workspace.getPopup(), &menu);
    window->deleteChild(opener);
    EXPECT_EQ(workspace.getPopup(), nullptr);

    {
        // This context menu is both a child of window and the open popup. Deleting it as a child
        // must clear the popup pointer too.
        auto* own = new Context();
        window->addControl(own, -1);
        window->openPopup(own);
        ASSERT_EQ(workspace.getPopup(), own);
        window->deleteChild(own);
        EXPECT_EQ(workspace.getPopup(), nullptr);
    }

    // The drag object refers to source. Deleting source deletes the drag object as well and leaves
    // the workspace with none.
    workspace.setDragObject(new TextDragObject(source));
    window->deleteChild(source);
    EXPECT_EQ(workspace.getDragObject(), nullptr); // deleted with its source (ASan checks)

    // The whole window at once, with a modal grandchild and a drag from inside.
    auto* inner = new Container();
    window->addControl(inner, -1);
    inner->setModal(true);
    workspace.setDragObject(new TextDragObject(inner));
    // Deleting the window deletes its whole subtree. This clears both the modal grandchild and the
    // drag object started from inside it.
    workspace.deleteChild(window);
    EXPECT_EQ(workspace.getModalControl(), nullptr);
    EXPECT_EQ(workspace.getDragObject(), nullptr);
}
