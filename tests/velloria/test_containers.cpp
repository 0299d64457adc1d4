// Flow, LayoutStack and Panel arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ts_gui.h"
#include "vlr_container.h"
#include "vlr_flow.h"
#include "vlr_frame.h"
#include "vlr_layoutstack.h"
#include "vlr_panel.h"
#include "vlr_workspace.h"
#include "xml_parser.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector2f;

namespace {

// Puts the corner at (3, 4) whatever the size, which is why the stack tests expect 3 or 4 on the
// cross axis; the returned control is unowned until it is added to a parent.
Control* box(float height, float width = 50.0f)
{
    auto* c = new Container();
    c->setArea(3, 4, 3 + width, 4 + height);
    return c;
}

} // namespace

TEST(Flow, FixedSizesAndRoundedShares)
{
    struct Case {
        std::vector<float> sizes; // as setSize / minus setPercent
        float extent;
        std::vector<float> starts;
        float end;
    };
    // Weighted children share what fixed sizes leave. For example, {20, -1, -2} in 300 leaves 280,
    // split 1:2 into about 93.3 and 186.7, so the third child starts at 113. In {10, 0, 10} a zero
    // size still places a child of zero height, and the flow's unused 20 pixels stay empty.
    const Case cases[] = {
        {{20, -1, -2}, 300, {0, 20, 113}, 300},    {{-50, -50}, 200, {0, 100}, 200}, {{-1, -3}, 200, {0, 50}, 200},
        {{250, -1, 100}, 300, {0, 250, 250}, 350}, // weighted children get 0, the rest runs past
        {{10, 0, 10}, 40, {0, 10, 10}, 20},
    };
    for (const Case& c : cases) {
        Flow flow;
        flow.setArea(0, 0, 80, c.extent);
        std::vector<Control*> children;
        for (float size : c.sizes) {
            Control* child = new Container();
            flow.addControl(child, -1);
            // A negative entry stands for setPercent with its magnitude, so -2 gives a weight of
            // 2.
            if (size < 0)
                flow.setPercent(child, -size);
            else
                flow.setSize(child, size);
            children.push_back(child);
        }
        flow.layout();
        for (size_t i = 0; i < children.size(); ++i) {
            const Rectf a = children[i]->getArea();
            EXPECT_FLOAT_EQ(a.y1, c.starts[i]) << "child " << i << " of extent " << c.extent;
            EXPECT_FLOAT_EQ(a.x1, 0);
            EXPECT_FLOAT_EQ(a.x2, 80);
        }
        // Checking the last child's far edge shows both a remainder filled to the extent and, in
        // the 250 + 100 case, a run past 300 to 350.
        EXPECT_FLOAT_EQ(children.back()->getArea().y2, c.end);
    }
}

TEST(Flow, HorizontalHiddenAndDeletedChildren)
{
    Workspace root; // styles are looked up through a workspace
    auto* flowControl = new Flow();
    root.addControl(flowControl, -1);
    Flow& flow = *flowControl;
    flow.setDirection(Flow::HORIZONTAL);
    flow.setArea(0, 0, 300, 40);
    Control* fixed = new Container();
    Control* gone = new Container();
    Control* hidden = new Container();
    Control* shared = new Container();
    for (Control* c : {fixed, gone, hidden, shared})
        flow.addControl(c, -1);
    flow.setSize(fixed, 40);
    flow.setSize(gone, 200);
    flow.setPercent(hidden, 1);
    flow.setPercent(shared, 1);
    hidden->setVisible(false);
    // Only the fixed 40 is left, so the 260 that remains is halved between the two weighted
    // children, 130 each.
    flow.deleteChild(gone);
    flow.layout();
    // The deleted child's 200 pixels no longer count; the hidden one keeps its share.
    EXPECT_TRUE(test::rectIs(fixed->getArea(), 0, 0, 40, 40));
    EXPECT_TRUE(test::rectIs(hidden->getArea(), 40, 0, 170, 40));
    EXPECT_TRUE(test::rectIs(shared->getArea(), 170, 0, 300, 40));
    // A weighted child reports its weight negated, the same encoding the Case table uses.
    EXPECT_FLOAT_EQ(flow.getSize(shared), -1);
    EXPECT_FLOAT_EQ(flow.getSize(&flow), 0); // unknown: 0

    // Every applyStyle lays out again.
    flow.setArea(0, 0, 100, 40);
    // Disturbing the child shows that applyStyle recomputes it: 100 - 40 = 60 is halved to 30,
    // putting the child at 70..100. The two calls give the same result.
    shared->setArea(0, 0, 1, 1);
    flow.applyStyle();
    flow.applyStyle();
    EXPECT_TRUE(test::rectIs(shared->getArea(), 70, 0, 100, 40));
}

TEST(LayoutStack, StacksInInsertionOrderReversedByDefault)
{
    struct Case {
        bool reverse;
        bool vertical;
        std::vector<std::string> order; // from the top or left
    };
    const Case cases[] = {
        {false, true, {"R", "Q", "P"}},
        {true, true, {"P", "Q", "R"}},
        {false, false, {"R", "Q", "P"}},
    };
    for (const Case& c : cases) {
        Container parent;
        auto* stackControl = new LayoutStack();
        parent.addControl(stackControl, -1);
        LayoutStack& stack = *stackControl;
        stack.setArea(10, 20, 210, 30);
        if (!c.vertical)
            stack.setHorizontal();
        stack.setReverse(c.reverse);
        const float sizes[] = {20, 30, 40};
        const char* names[] = {"P", "Q", "R"};
        for (int i = 0; i < 3; ++i) {
            // Square boxes, so the sizes 20, 30 and 40 hold along either axis.
            Control* child = box(sizes[i], sizes[i]);
            child->setId(names[i]);
            stack.addControl(child, -1);
        }
        // Raising a child by activating it changes nothing.
        Control* raised = stack.getChild(1);
        // This moves Q to the last child index, yet the expected order below stays R, Q, P.
        raised->setActiveChild(nullptr);
        ASSERT_EQ(stack.getChild(2), raised);
        stack.restack(true);
        // Positions are relative to the stack, so they start at 0 rather than at its y1 of 20.
        float position = 0;
        for (const std::string& id : c.order) {
            const Rectf a = stack.findControl(id)->getArea();
            EXPECT_FLOAT_EQ(c.vertical ? a.y1 : a.x1, position) << id;
            EXPECT_FLOAT_EQ(c.vertical ? a.x1 : a.y1, c.vertical ? 3 : 4) << id;
            position += c.vertical ? a.getHeight() : a.getWidth();
        }
        // The stack keeps its corner and width and takes the union's height.
        const Rectf own = stack.getArea();
        EXPECT_FLOAT_EQ(own.x1, 10);
        EXPECT_FLOAT_EQ(own.y1, 20);
        EXPECT_FLOAT_EQ(own.x2, 210);
        // The vertical height is 20 + 30 + 40 = 90; the horizontal height is that of the tallest
        // box, 40.
        EXPECT_FLOAT_EQ(own.getHeight(), c.vertical ? 90 : 40);
    }
}

TEST(LayoutStack, HiddenChildrenTakeNoSpaceAndAnEmptyStackKeepsItsArea)
{
    LayoutStack stack;
    stack.setArea(0, 0, 100, 7);
    Control* hidden = box(25);
    hidden->setVisible(false);
    stack.addControl(hidden, -1);
    // A stack holding only hidden children keeps its own height of 7 and leaves the hidden child
    // where box put it.
    EXPECT_TRUE(test::rectIs(stack.getArea(), 0, 0, 100, 7));
    EXPECT_TRUE(test::rectIs(hidden->getArea(), 3, 4, 53, 29));
    stack.addControl(box(20), -1);
    stack.addControl(box(30), -1);
    // Only the visible boxes count: 20 + 30.
    EXPECT_FLOAT_EQ(stack.getArea().getHeight(), 50);
    EXPECT_TRUE(test::rectIs(hidden->getArea(), 3, 4, 53, 29));
    // Index 2 is the box of 30, so only the 20 remains.
    stack.deleteControl(2);
    EXPECT_FLOAT_EQ(stack.getArea().getHeight(), 20);
}

TEST(LayoutStack, AScrolledParentDoesNotMoveTheStack)
{
    Container timeline;
    timeline.setArea(0, 0, 800, 400);
    auto* stack = new LayoutStack();
    timeline.addControl(stack, -1);
    stack->setArea(100, 40, 300, 50);
    stack->addControl(box(20), -1);
    timeline.setChildOffset(Vector2f(-35, 12));
    for (int i = 0; i < 5; ++i) {
        stack->restack(true);
        stack->addControl(box(10), -1);
    }
    // Twenty plus five boxes of ten makes 70, so the stored area ends at 110 however often restack
    // runs.
    EXPECT_TRUE(test::rectIs(stack->getStoredArea(), 100, 40, 300, 110));
    // The reported area removes the parent's offset of (-35, 12) from the stored one: 100 + 35 =
    // 135 and 40 - 12 = 28.
    EXPECT_TRUE(test::rectIs(stack->getArea(), 135, 28, 335, 98));

    // Nor does scrolling the stack itself move its children.
    stack->setChildOffset(Vector2f(0, 25));
    stack->restack(true);
    stack->restack(true);
    // The first box, of 20, sits below the five boxes of 10 that were added after it, so it starts
    // at y 50.
    EXPECT_TRUE(test::rectIs(stack->getChildInOrder(0)->getStoredArea(), 3, 50, 53, 70));
}

TEST(LayoutStack, LoadReadsDirectionAndReverse)
{
    test::GuiHarness gui;
    xml::XmlParser document;
    document.parse("<velloria><layoutstack direction='horisontal' reverse='on'><child>"
                   "<frame id='a'><area w='30' h='5'/></frame><frame id='b'><area w='20' h='9'/></frame>"
                   "</child></layoutstack></velloria>");
    xml::IteratorConst element(&document);
    // The iterator is advanced once before load, and the assertion stops the test if there is no
    // element to read.
    ASSERT_TRUE(++element);
    LayoutStack stack;
    stack.load(element);
    EXPECT_FALSE(stack.isVertical());
    EXPECT_TRUE(stack.isReverse());
    EXPECT_FLOAT_EQ(stack.findControl("a")->getArea().x1, 0);
    // With reverse on, the first frame stays at the left and the second starts after the first's
    // width of 30.
    EXPECT_FLOAT_EQ(stack.findControl("b")->getArea().x1, 30);
}

TEST(Panel, TheInnerFrameHoldsTheChildrenAndFollowsThePanel)
{
    auto* panel = new Panel();
    Container parent;
    parent.addControl(panel, -1);
    // The panel's only direct child is its inner frame.
    ASSERT_EQ(panel->getNumChildren(), 1u);
    EXPECT_EQ(panel->getChild(0), panel->getFrame());
    EXPECT_TRUE(test::rectIs(panel->getFrame()->getArea(), 0, 0, 100, 100));

    panel->setArea(300, 200, 500, 300);
    // In a 200 x 100 panel the frame is inset 6 on the left, right and bottom and 15 on top.
    EXPECT_TRUE(test::rectIs(panel->getFrame()->getArea(), 6, 15, 194, 94));

    Control* first = box(5);
    Control* second = box(5);
    panel->addControl(first, 0);
    panel->addControl(second, 0); // the index is ignored: appended
    // Added controls go to the frame, so the panel still has just one child.
    EXPECT_EQ(panel->getNumChildren(), 1u);
    EXPECT_EQ(panel->getFrame()->getChildInOrder(1), second);
    // The panel's index refers to the frame's children, so this removes the first control added.
    panel->deleteControl(0);
    EXPECT_EQ(panel->getFrame()->getNumChildren(), 1u);
    EXPECT_EQ(panel->getFrame()->getChild(0), second);
}
