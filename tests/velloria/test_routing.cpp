// Input from the display through the root and the workspace down the tree: presses, keys,
// hover, drags, pop-ups, modal controls, drag and drop, and the purge after each event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dis_keys.h"
#include "ts_gui.h"
#include "vlr_contextmenu.h"
#include "vlr_dragobject.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Vector2f;
using test::GuiHarness;
using test::ProbeControl;

namespace {

using Names = std::vector<std::string>;

void expectAt(const ProbeControl::Seen& seen, float x, float y)
{
    EXPECT_FLOAT_EQ(seen.position.x, x) << seen.name;
    EXPECT_FLOAT_EQ(seen.position.y, y) << seen.name;
}

// Counts its own destruction, so ownership of drag objects shows.
class CountedDrag : public DragObject {
public:
    CountedDrag(Control* source, int* deaths) : DragObject(source), mDeaths(deaths) {}
    ~CountedDrag() override { ++*mDeaths; }
    std::string getType() override { return "counted"; }

private:
    int* mDeaths;
};

struct Tree {
    GuiHarness gui;
    ProbeControl* frame = new ProbeControl("frame", 100, 50, 400, 350);
    ProbeControl* button = new ProbeControl("button", 10, 30, 90, 50);
    ProbeControl* other = new ProbeControl("other", 500, 50, 700, 350);

    Tree()
    {
        frame->addControl(button, -1);
        gui.gui().addControl(frame);
        gui.gui().addControl(other);
    }
};

} // namespace

TEST(Routing, APressGoesDownOneLevelAtATime)
{
    Tree t;
    t.gui.mouseMove(115, 85);
    t.frame->seen.clear();
    t.button->seen.clear();
    t.gui.mouseDown(115, 85);
    ASSERT_EQ(t.frame->names(), (Names{"mousedown"}));
    EXPECT_FLOAT_EQ(t.frame->seen[0].entry.x, 115);
    EXPECT_FLOAT_EQ(t.frame->seen[0].entry.y, 85);
    // A press that hits no child of the button drags it first.
    ASSERT_EQ(t.button->names(), (Names{"drag", "mousedown"}));
    const ProbeControl::Seen& press = t.button->seen[1];
    EXPECT_FLOAT_EQ(press.entry.x, 15);
    EXPECT_FLOAT_EQ(press.entry.y, 35);
    expectAt(press, 5, 5);
    EXPECT_FLOAT_EQ(press.absolutePosition.x, 115);
    EXPECT_FLOAT_EQ(press.absolutePosition.y, 85);
    EXPECT_FLOAT_EQ(t.button->seen[0].absolutePosition.x, 115);
    EXPECT_EQ(t.frame->getActiveChild(), t.button);
    EXPECT_EQ(t.gui.workspace().getActiveChild(), nullptr);
    EXPECT_TRUE(t.other->seen.empty());
}

TEST(Routing, KeysFollowTheActiveChainElseThePointer)
{
    Tree t;
    t.gui.mouseMove(550, 100);
    t.other->seen.clear();
    t.gui.keyDown(65);
    ASSERT_EQ(t.other->names(), (Names{"keydown"}));
    EXPECT_EQ(t.other->seen[0].key, 65);

    t.gui.click(115, 85);      // into the button inside the frame
    t.gui.mouseMove(300, 300); // still over the frame, away from the button
    t.button->seen.clear();
    t.other->seen.clear();
    t.gui.keyDown(display::KEY_LEFT);
    t.gui.charDown('q');
    t.gui.keyUp(display::KEY_LEFT);
    EXPECT_EQ(t.button->names(), (Names{"keydown", "keychardown", "keyup"}));
    EXPECT_TRUE(t.other->seen.empty());
}

TEST(Routing, HoverFollowsTheLastMoveAndSamePixelMovesAreDropped)
{
    Tree t;
    t.gui.mouseMove(115, 85);
    EXPECT_TRUE(t.frame->isHover());
    EXPECT_TRUE(t.button->isHover());
    t.gui.mouseMove(300, 300);
    EXPECT_TRUE(t.frame->isHover());
    EXPECT_FALSE(t.button->isHover());
    t.gui.mouseMove(600, 300);
    EXPECT_FALSE(t.frame->isHover());
    EXPECT_TRUE(t.other->isHover());

    const size_t before = t.other->seen.size();
    EXPECT_EQ(t.gui.mouseMove(600.4f, 300.9f), 0);
    EXPECT_EQ(t.other->seen.size(), before);
    t.gui.mouseMove(601, 300);
    EXPECT_EQ(t.other->seen.size(), before + 1);
}

TEST(Routing, APressOnNoChildDragsUntilTheRelease)
{
    Tree t;
    t.gui.mouseMove(300, 300);
    t.frame->seen.clear();
    t.gui.mouseDown(300, 300);
    EXPECT_TRUE(t.frame->isDragging());
    ASSERT_GE(t.frame->seen.size(), 2u);
    EXPECT_EQ(t.frame->seen[0].name, "drag");
    EXPECT_FLOAT_EQ(t.frame->seen[0].absolutePosition.x, 300);
    EXPECT_EQ(t.frame->seen[1].name, "mousedown");
    expectAt(t.frame->seen[1], 200, 250);

    // Outside its area it keeps receiving pointer events while dragging.
    t.frame->seen.clear();
    t.gui.mouseMove(750, 580);
    EXPECT_EQ(t.frame->names(), (Names{"mousemove"}));
    t.gui.mouseUp(750, 580);
    EXPECT_FALSE(t.frame->isDragging());
    EXPECT_EQ(t.frame->names(), (Names{"mousemove", "mouseup"}));
    t.gui.mouseMove(760, 590);
    EXPECT_EQ(t.frame->names(), (Names{"mousemove", "mouseup"}));
}

TEST(Routing, HiddenControlsTakeNoPointerEvents)
{
    GuiHarness gui;
    auto* below = new ProbeControl("below", 0, 0, 400, 400);
    auto* hidden = new ProbeControl("hidden", 0, 0, 400, 400);
    hidden->setVisible(false);
    gui.gui().addControl(below);
    gui.gui().addControl(hidden);
    gui.mouseMove(50, 50);
    gui.click(50, 50);
    gui.wheel(1.0f);
    EXPECT_TRUE(hidden->seen.empty());
    EXPECT_EQ(below->names(), (Names{"mousemove", "drag", "mousedown", "mouseup", "mousewheel"}));
}

TEST(Routing, ResultsAndRedrawGoBackToTheDisplay)
{
    GuiHarness gui;
    auto* probe = new ProbeControl("p", 0, 0, 100, 100);
    probe->result = 5;
    gui.gui().addControl(probe);
    gui.fake()->setRedraw(false);
    EXPECT_EQ(gui.mouseDown(10, 10), 5);
    EXPECT_TRUE(gui.fake()->isRedrawRequested());
    EXPECT_EQ(gui.mouseMove(20, 20), 0); // moves always answer 0
    EXPECT_EQ(gui.mouseUp(200, 200), 5); // the pressed probe still takes its release
    EXPECT_EQ(gui.mouseDown(200, 200), 0);
}

TEST(Routing, AnInvisibleWorkspaceIgnoresEverything)
{
    GuiHarness gui;
    auto* probe = new ProbeControl("p", 0, 0, 100, 100);
    gui.gui().addControl(probe);
    probe->markDeleted();
    gui.workspace().setVisible(false);
    gui.click(10, 10);
    EXPECT_TRUE(probe->seen.empty());
    EXPECT_EQ(gui.workspace().getNumChildren(), 1u); // not even purged
}

TEST(Routing, HiddenWhileAButtonIsHeldItStillTakesThatRelease)
{
    // A drag begun while shown ends with its release while hidden; a later move, shown again,
    // drags nothing.
    Tree t;
    t.gui.mouseMove(300, 300);
    t.gui.mouseDown(300, 300);
    ASSERT_TRUE(t.frame->isDragging());
    t.gui.workspace().setVisible(false);
    t.frame->seen.clear();
    t.gui.mouseMove(350, 320);
    t.gui.mouseUp(350, 320);
    EXPECT_FALSE(t.frame->isDragging());
    EXPECT_EQ(t.frame->names(), (Names{"mouseup"}));
    t.gui.workspace().setVisible(true);
    t.gui.mouseMove(750, 580);
    EXPECT_EQ(t.frame->names(), (Names{"mouseup"}));

    // Only the held button's release, once: another button, a second release, or a press made
    // while hidden reach nothing.
    t.gui.mouseDown(300, 300);
    t.gui.workspace().setVisible(false);
    t.frame->seen.clear();
    t.gui.mouseUp(300, 300, 1);
    t.gui.mouseUp(300, 300);
    t.gui.mouseUp(300, 300);
    t.gui.mouseDown(300, 300);
    t.gui.mouseUp(300, 300);
    EXPECT_EQ(t.frame->names(), (Names{"mouseup"}));

    // A dragged object is dropped nowhere unseen.
    t.gui.workspace().setVisible(true);
    int deaths = 0;
    t.gui.mouseDown(150, 100);
    t.gui.workspace().setDragObject(new CountedDrag(t.other, &deaths));
    t.gui.workspace().setVisible(false);
    t.other->seen.clear();
    t.gui.mouseUp(600, 100);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(t.gui.workspace().getDragObject(), nullptr);
    for (const auto& seen : t.other->seen)
        EXPECT_NE(seen.name, "drop");
}

TEST(Routing, AControlMarkedInItsHandlerLivesToTheEndOfTheEvent)
{
    GuiHarness gui;
    std::vector<std::string> deaths;
    auto* doomed = new ProbeControl("doomed", 0, 0, 100, 100);
    doomed->deaths = &deaths;
    bool stillThere = false;
    doomed->onEvent = [&](Event& e) {
        if (e.name == "mousedown")
            doomed->markDeleted();
        stillThere = gui.gui().findControl("doomed") == doomed;
    };
    gui.gui().addControl(doomed);
    gui.mouseDown(10, 10);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(deaths, (Names{"doomed"}));
    EXPECT_EQ(gui.gui().findControl("doomed"), nullptr);
    gui.mouseUp(10, 10);
}

TEST(Routing, APopUpSeesEverythingFirstAndClosesOnTheSecondRelease)
{
    Tree t;
    Context menu;
    menu.addItem("one", "");
    menu.setPosition(Vector2f(600, 400));
    bool opened = false;
    t.other->onEvent = [&](Event& e) {
        if (e.name == "mousedown" && !opened) {
            opened = true;
            t.other->openPopup(&menu);
        }
    };
    t.gui.loadEmpty();
    t.gui.mouseDown(550, 100);
    EXPECT_EQ(t.gui.workspace().getPopup(), &menu);
    EXPECT_EQ(menu.getParent(), t.other);
    EXPECT_TRUE(t.gui.workspace().isJustOpened());
    t.gui.mouseUp(550, 100); // the opening release keeps it open
    EXPECT_EQ(t.gui.workspace().getPopup(), &menu);

    t.other->seen.clear();
    t.frame->seen.clear();
    t.gui.mouseMove(150, 100); // while it is open the tree sees nothing
    EXPECT_TRUE(t.frame->seen.empty());
    EXPECT_TRUE(t.other->seen.empty());
    t.gui.mouseDown(150, 100);
    // A press on no row closes it, and with no pop-up open any more the tree gets the press:
    // the opener, whose own release the pop-up took, is still dragging and takes it.
    EXPECT_EQ(t.gui.workspace().getPopup(), nullptr);
    EXPECT_TRUE(t.frame->seen.empty());
    EXPECT_EQ(t.other->names(), (Names{"drag", "mousedown"}));
    t.gui.mouseUp(150, 100);
    EXPECT_FALSE(t.other->isDragging());
    // Its hover flag is as stale as the last move the tree saw; the next move renews it.
    t.gui.mouseMove(151, 100);
    t.gui.mouseDown(151, 100);
    EXPECT_EQ(t.frame->names(), (Names{"mousemove", "drag", "mousedown"}));
}

TEST(Routing, AReleaseElsewhereClosesAPopUpAfterItSawTheRelease)
{
    Tree t;
    t.gui.loadEmpty();
    Context menu;
    menu.addItem("one", "");
    menu.setPosition(Vector2f(600, 400));
    t.other->openPopup(&menu);
    t.gui.mouseUp(10, 10, 1); // a right release is not the opening one
    EXPECT_EQ(t.gui.workspace().getPopup(), &menu);
    t.gui.mouseUp(10, 10); // the opening left release
    EXPECT_EQ(t.gui.workspace().getPopup(), &menu);
    t.gui.mouseUp(10, 10);
    EXPECT_EQ(t.gui.workspace().getPopup(), nullptr);
    EXPECT_TRUE(t.frame->seen.empty());
}

TEST(Routing, AModalControlTakesEverythingPositionedFromItsParent)
{
    Tree t;
    auto* dialog = new ProbeControl("dialog", 20, 20, 120, 120);
    t.other->addControl(dialog, -1);
    dialog->setModal(true);
    EXPECT_EQ(t.other->getActiveChild(), dialog);

    t.gui.mouseDown(115, 85); // on the frame's button: ignored
    EXPECT_TRUE(t.button->seen.empty());
    EXPECT_TRUE(t.frame->seen.empty());
    ASSERT_FALSE(dialog->seen.empty());
    // Workspace (115, 85) minus the parent's corner (500, 50), minus its own (20, 20).
    EXPECT_EQ(dialog->seen.back().name, "mousedown");
    expectAt(dialog->seen.back(), -405, 15);
    t.gui.mouseUp(115, 85);

    dialog->setModal(false);
    t.gui.mouseDown(115, 85);
    EXPECT_EQ(t.button->names(), (Names{"drag", "mousedown"}));
}

TEST(Routing, AModalControlWithoutParentSitsInWorkspaceCoordinates)
{
    GuiHarness gui;
    ProbeControl orphan("orphan", 10, 10, 200, 200);
    gui.workspace().setModalControl(&orphan);
    gui.mouseDown(30, 40);
    ASSERT_EQ(orphan.names(), (Names{"mousemove", "drag", "mousedown"}));
    expectAt(orphan.seen[2], 20, 30);
    gui.workspace().setModalControl(nullptr);
}

TEST(Routing, DragAndDropDeliversOnceAndTheWorkspaceOwnsTheObject)
{
    Tree t;
    int deaths = 0;
    t.button->onEvent = [&](Event& e) {
        if (e.name == "mousedown")
            t.button->setDragObject(new CountedDrag(t.button, &deaths));
    };
    t.gui.mouseDown(115, 85);
    DragObject* object = t.gui.workspace().getDragObject();
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->getPosition().x, 0);
    t.gui.mouseMove(620, 240);
    EXPECT_FLOAT_EQ(object->getPosition().x, 620);
    EXPECT_FLOAT_EQ(object->getPosition().y, 240);

    std::string droppedType;
    t.other->onEvent = [&](Event& e) {
        if (e.name == "drop" && t.other->getDragObject())
            droppedType = t.other->getDragObject()->getType();
    };
    t.other->seen.clear();
    t.gui.mouseUp(620, 240);
    EXPECT_EQ(droppedType, "counted");
    ASSERT_EQ(t.other->names(), (Names{"mouseup", "drop"}));
    // A drop is delivered directly, its position local to the target.
    EXPECT_FLOAT_EQ(t.other->seen[1].entry.x, 120);
    EXPECT_FLOAT_EQ(t.other->seen[1].entry.y, 190);
    EXPECT_EQ(t.gui.workspace().getDragObject(), nullptr);
    EXPECT_EQ(deaths, 1);

    // Replacing one deletes the old one; the workspace deletes what is left at the end.
    t.gui.workspace().setDragObject(new CountedDrag(t.button, &deaths));
    t.gui.workspace().setDragObject(new CountedDrag(t.button, &deaths));
    EXPECT_EQ(deaths, 2);
    t.gui.mouseUp(790, 590); // over nothing: no drop, but forgotten all the same
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(t.gui.workspace().getDragObject(), nullptr);
    {
        GuiHarness other;
        other.workspace().setDragObject(new CountedDrag(nullptr, &deaths));
    }
    EXPECT_EQ(deaths, 4);
}

TEST(Routing, AcceptsEventAsksTheVisibleSubtree)
{
    GuiHarness gui;
    auto* outer = new ProbeControl("outer", 0, 0, 100, 100);
    auto* inner = new ProbeControl("inner", 10, 10, 20, 20);
    outer->addControl(inner, -1);
    gui.gui().addControl(outer);
    Event e;
    e.position = Vector2f(500, 500);
    EXPECT_FALSE(outer->acceptsEvent(e));
    gui.mouseMove(50, 50);
    EXPECT_TRUE(outer->acceptsEvent(e)); // hovered
    gui.mouseDown(50, 50);
    gui.mouseMove(500, 500);
    EXPECT_FALSE(outer->isHover());
    EXPECT_TRUE(outer->acceptsEvent(e)); // dragging
    gui.mouseUp(500, 500);
    EXPECT_FALSE(outer->acceptsEvent(e));
    gui.mouseDown(15, 15);
    gui.mouseMove(500, 500);
    EXPECT_FALSE(outer->isDragging());
    EXPECT_TRUE(outer->acceptsEvent(e)); // its child drags
    inner->setVisible(false);
    EXPECT_FALSE(outer->acceptsEvent(e));
}
