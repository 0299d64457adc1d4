/*
 * A window's title bar that drags its parent: a left press over it starts the drag, each move
 * shifts the parent by the pointer's travel, and a left release ends it. A double click toggles
 * the parent between maximized and normal instead. While `mMoving` is set, acceptsEvent keeps the
 * events coming. draw shades the bar by drag and focus, frames it and centres the title.
 */
#include "vlr_caption.h"

#include "vlr_events.h"
#include "vlr_render.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

Caption::Caption() : mMoving(false), mTitle("caption")
{
    mType = "caption";
    mId = "caption";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 0.0f, 1.0f, 1.0f), Vector4f(0.9f, 0.9f, 0.9f, 1.0f));
    setColors(PART_BACK, STATE_BORDER, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    setColors(PART_BACK, STATE_PUSHED, Vector4f(0.7f, 0.7f, 0.7f, 1.0f), Vector4f(0.8f, 0.8f, 0.8f, 1.0f));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_TEXT, STATE_PUSHED, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), getColors(PART_TEXT, STATE_PUSHED).second);
}

Caption::~Caption() = default;

Control* Caption::create()
{
    return new Caption();
}

void Caption::load(xml::IteratorConst& element)
{
    Control::load(element);
}

bool Caption::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || mMoving;
}

int Caption::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    Control* parent = getParent();
    if (!parent)
        return result;

    if (event.name == "mousedown") {
        if (mHover && !isInactive() && event.button == 0) {
            // A double click never starts a drag, and a maximized parent cannot be dragged.
            if (event.doubleClick) {
                parent->setMaximized(!parent->isMaximized());
                // Laid out before the notification, so listeners already see the new size.
                parent->layout();
                parent->notify(NOTIFY_RESIZED, parent);
            } else if (!parent->isMaximized()) {
                mMoving = true;
                // Example: grabbed at (10, 5), pointer moves to (14, 5): the parent moves by (4,
                // 0), and the grabbed point is back under the pointer at (10, 5).
                mAnchor = event.position;
            }
        }
    } else if (event.name == "mouseup") {
        // Releases of other buttons leave the drag going.
        if (event.button == 0 && mMoving)
            mMoving = false;
    } else if (event.name == "mousemove") {
        // The bar moves with its parent, so the grabbed point stays under the pointer.
        if (mMoving)
            parent->setPosition(parent->getPosition() + (event.position - mAnchor));
    }
    return result;
}

void Caption::draw(Rectf own, Rectf parent, Rectf clip)
{
    if (Render* render = getRender()) {
        // An active child means the window holds the focus.
        const bool focused = getParent() && getParent()->getActiveChild();
        if (mMoving)
            useColors(PART_BACK, STATE_HIGHLIGHT);
        else if (focused)
            useColors(PART_BACK, STATE_PUSHED);
        else
            useColors(PART_BACK, STATE_COLOR);
        render->fillRect(own, 0);
        useColors(PART_BACK, STATE_BORDER);
        render->drawFrame(own);

        Rectf text = clip;
        // The title is clipped 2 pixels inside the visible part so it stays off the frame; a bar
        // too small for that shows no title.
        text.grow(-2.0f);
        if (text.getWidth() > 0.0f && text.getHeight() > 0.0f) {
            render->setTextAlign(2);
            render->setColors(getColors(PART_TEXT, focused ? STATE_PUSHED : STATE_COLOR).first, Render::NONE);
            render->setClip(text);
            const Vector2f at = own.getCenter();
            render->drawText(mTitle, at.x, at.y);
        }
    }
    Control::draw(own, parent, clip);
}

void Caption::setTitle(const std::string& text)
{
    mTitle = text;
}

} // namespace zolvane::velloria
