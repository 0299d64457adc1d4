// Routing of input events inside the tree: keys follow the active chain, pointer events go
// to the topmost visible child under the pointer or to a child that asks for them.
#include "vlr_events.h"

#include "vlr_control.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;

Event::Event(const display::Event& event) : display::Event(event)
{
}

Event::~Event() = default;

// Key events follow the active chain; the check against this stops a control that is its own
// active child from recursing.
int Control::handleEvent(Event& event)
{
    if (event.isKey() && mActiveChild && mActiveChild != this)
        return mActiveChild->handleEvent(event);

    if (event.name == "reset") {
        mHover = false;
        for (size_t i = 0; i < mChild.size(); ++i)
            mChild[i]->handleEvent(event);
        return 0;
    }

    const Rectf area = getArea();
    if (event.name == "mousemove") {
        mHover = area.contains(event.position);
        // Every child loses hover here; the child the event is forwarded to below sets it again.
        Event reset;
        reset.name = "reset";
        for (size_t i = 0; i < mChild.size(); ++i)
            mChild[i]->handleEvent(reset);
    }

    const Vector2f pp = event.position;
    // From here on the position is local, the space the children's areas are in.
    event.position -= topLeft(area);
    const Vector2f lp = event.position;

    if (event.name == "mousedown") {
        Control* hit = nullptr;
        for (size_t i = mChild.size(); i-- > 0;) {
            Control* child = mChild[i];
            if (child->isVisible() && (child->getArea().contains(lp) || child->acceptsEvent(event))) {
                hit = child;
                break;
            }
        }
        // The hit child is activated and moves to the top. A press on no child makes this control
        // start a drag, which it reports to its own handler as a "drag" event.
        if (hit) {
            setActiveChild(hit);
        } else {
            mDragging = true;
            Event drag;
            drag.name = "drag";
            drag.position = lp;
            drag.absolutePosition = event.absolutePosition;
            handleEvent(drag);
        }
    }

    if (event.name == "mouseup" && mDragging)
        mDragging = false;

    const bool inside = area.contains(pp);
    // Only the topmost matching child gets the event, and its result is returned. A child can also
    // take the event by accepting it, even when the pointer is outside this control.
    for (size_t i = mChild.size(); i-- > 0;) {
        Control* child = mChild[i];
        // A hidden child never takes pointer events, whatever lies under it.
        if (!child->isVisible())
            continue;
        if ((inside && child->getArea().contains(lp)) || child->acceptsEvent(event))
            return child->handleEvent(event);
    }
    return 0;
}

bool Control::acceptsEvent(Event& event)
{
    if (mHover || mDragging)
        return true;
    // A copy in local coordinates, so the caller's event stays unchanged.
    Event local(event);
    local.position -= topLeft(getArea());
    for (size_t i = 0; i < mChild.size(); ++i) {
        Control* child = mChild[i];
        if (child->acceptsEvent(local) && child->isVisible())
            return true;
    }
    return false;
}

} // namespace zolvane::velloria
