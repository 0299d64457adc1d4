/*
 * A clickable button whose press and release become notifications, with `mPressed` linking the
 * two. A plain button sends NOTIFY_PRESSED on a left press and NOTIFY_CLICKED on the release over
 * it. A toggle button sends only on that release: NOTIFY_PRESSED when it turns on, NOTIFY_CLICKED
 * when it turns off. draw paints border, face and centred caption, sunk in while held or toggled.
 */
#include "vlr_button.h"

#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

Button::Button() : mPressed(false), mToggled(false), mToggleMode(false)
{
    mType = "button";
    mId = "button";
    mCaption = "button";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Vector4f(0.7f, 0.7f, 0.7f, 1.0f));
    setColors(PART_BACK, STATE_HIGHLIGHT, Vector4f(1.0f, 0.96f, 0.96f, 1.0f), Vector4f(0.8f, 0.8f, 0.8f, 1.0f));
    const Vector4f pushedEnd(0.97f, 0.97f, 0.97f, 1.0f);
    // The pushed face runs from 0.873 grey (0.97 times 0.9) to 0.97, darker than the plain face.
    setColors(PART_BACK, STATE_PUSHED, Vector4f(pushedEnd.x * 0.9f, pushedEnd.y * 0.9f, pushedEnd.z * 0.9f, 1.0f),
              pushedEnd);
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_TEXT, STATE_INACTIVE, Vector4f(0.0f, 0.0f, 0.0f, 0.314159f),
              getColors(PART_TEXT, STATE_INACTIVE).second);
}

Button::~Button() = default;

Control* Button::create()
{
    return new Button();
}

void Button::load(xml::IteratorConst& element)
{
    Control::load(element);
    mCaption = element->getAttribute("caption");
    mToggleMode = element->getAttribute("toggled") == "true";
}

bool Button::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || mPressed;
}

int Button::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    if (event.name == "mousedown") {
        if (mHover && event.button == 0 && !isInactive()) {
            if (!mToggleMode)
                notify(NOTIFY_PRESSED);
            mPressed = true;
        }
    } else if (event.name == "mouseup" && event.button == 0) {
        // A click needs both the press and the release over the button; a left release anywhere
        // still ends the press, so dragging off before releasing cancels it.
        const bool click = mHover && mPressed;
        mPressed = false;
        if (click) {
            if (mToggleMode) {
                mToggled = !mToggled;
                notify(mToggled ? NOTIFY_PRESSED : NOTIFY_CLICKED);
            } else {
                notify(NOTIFY_CLICKED);
            }
        }
    }
    return result;
}

void Button::draw(Rectf own, Rectf parent, Rectf clip)
{
    if (Render* render = getRender()) {
        // The border is what the face leaves of the visible part.
        useColors(PART_BACK, STATE_BORDER);
        render->fillRect(clip, 0);

        Rectf face = clip;
        face.grow(-1.0f);
        // A clip two pixels wide or narrower leaves no face, and then no caption is drawn either.
        if (face.getWidth() > 0.0f && face.getHeight() > 0.0f) {
            Vector2f shift;
            // The face's top-left edge and the caption move 2 pixels so the button looks sunk in;
            // held down with the pointer moved off, it looks raised again.
            if (mToggled || (mPressed && mHover)) {
                useColors(PART_BACK, STATE_PUSHED);
                face.x1 += 2.0f;
                face.y1 += 2.0f;
                shift = Vector2f(2.0f, 2.0f);
            } else if (mHover && !isInactive()) {
                useColors(PART_BACK, STATE_HIGHLIGHT);
            } else {
                useColors(PART_BACK, STATE_COLOR);
            }
            render->fillRect(face, 0);

            render->setTextAlign(2);
            const int textState = isInactive() ? STATE_INACTIVE : STATE_COLOR;
            render->setColors(getColors(PART_TEXT, textState).first, Render::NONE);
            // Centred on the whole button, not its visible part, so a partly clipped caption stays
            // where it belongs.
            const Vector2f at = own.getCenter() + shift;
            render->drawText(mCaption, at.x, at.y);
        }
    }
    Control::draw(own, parent, clip);
}

void Button::setToggleMode(bool on)
{
    mToggleMode = on;
}

bool Button::isToggled()
{
    return mToggled;
}

} // namespace zolvane::velloria
