/*
 * Stacks the visible children one after another, top to bottom when mDirection is 1 and left to
 * right when it is 0. It then sets the stack's height to that of the union of their areas. Every
 * change of children, direction or reverse flag calls restack. restack keeps each child's size and
 * its cross-axis position and rewrites only its start along the axis.
 */
#include "vlr_layoutstack.h"

#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector4f;

LayoutStack::LayoutStack() : mDirection(1), mReverse(false)
{
    mType = "layoutstack";
    mId = "layoutstack";
    const Vector4f first(1.0f, 1.0f, 0.0f, 0.6f);
    setColors(PART_BACK, STATE_COLOR, first, first * 0.8f);
}

LayoutStack::~LayoutStack() = default;

Control* LayoutStack::create()
{
    return new LayoutStack();
}

void LayoutStack::load(xml::IteratorConst& element)
{
    Control::load(element);
    if (element->getAttribute("direction") == "horisontal")
        setHorizontal();
    else
        setVertical();
    // Only "on" turns reversal on; otherwise the flag keeps its value.
    if (element->getAttribute("reverse") == "on")
        setReverse(true);
}

void LayoutStack::addControl(Control* child, int index)
{
    Control::addControl(child, index);
    restack(true);
}

void LayoutStack::deleteControl(uint32_t index)
{
    Control::deleteControl(index);
    restack(true);
}

void LayoutStack::draw(Rectf own, Rectf parent, Rectf clip)
{
    if (Render* render = getRender()) {
        useColors(PART_BACK, STATE_COLOR);
        render->fillRect(own, 0);
    }
    Control::draw(own, parent, clip);
}

void LayoutStack::setVertical()
{
    mDirection = 1;
    restack(true);
}

void LayoutStack::setHorizontal()
{
    mDirection = 0;
    restack(true);
}

void LayoutStack::setReverse(bool reverse)
{
    mReverse = reverse;
    restack(true);
}

// Example, vertical: visible children 20 and 30 high get 0-20 and 20-50, and the stack becomes 50
// high.
void LayoutStack::restack(bool inOrder)
{
    const size_t count = mChild.size();
    float position = 0.0f;
    bool any = false;
    Rectf united;
    for (size_t i = 0; i < count; ++i) {
        // In order, without reverse, the order list is walked from its end; with reverse it is
        // walked from its start.
        Control* child = inOrder ? mOrder[mReverse ? i : count - 1 - i] : mChild[i];
        // Hidden children keep their areas and take no space.
        if (!child->isVisible())
            continue;
        // Stored coordinates: a scrolled stack must not move its children by the offset.
        Rectf r = child->getArea();
        if (!child->isMaximized())
            r += mChildOffset;
        if (mDirection == 1) {
            const float height = r.getHeight();
            r = Rectf(r.x1, position, r.x2, position + height);
            position += height;
        } else {
            const float width = r.getWidth();
            r = Rectf(position, r.y1, position + width, r.y2);
            position += width;
        }
        if (any)
            united.unite(r);
        else
            united = r;
        any = true;
        child->setArea(r.x1, r.y1, r.x2, r.y2);
    }
    // With no visible child the stack keeps its size.
    if (!any)
        return;
    // The stack's own corner stays in stored coordinates too, whatever its parent's scroll.
    const Rectf own = mArea;
    // Only the height changes, even for a horizontal stack; the width and the top-left corner stay
    // as stored.
    setArea(own.x1, own.y1, own.x2, own.y1 + united.getHeight());
}

} // namespace zolvane::velloria
