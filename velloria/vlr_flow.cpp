/*
 * Lays the children end to end along one axis, vertical unless the layout says "horisontal". Each
 * child has an entry in a size table: a positive value is fixed pixels, and a negative one is a
 * share weight stored by setPercent. layout runs after every style application. It takes the fixed
 * sizes out of the control's extent and splits the rest among the weighted children by weight, in
 * child order.
 */
#include "vlr_flow.h"

#include <cmath>

#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector4f;

Flow::Flow() : mDirection(VERTICAL)
{
    mType = "flow";
    mId = "flow";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 1.0f, 0.0f, 1.0f), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
}

Flow::~Flow() = default;

Control* Flow::create()
{
    return new Flow();
}

void Flow::load(xml::IteratorConst& element)
{
    Control::load(element);
    if (element->getAttribute("direction") == "horisontal")
        setDirection(HORIZONTAL);
}

void Flow::applyStyle()
{
    Control::applyStyle();
    layout();
}

// Example, vertical with height 100 and sizes 20, weight 1 and weight 3: fixed is 20, weights is 4
// and free is 80, so the children cover 0-20, 20-40 and 40-100.
void Flow::layout()
{
    // Only the current children share the space: entries of deleted ones are never read.
    float fixed = 0.0f;
    float weights = 0.0f;
    for (Control* child : mOrder) {
        const float size = mSizes[child];
        if (size > 0.0f)
            fixed += size;
        else
            weights += -size;
    }
    const Rectf area = getArea();
    const float extent = mDirection == VERTICAL ? area.getHeight() : area.getWidth();
    float free = extent - fixed;
    // Fixed sizes beyond the extent give the weighted children zero size rather than a negative
    // one.
    if (free < 0.0f)
        free = 0.0f;

    float position = 0.0f;
    for (Control* child : mOrder) {
        float size = mSizes[child];
        if (size < 0.0f)
            size = std::floor(-size * free / weights + 0.5f);
        if (mDirection == VERTICAL)
            child->setArea(0.0f, position, area.getWidth(), position + size);
        else
            child->setArea(position, 0.0f, position + size, area.getHeight());
        position += size;
    }
}

void Flow::addControl(Control* child, int index)
{
    Control::addControl(child, index);
    // A new child starts at 10 fixed pixels until the layout or the owner sets its size or
    // percent.
    if (child)
        setSize(child, 10.0f);
}

void Flow::draw(Rectf own, Rectf parent, Rectf clip)
{
    Control::draw(own, parent, clip);
}

void Flow::setDirection(int direction)
{
    mDirection = direction;
}

void Flow::setSize(Control* child, float pixels)
{
    mSizes[child] = pixels;
}

void Flow::setPercent(Control* child, float weight)
{
    // Negated so the sign tells weights from pixels; a weight of 0 acts as a size of 0.
    mSizes[child] = -weight;
}

float Flow::getSize(Control* child)
{
    return mSizes[child];
}

} // namespace zolvane::velloria
