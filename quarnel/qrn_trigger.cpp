/*
 * A timeline box that counts how often its actions go off as time advances, flashes when any do,
 * and lets the ticks of the first action be dragged. An action goes off at start, start plus delay
 * and so on, up to repeat times. update counts the goings-off that are new since its last call,
 * and it clears every count when time runs backwards. draw places the ticks PIXELS_PER_SECOND
 * apart per second of delay, while nearestTick works in units of 10 per second. load, save,
 * dragging and the context menu all edit the same action list.
 */
#include "qrn_trigger.h"

#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace zolvane::quarnel {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;
using velloria::topLeft;

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// The whole part of v, kept inside int32 so huge counts from a script cannot overflow;
// NaN gives -1 (no tick).
int32_t wholePart(double v)
{
    if (std::isnan(v))
        return -1;
    const double whole = std::floor(v);
    // 3e9 gives kMaxInt and -3e9 gives -kMaxInt. The lower bound is minus the maximum, not the
    // minimum.
    if (whole >= kMaxInt)
        return kMaxInt;
    if (whole <= -kMaxInt)
        return -kMaxInt;
    return static_cast<int32_t>(whole);
}

// t of 1 gives a and t of 0 gives b. draw passes mFlash, so a fresh flash shows the highlight and
// then fades to the plain colour.
Vector4f mix(const Vector4f& a, const Vector4f& b, float t)
{
    return a * t + b * (1.0f - t);
}

} // namespace

// mHoverTick is -1 while no tick is under the mouse. The context menu holds one item, adjust.
Trigger::Trigger() : mLastTime(0.0f), mCount(0), mFlash(0.0f), mFlashTime(0.0f), mHoverTick(-1), mDraggingTick(false)
{
    PluginBase::mType = "trigger";
    velloria::Control::mType = "trigger";
    mArea = Rectf(0.0f, 0.0f, 100.0f, 20.0f);
    mContext.setCaption("trigger");
    mContext.clearItems();
    mContext.addItem("adjust", "");
}

Trigger::~Trigger() = default;

// update, nearestTick, tickAt and draw all step or divide by this value instead of the stored
// delay.
float Trigger::effectiveDelay(const Action& action)
{
    // Also catches NaN.
    return action.delay >= MIN_DELAY ? action.delay : MIN_DELAY;
}

// A missing delay reads as 1 and a missing repeat as 1. done starts at 0, so a loaded action can
// go off on the first update past its start.
void Trigger::load(const xml::IteratorConst& tag)
{
    xml::IteratorConst actions = tag.getChildren("action");
    while (++actions) {
        const xml::XmlTag& tagOfAction = *actions;
        Action action;
        action.start = mReader.getFloat(tagOfAction, "start");
        action.delay = tagOfAction.hasAttribute("delay") ? mReader.getFloat(tagOfAction, "delay") : 1.0f;
        action.repeat = tagOfAction.hasAttribute("repeat") ? mReader.getInt(tagOfAction, "repeat") : 1;
        action.done = 0;
        mActions.push_back(action);
    }
    // This keeps mActions[0] in place after a load, which handleEvent and the drawing of ticks
    // rely on.
    if (mActions.empty()) {
        std::printf("No action tag found in trigger, creating\n");
        std::fflush(stdout);
        // Counted as gone off already: it waits until time once runs backwards.
        mActions.push_back(Action{0.0f, 1.0f, 1, 1});
    }
}

void Trigger::load(xml::IteratorConst& element)
{
    load(static_cast<const xml::IteratorConst&>(element));
}

void Trigger::save(const xml::Iterator& tag)
{
    xml::Iterator children = tag.getChildren();
    for (const Action& action : mActions) {
        xml::XmlTag element("action");
        element.setAttribute("start", static_cast<double>(action.start));
        element.setAttribute("delay", static_cast<double>(action.delay));
        element.setAttribute("repeat", static_cast<int>(action.repeat));
        children.insert(element);
    }
}

// Only the width changes: unlike Spline, the action times are not rescaled.
void Trigger::resize(float newWidth, float)
{
    if (mParent)
        setStyle("trigger");
    mArea.x2 = mArea.x1 + newWidth;
}

void Trigger::update(float t)
{
    // The count belongs to this call alone, and a backwards step leaves it at 0.
    mCount = 0;
    if (t < mLastTime) {
        mFlash = 0.0f;
        mFlashTime = t;
        for (Action& action : mActions)
            action.done = 0;
    } else {
        // The flash decays by 5 per second, so a full flash is gone after 0.2 s.
        mFlash -= 5.0f * (t - mFlashTime);
        if (mFlash < 0.0f)
            mFlash = 0.0f;
        mFlashTime = t;
        int64_t count = 0;
        for (Action& action : mActions) {
            const float d = t - action.start;
            if (!(d > 0.0f) || action.done >= action.repeat)
                continue;
            // With start 1, delay 0.5, repeat 4 and done 0, t of 2.2 gives floor(2.4) = 2 periods
            // and 3 goings-off. A later t of 3 gives 4 periods, which passed caps at repeat 4, so
            // n is 1. At t equal to start, d is 0 and nothing goes off yet.
            const int64_t periods = wholePart(static_cast<double>(d) / effectiveDelay(action));
            // A seek far past the last going-off counts only the goings-off the action has.
            const int64_t passed = periods >= kMaxInt ? kMaxInt : periods + 1;
            const int32_t total = passed > action.repeat ? action.repeat : static_cast<int32_t>(passed);
            const int32_t n = total - action.done;
            action.done = total;
            // An action edited to start later has fewer goings-off behind it than it counted;
            // that is no beat.
            if (n > 0) {
                count += n;
                mFlash = 1.0f;
            }
        }
        // The sum over several actions can pass int32, so it is capped.
        mCount = count > kMaxInt ? kMaxInt : static_cast<int32_t>(count);
    }
    mLastTime = t;
}

int Trigger::getCount(float t)
{
    // Meant to be asked with the time last given to update; any earlier time gives 0.
    return t >= mLastTime ? mCount : 0;
}

int32_t Trigger::nearestTick(float x) const
{
    const Action& action = mActions[0];
    const double delay = effectiveDelay(action);
    // Adding half a delay before flooring rounds to the nearest tick. With start 0 and delay 1, x
    // of 14 gives floor(19 / 10) = 1.
    return wholePart((x - 10.0 * action.start + 5.0 * delay) / (10.0 * delay));
}

int Trigger::tickAt(float x) const
{
    if (mActions.empty())
        return -1;
    const int32_t k = nearestTick(x);
    // Gives -1 when x lies more than half a delay before tick 0, or nearer to a tick past the last
    // of the repeat ticks.
    return k < 0 || k >= mActions[0].repeat ? -1 : k;
}

bool Trigger::acceptsEvent(velloria::Event& event)
{
    // While dragging or hovering a tick, the box keeps getting events that the base control alone
    // would turn down.
    return velloria::Control::acceptsEvent(event) || mDraggingTick || mHoverTick != -1;
}

int Trigger::handleEvent(velloria::Event& event)
{
    // p is the mouse position relative to the box's top-left corner.
    const Vector2f p = event.position - topLeft(getArea());
    const int result = velloria::Control::handleEvent(event);
    if (event.name == "mousemove") {
        if (mDraggingTick && !mActions.empty()) {
            Action& action = mActions[0];
            const float s = event.isShiftDown() ? 0.1f : 1.0f;
            const float m = event.movement.x;
            // Tick 0 sits at start, so dragging it moves start. Any other tick changes the delay
            // by the movement divided by its index, and shift makes each step ten times finer.
            if (mHoverTick != 0) {
                action.delay = effectiveDelay(action) + s * (m / static_cast<float>(mHoverTick)) / -10.0f;
                // This also catches a NaN delay.
                if (!(action.delay >= MIN_DELAY))
                    action.delay = MIN_DELAY;
            } else {
                action.start -= 0.1f * m * s;
            }
        } else if (!mDraggingTick) {
            // The hover is refreshed only when no drag is under way, so the dragged tick stays the
            // one being edited.
            mHoverTick = mHover ? tickAt(p.x) : -1;
        }
    } else if (event.name == "mousedown") {
        if (event.button == 0 && mHoverTick != -1) {
            mDraggingTick = true;
        } else if (event.button == 1) {
            mContext.setPosition(topLeft(getAbsoluteArea()) + p);
            openPopup(&mContext);
            // The position is kept for adjust, which runs later when the menu's command arrives.
            mMenuPosition = p;
        }
    } else if (event.name == "mouseup") {
        mDraggingTick = false;
    } else if (event.name == "context" && event.command == "trigger.adjust" && !mActions.empty()) {
        const int32_t k = nearestTick(mMenuPosition.x);
        // The tick nearest the menu position becomes the last one: k of 3 gives repeat 4, and a
        // position before tick 0 gives 1.
        mActions[0].repeat = k >= kMaxInt ? kMaxInt : (k < 0 ? 1 : k + 1);
    }
    return result;
}

void Trigger::draw(Rectf own, Rectf, Rectf clip)
{
    velloria::Render* render = getRender();
    if (!render)
        return;
    const velloria::ColorPair& back = getColors(PART_BACK, STATE_COLOR);
    if (mFlash > 0.01f) {
        const velloria::ColorPair& highlight = getColors(PART_BACK, STATE_HIGHLIGHT);
        render->setColors(mix(highlight.first, back.first, mFlash), mix(highlight.second, back.second, mFlash));
    } else {
        render->setColors(back.first, back.second);
    }
    render->fillRect(own, 0);
    useColors(PART_BACK, STATE_BORDER);
    render->drawFrame(own);

    render->setColors(getColors(PART_TEXT, STATE_COLOR).first, velloria::Render::NONE);
    render->setTextAlign(2);
    render->drawText(getName(), clip.getCenter().x, own.y1 + own.getHeight() / 2.0f);

    Rectf inner = own;
    inner.grow(-1.0f);
    const float scale = PluginBase::PIXELS_PER_SECOND;
    for (const Action& action : mActions) {
        // Only the first action is edited: the hovered tick is one of its ticks.
        const bool edited = &action == &mActions.front();
        const double delay = effectiveDelay(action);
        if (!std::isfinite(action.start))
            continue;
        // Only the ticks inside the clip are drawn: a huge repeat count stays cheap.
        const double origin = own.x1 + scale * action.start;
        const double step = scale * delay;
        // Starts at the last tick left of the clip. With origin 0, step 10 and clip.x1 of 35, k is
        // floor(34 / 10) = 3, the tick at 30.
        int32_t k = wholePart((clip.x1 - 1.0 - origin) / step);
        if (k < 0)
            k = 0;
        for (; k < action.repeat; ++k) {
            const double x = k == 0 ? origin : origin + step * k;
            // Also ends at a tick without a place (a box whose time is no number).
            if (!(x < clip.x2))
                break;
            // The hovered tick shows as pushed while it is dragged and as highlighted otherwise.
            if (edited && k == mHoverTick)
                useColors(PART_CAPTION, mDraggingTick ? STATE_PUSHED : STATE_HIGHLIGHT);
            else
                useColors(PART_CAPTION, STATE_COLOR);
            const float left = static_cast<float>(x);
            render->fillRect(Rectf(left, inner.y1, left + 1.0f, inner.y2), 0);
        }
    }
}

} // namespace zolvane::quarnel
