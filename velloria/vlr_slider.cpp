/*
 * Implements a slider whose position is a fraction from 0 to 1 held in an eased value, with min
 * and max used only to turn that fraction into a value and back. load reads XML attributes,
 * handleEvent turns clicks, wheel steps and drags into new targets and change or release
 * notifications, and draw paints the track and the handle. The handle rectangle is worked out from
 * the current, still-gliding fraction, so hit tests and drawing follow the glide. The display's
 * clock drives the glide through now().
 */
#include "vlr_slider.h"

#include <algorithm>
#include <cmath>

#include "dis_displaygl.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector4f;

namespace {

// Keeps a fraction on the track, e.g. 1.3 becomes 1 and -0.2 becomes 0.
float clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Position moved by a click beside the handle, and by one wheel step.
constexpr float kPageStep = 0.2f;
constexpr float kWheelStep = 0.1f;

} // namespace

// mSize 3 gives a handle 6 units long; the fraction starts at 0.5 with no glide.
Slider::Slider() : mDirection(VERTICAL), mGrabbed(false), mSize(3.0f), mHandleHover(0.0f), mMin(0.0f), mMax(1.0f)
{
    mType = "slider";
    mId = "slider";
    mCaption = "slider";
    mValue.set(0.5f, true);
    // draw paints the track with the first colour of STATE_COLOR and the handle with the second of
    // the chosen state.
    setColors(PART_BACK, STATE_COLOR, Vector4f(0.31f, 0.31f, 0.31f, 1.0f), Vector4f(0.7f, 0.7f, 0.7f, 1.0f));
    // The highlight and pushed states keep their first colour and change only the handle colour.
    setColors(PART_BACK, STATE_HIGHLIGHT, getColors(PART_BACK, STATE_HIGHLIGHT).first,
              Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    setColors(PART_BACK, STATE_PUSHED, getColors(PART_BACK, STATE_PUSHED).first, Vector4f(0.51f, 0.51f, 0.51f, 1.0f));
}

Slider::~Slider() = default;

// Returns a fresh heap instance that the caller must delete or hand on.
Control* Slider::create()
{
    return new Slider();
}

// Only attributes that are present override the constructor defaults. A "direction" with any other
// spelling leaves the direction as it was, vertical by default.
void Slider::load(xml::IteratorConst& element)
{
    Control::load(element);
    const xml::XmlNode* node = &*element;
    if (!node->getAttribute("size").empty())
        mSize = node->getAttributeFloat("size");
    if (!node->getAttribute("min").empty())
        mMin = node->getAttributeFloat("min");
    if (!node->getAttribute("max").empty())
        mMax = node->getAttributeFloat("max");
    if (!node->getAttribute("percent").empty())
        mValue.set(node->getAttributeFloat("percent"), true);
    if (node->getAttribute("direction") == "horisontal")
        mDirection = HORIZONTAL;
    display::DisplayGL* display = getDisplay();
    if (display && display->getWindowMode().loopMode == display::LOOP_EVENTS)
        mValue.setDisabled(true);
}

// With no display the time is 0, so the eased value is evaluated at time 0.
float Slider::now()
{
    display::DisplayGL* display = getDisplay();
    return display ? display->getTime() : 0.0f;
}

float Slider::getTrackLength()
{
    const Rectf area = getArea();
    return mDirection == HORIZONTAL ? area.getWidth() : area.getHeight();
}

// The handle spans 2*mSize and can slide over track length minus 2*mSize. For example, with length
// 100, mSize 3 and fraction 0.5, start is 47 and end is 53, and a margin of 2 gives 45 to 55.
// Fraction 0 puts the start at 0 and fraction 1 puts the end at the track's end.
Rectf Slider::handleRect(float margin)
{
    const Rectf area = getArea();
    const float start = getPercent(false) * (getTrackLength() - 2.0f * mSize) - margin;
    const float end = start + 2.0f * mSize + 2.0f * margin;
    if (mDirection == HORIZONTAL)
        return Rectf(start, 0.0f, end, area.getHeight());
    return Rectf(0.0f, start, area.getWidth(), end);
}

Rectf Slider::getHandleRect()
{
    return handleRect(0.0f);
}

bool Slider::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || mGrabbed || mHandleHover != 0.0f;
}

int Slider::handleEvent(Event& event)
{
    // The base result is returned for every event except the wheel, which returns 1.
    const int result = Control::handleEvent(event);
    const float along = mDirection == HORIZONTAL ? event.position.x : event.position.y;
    const float length = getTrackLength();

    if (event.name == "mousedown") {
        // Reacts only to button 0 while the pointer is over an active slider.
        if (mHover && event.button == 0 && !isInactive()) {
            // mHandleHover was set by the last mousemove, so a press on the handle starts a drag.
            if (mHandleHover != 0.0f) {
                mGrabbed = true;
            } else {
                // Paging starts from the glide's target, not its current point, so quick clicks
                // add up: two clicks from 0.5 reach 0.9.
                const float target = getPercent(true);
                // The pointer is compared in track units with the current position minus 2. Beyond
                // that point the slider pages forward, before it the slider pages back, and the
                // move glides.
                const float handle = getPercent(false) * length - 2.0f;
                mValue.set(along > handle ? std::min(target + kPageStep, 1.0f) : std::max(target - kPageStep, 0.0f),
                           false);
            }
            notify(NOTIFY_SLIDER_CHANGING);
        }
    } else if (event.name == "mousewheel") {
        // Clears the hover flag on every wheel event, even when the pointer is not over the
        // slider.
        mHandleHover = 0.0f;
        if (mHover) {
            // One wheel step is 0.1. A vertical slider subtracts it, because fraction 0 lies at
            // the top, so a delta of 1 at 0.5 gives 0.4.
            const float step = event.wheelDelta * kWheelStep;
            const float target = getPercent(true);
            mValue.set(clamp01(mDirection == HORIZONTAL ? target + step : target - step), false);
        }
        // Both notifications go out even when the pointer is not over the slider and nothing
        // changed.
        notify(NOTIFY_SLIDER_CHANGING);
        notify(NOTIFY_SLIDER_RELEASED);
        return 1;
    } else if (event.name == "mouseup") {
        // Any mouseup ends a grab and sends a release, whether or not a drag was in progress.
        mGrabbed = false;
        mHandleHover = 0.0f;
        notify(NOTIFY_SLIDER_RELEASED);
    } else if (event.name == "mousemove") {
        if (mGrabbed) {
            // A track without length has no position under the pointer.
            if (length != 0.0f)
                mValue.set(clamp01(along / length), true);
            notify(NOTIFY_SLIDER_CHANGING);
        } else {
            // A margin of 2 on both ends makes the handle easier to hit than it is drawn.
            mHandleHover = handleRect(2.0f).contains(event.position) ? 1.0f : 0.0f;
        }
    }
    return result;
}

void Slider::draw(Rectf own, Rectf, Rectf)
{
    Render* render = getRender();
    if (!render)
        return;
    const float w = own.getWidth();
    const float h = own.getHeight();
    render->setColors(getColors(PART_BACK, STATE_COLOR).first, Render::NONE);
    if (mDirection == HORIZONTAL) {
        const float y = own.y1 + h / 2.0f - 1.0f;
        // The track is a bar 2 units thick, centred across the area.
        render->fillRect(Rectf(own.x1, y, own.x2, y + 2.0f), 0);
    } else {
        const float x = own.x1 + w / 2.0f - 1.0f;
        render->fillRect(Rectf(x, own.y1, x + 2.0f, own.y2), 0);
    }

    // Pushed takes precedence over highlight.
    int state = STATE_COLOR;
    if (mGrabbed)
        state = STATE_PUSHED;
    else if (mHandleHover != 0.0f)
        state = STATE_HIGHLIGHT;
    render->setColors(getColors(PART_BACK, state).second, Render::NONE);
    // handleRect is local, so it is shifted by the area's top-left corner.
    render->fillRect(getHandleRect() + kelmora::Vector2f(own.x1, own.y1), 0);
}

void Slider::setDirection(int direction)
{
    mDirection = direction;
}

float Slider::getSize()
{
    return mSize;
}

void Slider::setSize(float size)
{
    mSize = size;
}

float Slider::getPercent(bool final)
{
    return mValue.evaluate(now(), final);
}

void Slider::setPercent(float fraction, bool immediate)
{
    mValue.set(fraction, immediate);
}

float Slider::getMin()
{
    return mMin;
}

void Slider::setMin(float value)
{
    mMin = value;
}

float Slider::getMax()
{
    return mMax;
}

void Slider::setMax(float value)
{
    mMax = value;
}

float Slider::getValue(bool final)
{
    // Maps the fraction into the range: with min 10, max 20 and fraction 0.25 this gives 12.5.
    return mMin + getPercent(final) * (mMax - mMin);
}

void Slider::setValue(float value, bool immediate)
{
    // This is the inverse of getValue: with range 10 to 20, a value of 15 gives 0.5 and a value of
    // 30 gives 2.0, since the fraction is not clamped. An empty range returns before dividing.
    const float range = mMax - mMin;
    if (range == 0.0f)
        return;
    const float fraction = (value - mMin) / range;
    if (std::isfinite(fraction))
        setPercent(fraction, immediate);
}

} // namespace zolvane::velloria
