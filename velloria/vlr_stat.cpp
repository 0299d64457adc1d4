/*
 * Plots a scrolling line graph of sample averages. addSample accumulates values, and update, run
 * on each sample and each draw, closes a period once the render clock passes its end: it pushes
 * the period's mean to the front of mHistory and shifts older entries back. draw eases mScale
 * toward the largest history value and draws the history right to left from the control's right
 * edge, one pixel per entry. While the pointer hovers, draw labels the value under it, which
 * handleEvent derives from the pointer height using the same mScale.
 */
#include "vlr_stat.h"

#include <algorithm>
#include <cstdio>

#include "vlr_events.h"
#include "vlr_render.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

// mPointerValue starts negative so no hover label is drawn, and mScale starts at zero so nothing
// is plotted until a period has closed.
Stat::Stat()
    : mPeriod(0.2f), mNextPeriodStart(0.0f), mLastTime(0.0f), mPointerValue(-1.0f), mHistory(HISTORY_SIZE, 0.0f),
      mPeriodSum(0.0f), mPeriodCount(0.0f), mScale(0.0f), mMaximum(0.0f)
{
    mType = "stat";
    mId = "stat";
    mCaption = "stat";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Vector4f(0.7f, 0.7f, 0.7f, 1.0f));
    const Vector4f yellow(1.0f, 1.0f, 0.0f, 1.0f);
    setColors(PART_BACK, STATE_HIGHLIGHT, yellow, yellow);
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), getColors(PART_TEXT, STATE_COLOR).second);
}

Stat::~Stat() = default;

Control* Stat::create()
{
    return new Stat();
}

void Stat::load(xml::IteratorConst& element)
{
    Control::load(element);
}

void Stat::setArea(float x1, float y1, float x2, float y2)
{
    Control::setArea(x1, y1, x2, y2);
}

bool Stat::acceptsEvent(Event& event)
{
    // Keeps receiving events while a label is shown, so a later mousemove with mHover false can
    // reset mPointerValue to -1.
    return Control::acceptsEvent(event) || mPointerValue > 0.0f;
}

int Stat::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    if (event.name != "mousemove")
        return result;
    // Hovering needs a height above 0.
    if (mHover) {
        mLabelPosition = event.absolutePosition - Vector2f(0.0f, 5.0f);
        // Inverts the plot's vertical mapping: y 0 gives mScale and y equal to the height gives 0;
        // with mScale 10 and height 50, y 20 gives 10 - 200/50 = 6.
        mPointerValue = mScale - (event.position.y * mScale) / getArea().getHeight();
    } else {
        mPointerValue = -1.0f;
    }
    return result;
}

void Stat::addSample(float x)
{
    mPeriodSum += x;
    mPeriodCount += 1.0f;
    update();
}

void Stat::setPeriod(float seconds)
{
    mPeriod = seconds;
}

void Stat::update()
{
    // With no sample since the last closed period there is nothing to average, and the period
    // clock is not advanced either.
    if (mPeriodCount < 1.0f)
        return;
    Render* render = getRender();
    const float now = render ? render->getTime() : 0.0f;
    // The clock went back (a seek): the current period restarts from the last update.
    if (now < mLastTime)
        mNextPeriodStart = mLastTime;
    mLastTime = now;
    // A period closes only when now is strictly past its end: with mPeriod 0.2 and
    // mNextPeriodStart 1.0, a time of exactly 1.2 still waits.
    if (!(now > mNextPeriodStart + mPeriod))
        return;

    mMaximum = 0.0f;
    // Shifts every entry one place back, dropping the oldest, and recomputes the maximum over the
    // kept entries.
    for (size_t i = mHistory.size() - 1; i > 0; --i) {
        mHistory[i] = mHistory[i - 1];
        mMaximum = std::max(mMaximum, mHistory[i]);
    }
    mHistory[0] = mPeriodCount > 0.0f ? mPeriodSum / mPeriodCount : 0.0f;
    mMaximum = std::max(mMaximum, mHistory[0]);
    mPeriodSum = 0.0f;
    mPeriodCount = 0.0f;
    // One period at a time: after a long pause the periods catch up one per update.
    mNextPeriodStart += mPeriod;
}

void Stat::draw(Rectf own, Rectf, Rectf clip)
{
    update();
    // mScale moves 4% of the way toward mMaximum on each draw, so the graph rescales gradually:
    // going from 0 toward 100 it is 4 after one draw and 7.84 after two.
    mScale += (mMaximum - mScale) * 0.04f;
    Render* render = getRender();
    if (!render)
        return;

    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(clip, 0);

    render->setLineWidth(2.0f);
    useColors(PART_BACK, STATE_HIGHLIGHT);
    const float w = own.getWidth();
    const float h = own.getHeight();
    if (mScale > 0.0f) {
        auto point = [&](size_t i) {
            // Entry i sits i pixels left of the right edge; a value equal to mScale lands 6 pixels
            // below the top edge, and 0 lands 2 pixels past the bottom edge.
            return Vector2f(own.x1 + w - static_cast<float>(i), own.y1 + h + 2.0f - (h - 4.0f) * mHistory[i] / mScale);
        };
        for (size_t i = 1; i < mHistory.size(); ++i)
            render->drawLine(point(i - 1), point(i));
    }

    if (mPointerValue > 0.0f) {
        char text[10];
        std::snprintf(text, sizeof(text), "%.2f", mPointerValue);
        render->setTextAlign(2);
        const float halfWidth = render->getTextWidth(text) / 2.0f;
        const float top = own.y1 + render->getFontHeight() / 2.0f;
        // Keeps the label inside the control: no higher than half a font height below the top, and
        // far enough from each side edge that half the text width fits.
        if (mLabelPosition.y < top)
            mLabelPosition.y = top;
        mLabelPosition.x = std::max(mLabelPosition.x, own.x1 + halfWidth);
        mLabelPosition.x = std::min(mLabelPosition.x, own.x2 - halfWidth);
        useColors(PART_TEXT, STATE_COLOR);
        render->drawText(text, mLabelPosition.x, mLabelPosition.y);
    }
}

} // namespace zolvane::velloria
