#include "vlr_ruler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vlr_events.h"
#include "vlr_render.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector4f;

namespace {

// More than a window can show; bounds the work whatever the numbers.
constexpr double kMaxTicks = 100000.0;
// Tick indices stay well inside an int.
constexpr double kMaxIndex = 1e9;

bool isPositive(float value)
{
    return value > 0.0f && std::isfinite(value);
}

// "%.1f" of a value, cut to 9 characters.
void formatValue(char (&text)[10], float value)
{
    std::snprintf(text, sizeof(text), "%.1f", value);
}

} // namespace

Ruler::Ruler()
    : mInner(new Frame()), mScale(0.1f), mLabelStep(10.0f), mDivisions(10.0f), mStripHeight(25.0f), mStripTop(0.0f),
      mPointer(5.0f), mMarker1(-1.0f), mMarker2(-1.0f)
{
    mType = "ruler";
    mId = "ruler";
    Control::addControl(mInner, -1);
}

Ruler::~Ruler() = default;

Control* Ruler::create()
{
    return new Ruler();
}

void Ruler::load(xml::IteratorConst& element)
{
    Control::load(element);
}

void Ruler::layout()
{
    const Rectf area = getArea();
    mStripTop = findStripTop();
    // The frame starts below the strip wherever the strip is drawn, so the strip covers no
    // content and takes the pointer there; its offset keeps the content where it was.
    mInner->setChildOffset(kelmora::Vector2f(0.0f, mStripTop));
    mInner->setArea(0.0f, mStripHeight + mStripTop, area.getWidth(), area.getHeight());
}

float Ruler::findStripTop()
{
    // The part of the ruler above its parent's top is scrolled out of view.
    const Rectf area = getArea();
    const float hidden = -area.y1;
    const float room = area.getHeight() - mStripHeight;
    return std::max(0.0f, std::min(hidden, room));
}

void Ruler::followScroll()
{
    if (findStripTop() != mStripTop)
        layout();
}

void Ruler::addControl(Control* child, int)
{
    mInner->addControl(child, -1);
}

void Ruler::deleteControl(uint32_t index)
{
    mInner->deleteControl(index);
}

int Ruler::handleEvent(Event& event)
{
    followScroll();
    const Event received(event);
    const int result = Control::handleEvent(event);
    if (event.name == "mousemove")
        mPointer = received.position.x - getArea().x1;
    return result;
}

Ruler::TickRange Ruler::getTicks(float step, float width, float from, float to)
{
    TickRange range = {0, 0};
    if (!(step >= 1.0f) || !std::isfinite(step) || !(width > 0.0f) || !(from < to))
        return range;
    const double s = step;
    const double first = std::max(0.0, std::ceil(static_cast<double>(from) / s));
    const double last = std::min(std::ceil(static_cast<double>(width) / s),
                                 std::floor(static_cast<double>(to) / s) + 1.0);
    if (!(first < last) || !(first < kMaxIndex))
        return range;
    range.first = static_cast<int>(first);
    range.last = static_cast<int>(std::min(last, first + kMaxTicks));
    return range;
}

void Ruler::draw(Rectf own, Rectf parent, Rectf clip)
{
    followScroll();
    Render* render = getRender();
    if (!render) {
        Control::draw(own, parent, clip);
        return;
    }
    const float h = mStripHeight;
    // The strip as drawn: at the top of the visible part of the ruler.
    const Rectf strip(own.x1, own.y1 + mStripTop, own.x2, own.y1 + mStripTop + h);
    const float w = getArea().getWidth();
    const float fontHeight = render->getFontHeight();

    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(own, 0);

    useColors(PART_BACK, STATE_INACTIVE);
    // Only ticks that can show are drawn: a label reaches half its width beside its tick.
    const float from = clip.x1 - own.x1;
    const float to = clip.x2 - own.x1;
    const float labelMargin = render->getTextWidth("000000000") / 2.0f + 2.0f;
    const float minorStep = mLabelStep / mScale / mDivisions;
    const TickRange minor = getTicks(minorStep, w, from - 2.0f, to + 2.0f);
    for (int i = minor.first; i < minor.last; ++i) {
        const float x = own.x1 + static_cast<float>(i) * minorStep;
        render->fillRect(Rectf(x - 1.0f, strip.y1 + h + h * -0.2f, x + 1.0f, strip.y2), 0);
    }

    // Labels sit above the labelled ticks, pushed down when they would leave the ruler.
    float labelY = strip.y1 + h + h * -0.4f - fontHeight / 2.0f;
    if (labelY - fontHeight / 2.0f < strip.y1)
        labelY = strip.y1 + fontHeight / 2.0f;
    const float pointerX = own.x1 + mPointer;
    const Vector4f& labelColor = getColors(PART_TEXT, STATE_COLOR).first;
    render->setTextAlign(2);
    const float labelStep = mLabelStep / mScale;
    const TickRange labelled = getTicks(labelStep, w, from - labelMargin, to + labelMargin);
    for (int i = labelled.first; i < labelled.last; ++i) {
        const float offset = static_cast<float>(i) * labelStep;
        const float x = own.x1 + offset;
        useColors(PART_BACK, STATE_INACTIVE);
        render->fillRect(Rectf(x - 1.0f, strip.y1 + h + h * -0.4f, x + 1.0f, strip.y2), 0);
        if (i == 0)
            continue;
        char text[10];
        formatValue(text, mScale * offset);
        // Labels fade out near the pointer, where its own value is printed.
        const float distance = std::fabs(x - pointerX);
        const float alpha = std::min(1.0f, std::max(0.0f, 0.05f * distance - 1.5f));
        render->setColors(Vector4f(labelColor.x, labelColor.y, labelColor.z, alpha), Render::NONE);
        render->drawText(text, x, labelY);
    }

    char pointerText[10];
    formatValue(pointerText, mPointer * mScale);
    render->setColors(getColors(PART_TEXT, STATE_HIGHLIGHT).first, Render::NONE);
    render->drawText(pointerText, std::floor(pointerX), std::floor(labelY));

    Control::draw(own, parent, clip);

    if (mMarker1 > 0.0f)
        drawMarker(mMarker1, own, clip, PART_CAPTION, STATE_HIGHLIGHT);
    if (mMarker2 > 0.0f)
        drawMarker(mMarker2, own, clip, PART_CAPTION, STATE_PUSHED);
    if (mHover)
        drawMarker(mPointer, own, clip, PART_BACK, STATE_HIGHLIGHT);
}

void Ruler::drawMarker(float x, const Rectf& own, const Rectf& clip, int part, int state)
{
    Render* render = getRender();
    render->setClip(clip);
    useColors(part, state);
    render->fillRect(Rectf(own.x1 + x, own.y1 + mStripTop + mStripHeight, own.x1 + x + 1.0f, own.y2), 0);
}

void Ruler::setScale(float scale)
{
    if (isPositive(scale))
        mScale = scale;
}

void Ruler::setLabelStep(float step)
{
    if (isPositive(step))
        mLabelStep = step;
}

void Ruler::setDivisions(float divisions)
{
    if (isPositive(divisions))
        mDivisions = divisions;
}

void Ruler::setMarker1(float x)
{
    mMarker1 = x;
}

void Ruler::setMarker2(float x)
{
    mMarker2 = x;
}

} // namespace zolvane::velloria
