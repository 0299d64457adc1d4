/*
 * Wraps content in an inner frame with a vertical bar on the right, a horizontal bar at the bottom
 * and a square corner where they meet. mScroll holds each handle's position in pixels along its
 * bar, and updateScroll turns it into the frame's child offset as the same fraction of the
 * content's overflow. layout must run before events and drawing, since it computes the bar, handle
 * and corner rectangles in local coordinates that handleEvent tests and draw shifts onto the
 * screen. Bar clicks page, handles drag, the wheel scrolls, and the corner resizes the window two
 * levels up while keeping the scroll fractions.
 */
#include "vlr_scrollbars.h"

#include <algorithm>
#include <cmath>

#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

// A window is never resized below this, in either dimension.
constexpr float kMinWindowSize = 80.0f;
// Content pixels scrolled by a click on a bar or by one wheel step.
constexpr float kPageStep = 50.0f;

// A negative travel clamps to 0.
float clampToTravel(float value, float travel)
{
    value = std::max(value, 0.0f);
    value = std::min(value, travel);
    // The last max returns 0 when travel is negative. Example: value 5, travel -3: the min gives
    // -3, the max gives 0.
    return std::max(value, 0.0f);
}

float fractionOf(float value, float travel)
{
    // A travel of zero or less yields 0 instead of a division.
    return travel > 0.0f ? value / travel : 0.0f;
}

Rectf shrunk(Rectf r, float by)
{
    // Shrinks the copy on every side by the given amount.
    r.grow(-by);
    return r;
}

} // namespace

ScrollbarsFrame::ScrollbarsFrame()
{
    mType = "scrollbarsframe";
    mId = "scrollbarsframe";
}

ScrollbarsFrame::~ScrollbarsFrame() = default;

Control* ScrollbarsFrame::create()
{
    return new ScrollbarsFrame();
}

void ScrollbarsFrame::draw(Rectf own, Rectf parent, Rectf clip)
{
    // Only the base drawing: the frame paints nothing of its own.
    Control::draw(own, parent, clip);
}

Scrollbars::Scrollbars()
    : mVerticalShown(true), mHorizontalShown(true), mThickness(12.0f), mHandleLength(30.0f), mDraggingVertical(false),
      mDraggingHorizontal(false), mResizing(false), mInner(new ScrollbarsFrame()), mVerticalHovered(false),
      mHorizontalHovered(false)
{
    mType = "scrollbars";
    mId = "scrollbars";
    mMaximized = true;
    const Vector4f black(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector4f white(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector4f faded(1.0f, 1.0f, 1.0f, 0.71f);
    setColors(PART_BACK, STATE_BORDER, black, black);
    setColors(PART_BACK, STATE_COLOR, black, Vector4f(0.2f, 0.2f, 0.2f, 1.0f));
    setColors(PART_BACK, STATE_PUSHED, getColors(PART_BACK, STATE_PUSHED).first, white);
    setColors(PART_CAPTION, STATE_COLOR, white, white);
    setColors(PART_CAPTION, STATE_PUSHED, faded, faded);
    // Hovering dims the faded white further: every component is multiplied by 0.8, giving alpha
    // 0.568.
    setColors(PART_CAPTION, STATE_HIGHLIGHT, faded * 0.8f, faded * 0.8f);
    // The base version makes the inner frame this widget's own child; the override would put it
    // inside itself.
    Control::addControl(mInner, -1);
}

Scrollbars::~Scrollbars()
{
    // Removes the inner frame's children, not the frame.
    Scrollbars::deleteAllControls();
}

Control* Scrollbars::create()
{
    return new Scrollbars();
}

void Scrollbars::load(xml::IteratorConst& element)
{
    Control::load(element);
    const std::string& direction = element->getAttribute("direction");
    // Only the exact value "horisontal" hides the vertical bar and only "vertical" hides the
    // horizontal one; any other value, or none, keeps both.
    if (direction == "horisontal")
        mVerticalShown = false;
    else if (direction == "vertical")
        mHorizontalShown = false;
}

void Scrollbars::layout()
{
    Control::layout();
    // Local coordinates, the space of the events; equal to the area of a maximized widget.
    const Rectf area = getArea();
    const Rectf local(0.0f, 0.0f, area.getWidth(), area.getHeight());
    const float t = mThickness;
    // Each bar stops one thickness short of the far corner. Example: 200 by 100 with thickness 12
    // and both bars shown: vertical bar (188, 0)-(200, 88), horizontal bar (0, 88)-(188, 100),
    // corner (188, 88)-(200, 100), client (0, 0)-(188, 88).
    mVerticalBar = Rectf(local.x1, local.y1, local.x2, local.y2 - t);
    mHorizontalBar = Rectf(local.x1, local.y1, local.x2 - t, local.y2);
    Rectf client = local;
    if (mVerticalShown) {
        mVerticalBar.x1 = mVerticalBar.x2 - t;
        client.x2 -= t;
    }
    if (mHorizontalShown) {
        mHorizontalBar.y1 = mHorizontalBar.y2 - t;
        client.y2 -= t;
    }
    // The corner is there whenever at least one bar is shown, and empty when none is.
    mCorner = (mVerticalShown || mHorizontalShown) ? Rectf(local.x2 - t, local.y2 - t, local.x2, local.y2) : Rectf();
    // The overflow is measured against the new client size, not the one before.
    mInner->setArea(client.x1, client.y1, client.x2, client.y2);
    updateScroll();
}

void Scrollbars::updateScroll()
{
    const float verticalTravel = getVerticalTravel();
    const float horizontalTravel = getHorizontalTravel();
    const Rectf extent = getContentExtent();
    const Rectf inner = mInner->getArea();
    // Example: content 400 tall in a client 88 tall gives overflowY 312.
    const float overflowX = std::max(extent.getWidth() - inner.getWidth(), 0.0f);
    const float overflowY = std::max(extent.getHeight() - inner.getHeight(), 0.0f);
    // With nothing to scroll on an axis its handle rests at the start: a handle that moves
    // while the content stays would tell the user something that is not so.
    if (!(overflowX > 0.0f))
        mScroll.x = 0.0f;
    if (!(overflowY > 0.0f))
        mScroll.y = 0.0f;
    if (mVerticalShown) {
        // Clamped to the travel that getVerticalTravel reports; the handle keeps the fixed
        // mHandleLength whatever the content size.
        mScroll.y = clampToTravel(mScroll.y, verticalTravel);
        mVerticalHandle = mVerticalBar;
        mVerticalHandle.y1 = mVerticalBar.y1 + mScroll.y;
        mVerticalHandle.y2 = mVerticalHandle.y1 + mHandleLength;
    }
    if (mHorizontalShown) {
        mScroll.x = clampToTravel(mScroll.x, horizontalTravel);
        mHorizontalHandle = mHorizontalBar;
        mHorizontalHandle.x1 = mHorizontalBar.x1 + mScroll.x;
        mHorizontalHandle.x2 = mHorizontalHandle.x1 + mHandleLength;
    }
    const float fx = fractionOf(mScroll.x, horizontalTravel);
    const float fy = fractionOf(mScroll.y, verticalTravel);
    // Example: mScroll.y 29 with a vertical travel of 58 is fraction 0.5, and with overflowY 312
    // gives offset.y 156; trunc keeps whole pixels.
    const Vector2f offset(std::trunc(fx * overflowX), std::trunc(fy * overflowY));
    const Vector2f before = mInner->getChildOffset();
    mInner->setChildOffset(offset);
    // Content that keeps a part in view (the ruler's strip) places it for the new offset.
    if (offset.x != before.x || offset.y != before.y)
        mInner->layout();
}

Rectf Scrollbars::getContentExtent()
{
    // The inner frame's bounds as if nothing were scrolled, so the overflow does not depend
    // on the offset it sets.
    const Rectf inner = mInner->getArea();
    // Starting from the frame's own size, the extent is never smaller than the frame, so overflow
    // never goes negative.
    Rectf extent(0.0f, 0.0f, inner.getWidth(), inner.getHeight());
    const Vector2f offset = mInner->getChildOffset();
    for (uint32_t i = 0; i < mInner->getNumChildren(); ++i) {
        Control* child = mInner->getChild(i);
        // Hidden children do not widen the extent.
        if (!child->isVisible())
            continue;
        Rectf r = child->getArea();
        // Non-maximized children have the current offset added to their areas; maximized ones are
        // taken as they are.
        if (!child->isMaximized())
            r += offset;
        extent.unite(r);
    }
    return extent;
}

Vector2f Scrollbars::getHandleRatio()
{
    // Empty content scrolls nothing rather than dividing by zero.
    const Rectf extent = getContentExtent();
    const float width = extent.getWidth();
    const float height = extent.getHeight();
    // Travel per content pixel, scaling the page and wheel steps. Example: travel 58 and content
    // 400 give 0.145, so a page click moves the handle 50 times 0.145 = 7.25 pixels.
    return Vector2f(width > 0.0f ? getHorizontalTravel() / width : 0.0f,
                    height > 0.0f ? getVerticalTravel() / height : 0.0f);
}

void Scrollbars::addControl(Control* child, int)
{
    // The index is ignored; the child is always appended to the inner frame.
    mInner->addControl(child, -1);
}

void Scrollbars::deleteControl(uint32_t index)
{
    mInner->deleteControl(index);
}

void Scrollbars::deleteAllControls()
{
    mInner->deleteAllControls();
}

bool Scrollbars::acceptsEvent(Event& event)
{
    // While a handle drags or the corner resizes, events keep coming even when the pointer leaves
    // the widget, so the moves and the closing release still arrive.
    return Control::acceptsEvent(event) || mDraggingVertical || mDraggingHorizontal || mResizing;
}

int Scrollbars::handleEvent(Event& event)
{
    int result = Control::handleEvent(event);
    const Vector2f p = event.position;

    if (event.name == "mousedown") {
        // Only the left button pages, drags or resizes.
        if (event.button != 0)
            return result;
        const Vector2f ratio = getHandleRatio();
        // The corner lies outside both bars, so the corner test below is reached for presses on
        // it.
        if (mVerticalShown && mVerticalBar.contains(p)) {
            if (mVerticalHandle.contains(p)) {
                mDraggingVertical = true;
            } else {
                // A press at or below the handle's lower edge pages forward; one above it pages
                // back.
                const float direction = p.y >= mVerticalHandle.y2 ? 1.0f : -1.0f;
                mScroll.y += kPageStep * ratio.y * direction;
                updateScroll();
                // A page jump ends in one step, so both the in-progress and the finished
                // notification go out.
                notify(NOTIFY_SCROLLING);
                notify(NOTIFY_SCROLLED);
            }
        } else if (mHorizontalShown && mHorizontalBar.contains(p)) {
            if (mHorizontalHandle.contains(p)) {
                mDraggingHorizontal = true;
            } else {
                const float direction = p.x >= mHorizontalHandle.x2 ? 1.0f : -1.0f;
                mScroll.x += kPageStep * ratio.x * direction;
                updateScroll();
                notify(NOTIFY_SCROLLING);
                notify(NOTIFY_SCROLLED);
            }
        } else if (mCorner.contains(p)) {
            mResizing = true;
            // Fractions, not pixels, are saved, so the view keeps its relative place once the
            // resize changes the travels.
            mSavedFractions = Vector2f(fractionOf(mScroll.x, getHorizontalTravel()),
                                       fractionOf(mScroll.y, getVerticalTravel()));
            Control* parent = getParent();
            // The grandparent is taken as the window; without one the start corner keeps its
            // earlier value.
            if (Control* window = parent ? parent->getParent() : nullptr) {
                const Rectf area = window->getArea();
                mResizeStartCorner = Vector2f(area.x2, area.y2);
            }
            // Absolute positions, since local ones shift as the window grows.
            mResizeStartPointer = event.absolutePosition;
        }
    } else if (event.name == "mouseup") {
        // Only an actual handle drag reports its end.
        if (mDraggingVertical || mDraggingHorizontal) {
            notify(NOTIFY_SCROLLED);
            notify(NOTIFY_SCROLLING);
        }
        // Every release, of any button, ends all three modes.
        mDraggingVertical = false;
        mDraggingHorizontal = false;
        mResizing = false;
    } else if (event.name == "mousewheel") {
        // A result of 1 means a child used the wheel, so a nested scroll area takes precedence.
        if (result == 1)
            return result;
        const Vector2f ratio = getHandleRatio();
        // A positive delta gives a negative step. Example: delta 1 with ratio.y 0.145 lowers
        // mScroll.y by 7.25.
        const float step = event.wheelDelta * -kPageStep;
        bool moved = false;
        // With Ctrl held the wheel scrolls horizontally; if the horizontal bar is hidden it then
        // does nothing and the event is left unconsumed.
        if (event.isCtrlDown()) {
            if (mHorizontalShown) {
                mScroll.x += step * ratio.x;
                moved = true;
            }
        } else if (mVerticalShown) {
            mScroll.y += step * ratio.y;
            moved = true;
        }
        if (moved) {
            updateScroll();
            notify(NOTIFY_SCROLLING);
            notify(NOTIFY_SCROLLED);
            // Tells enclosing controls that the wheel was used here.
            result = 1;
        }
    } else if (event.name == "mousemove") {
        mVerticalHovered = mVerticalHandle.contains(p);
        mHorizontalHovered = mHorizontalHandle.contains(p);
        if (mDraggingVertical) {
            mScroll.y -= event.movement.y;
            // updateScroll clamps the new position, so a drag past an end leaves the handle at
            // that end.
            updateScroll();
            notify(NOTIFY_SCROLLING);
        }
        if (mDraggingHorizontal) {
            mScroll.x -= event.movement.x;
            updateScroll();
            notify(NOTIFY_SCROLLING);
        }
        Control* parent = getParent();
        Control* window = parent ? parent->getParent() : nullptr;
        // A press on the corner always sets mResizing, but the window changes only when the parent
        // is a "windowframe".
        if (mResizing && window && parent->getType() == "windowframe") {
            const Rectf area = window->getArea();
            // The corner moves by the pointer's whole travel since the press, so steps do not
            // accumulate. Example: start corner (300, 200), pointer moved by (20, -150), window
            // top at 0: x2 is 320 and y2 is 50, raised below to 80.
            float x2 = mResizeStartCorner.x + (event.absolutePosition.x - mResizeStartPointer.x);
            float y2 = mResizeStartCorner.y + (event.absolutePosition.y - mResizeStartPointer.y);
            if (x2 - area.x1 < kMinWindowSize)
                x2 = area.x1 + kMinWindowSize;
            if (y2 - area.y1 < kMinWindowSize)
                y2 = area.y1 + kMinWindowSize;
            // Lays the window out down to this widget, so the travels below are the new ones.
            window->setArea(area.x1, area.y1, x2, y2);
            // Restores the saved fractions against the new travels.
            setScroll(mSavedFractions.x * getHorizontalTravel(), mSavedFractions.y * getVerticalTravel());
            notify(NOTIFY_RESIZED);
        }
    }
    return result;
}

void Scrollbars::drawBar(const Rectf& bar, const Rectf& handle, bool dragging, bool hovered, Vector2f origin, int mode)
{
    Render* render = getRender();
    useColors(PART_BACK, STATE_BORDER);
    // origin shifts the local rectangles onto the screen; the border is the whole bar, the body 1
    // pixel in and the handle 2 pixels in, each gradient running along the bar's length.
    render->fillRect(bar + origin, mode);
    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(shrunk(bar, 1.0f) + origin, mode);
    // Dragging outranks hovering.
    useColors(PART_CAPTION, dragging ? STATE_PUSHED : hovered ? STATE_HIGHLIGHT : STATE_COLOR);
    render->fillRect(shrunk(handle, 2.0f) + origin, mode);
}

void Scrollbars::draw(Rectf own, Rectf parent, Rectf clip)
{
    if (Render* render = getRender()) {
        const Vector2f origin = topLeft(own);
        if (mVerticalShown)
            drawBar(mVerticalBar, mVerticalHandle, mDraggingVertical, mVerticalHovered, origin, 0);
        if (mHorizontalShown)
            drawBar(mHorizontalBar, mHorizontalHandle, mDraggingHorizontal, mHorizontalHovered, origin, 1);
        if (mVerticalShown || mHorizontalShown) {
            useColors(PART_BACK, STATE_BORDER);
            render->fillRect(mCorner + origin, 0);
            if (mResizing) {
                useColors(PART_CAPTION, STATE_PUSHED);
            } else {
                // When not resizing the corner's inner square is flat, in the bar body's second
                // colour.
                const Vector4f& end = getColors(PART_BACK, STATE_COLOR).second;
                render->setColors(end, end);
            }
            render->fillRect(shrunk(mCorner, 1.0f) + origin, 0);
        }
    }
    // Children come after the bars; the inner frame's area leaves the bars uncovered.
    Control::draw(own, parent, clip);
}

} // namespace zolvane::velloria
