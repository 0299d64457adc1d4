#include "vlr_colorchooser.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "vlr_events.h"
#include "vlr_render.h"
#include "vlr_slider.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector3f;
using kelmora::Vector4f;

namespace {

constexpr int kSectors = 6;

// The top colours at the sector edges: red, magenta, blue, cyan, green, yellow, red.
const Vector3f kHueEdges[kSectors + 1] = {Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 1),
                                          Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};

Vector3f mix(const Vector3f& a, const Vector3f& b, float t)
{
    return a * (1.0f - t) + b * t;
}

float clamp01(float value)
{
    // NaN becomes 0 as well.
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

} // namespace

ColorChooserWheel::ColorChooserWheel() : mBrightness(0.0f), mPick(-1.0f, -1.0f), mColor(kHueEdges[0]), mPicking(false)
{
    mType = "colorchooserwheel";
    mId = "colorchooserwheel";
}

ColorChooserWheel::~ColorChooserWheel() = default;

Control* ColorChooserWheel::create()
{
    return new ColorChooserWheel();
}

bool ColorChooserWheel::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || mPicking;
}

Vector3f ColorChooserWheel::colorAt(Vector2f p, float width, float height, float grey)
{
    if (!(width > 0.0f && height > 0.0f))
        return kHueEdges[0];
    // Held inside the strip, so the colour is a blend of colours in [0, 1].
    const float s = width / kSectors;
    const float x = clamp01(p.x / width) * width;
    const int sector = std::min(static_cast<int>(x / s), kSectors - 1);
    const float sectorStart = std::floor(static_cast<float>(sector) * s);
    const Vector3f hue = mix(kHueEdges[sector], kHueEdges[sector + 1], clamp01((x - sectorStart) / s));
    const float level = clamp01(grey);
    const Vector3f c = mix(hue, Vector3f(level, level, level), clamp01(p.y / height));
    return Vector3f(clamp01(c.x), clamp01(c.y), clamp01(c.z));
}

void ColorChooserWheel::setBrightness(float level)
{
    mBrightness = clamp01(level);
    updateColor();
}

void ColorChooserWheel::showColor(const Vector3f& color)
{
    const float c[3] = {clamp01(color.x), clamp01(color.y), clamp01(color.z)};
    int high = 0;
    int low = 0;
    for (int k = 1; k < 3; ++k) {
        if (c[k] > c[high])
            high = k;
        if (c[k] < c[low])
            low = k;
    }
    mColor = Vector3f(c[0], c[1], c[2]);
    // Every colour of the strip is hue x (1 - f) + grey x f, and the hue has one channel at 1
    // and one at 0: the spread of the channels gives f, the lowest channel the grey.
    const float spread = c[high] - c[low];
    const float f = 1.0f - spread;
    if (f > 0.0f)
        mBrightness = clamp01(c[low] / f);

    const Rectf area = getArea();
    const float width = area.getWidth();
    const float height = area.getHeight();
    if (!(width > 0.0f && height > 0.0f)) {
        mPick = Vector2f(-1.0f, -1.0f);
        return;
    }
    float x = mPick.x >= 0.0f ? mPick.x : 0.0f;
    if (spread > 0.0f) {
        // The sector whose edges hold this channel at 1 and that one at 0, and how far along
        // it the third channel has come (rising or falling with the sector).
        const int middle = 3 - high - low;
        const float along = (c[middle] - c[low]) / spread;
        static const int kSectorOf[3][3] = {{-1, 0, 5}, {3, -1, 4}, {2, 1, -1}}; // [high][low]
        const int sector = kSectorOf[high][low];
        const bool rising = sector % 2 == 0;
        const float s = width / kSectors;
        x = std::floor(static_cast<float>(sector) * s) + (rising ? along : 1.0f - along) * s;
        // The strip starts a sector at a whole pixel; a point before the sector's exact start
        // would be read in the sector before, so it is moved to that start.
        if (static_cast<int>(x / s) < sector) {
            x = static_cast<float>(sector) * s;
            while (static_cast<int>(x / s) < sector)
                x = std::nextafter(x, width);
        }
    }
    mPick = Vector2f(std::min(x, width), f * height);
}

void ColorChooserWheel::updateColor()
{
    const Rectf area = getArea();
    mColor = colorAt(mPick, area.getWidth(), area.getHeight(), mBrightness);
}

int ColorChooserWheel::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    const Vector2f p = event.position;
    const Rectf area = getArea();
    const Rectf strip(0.0f, 0.0f, area.getWidth(), area.getHeight());
    // The colour is known before anyone is told: the owner reads it inside the notification.
    if (event.name == "mousemove") {
        if (mPicking) {
            // Outside the strip the pick stays at the last place inside.
            if (strip.contains(p))
                mPick = p;
            updateColor();
            notify(NOTIFY_PRESSED);
        }
    } else if (event.name == "mousedown") {
        mPicking = true;
        // Into the strip, also for a strip without room (whose far edge lies before its start).
        mPick = Vector2f(std::max(0.0f, std::min(p.x, strip.x2)), std::max(0.0f, std::min(p.y, strip.y2)));
        updateColor();
        notify(NOTIFY_PRESSED);
    } else if (event.name == "mouseup") {
        mPicking = false;
    }
    return result;
}

void ColorChooserWheel::draw(Rectf own, Rectf, Rectf clip)
{
    const float w = own.getWidth();
    const float h = own.getHeight();
    // A strip without size shows nothing and has no colour to pick.
    if (!(w > 0.0f && h > 0.0f))
        return;
    const float s = w / kSectors;
    const Vector3f bottom(mBrightness, mBrightness, mBrightness);
    // Columns outside the clip would be scissored away: they are not sent at all.
    const float firstVisible = std::floor(clip.x1) - 2.0f;
    const float lastVisible = std::ceil(clip.x2);

    for (int i = 0; i < kSectors; ++i) {
        const float sectorStart = std::floor(static_cast<float>(i) * s);
        const float x0 = own.x1 + sectorStart;
        const float x1 = x0 + std::floor(s);
        const Vector3f& left = kHueEdges[i];
        const Vector3f& right = kHueEdges[i + 1];
        const float end = std::min(x1, lastVisible);
        glBegin(GL_QUADS);
        for (float x = std::max(std::trunc(x0), firstVisible); x < end; x += 1.0f) {
            const Vector3f top = mix(left, right, (x - x0) / s);
            glColor3f(top.x, top.y, top.z);
            glVertex2f(x, own.y1);
            glVertex2f(x + 2.0f, own.y1);
            glColor3f(bottom.x, bottom.y, bottom.z);
            glVertex2f(x + 2.0f, own.y2);
            glVertex2f(x, own.y2);
        }
        glEnd();
    }

    Render* render = getRender();
    if (!render || mPick.x < 0.0f)
        return;
    const Vector2f at = topLeft(own) + mPick;
    render->setLineWidth(1.0f);
    render->setColors(Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Render::NONE);
    render->drawLine(Vector2f(own.x1, at.y), Vector2f(own.x2, at.y));
    render->drawLine(Vector2f(at.x, own.y1), Vector2f(at.x, own.y2));
    Rectf disc(at.x - 10.0f, at.y - 10.0f, at.x + 10.0f, at.y + 10.0f);
    render->setColors(Vector4f(0.0f, 0.0f, 0.0f, 1.0f), Render::NONE);
    render->fillEllipse(disc, -1, 0.0f);
    disc.grow(-2.0f);
    render->setColors(Vector4f(mColor.x, mColor.y, mColor.z, 1.0f), Render::NONE);
    render->fillEllipse(disc, -1, 0.0f);
}

ColorChooserFrame::ColorChooserFrame() : mWheel(new ColorChooserWheel()), mSlider(new Slider())
{
    mType = "colorchooserframe";
    mId = "colorchooserframe";
    setDirection(HORIZONTAL);
    addControl(mWheel, -1);
    addControl(mSlider, -1);
    setPercent(mWheel, 100.0f);
    setSize(mSlider, 16.0f);
    mSlider->setValue(1.0f, false);
}

ColorChooserFrame::~ColorChooserFrame() = default;

Control* ColorChooserFrame::create()
{
    return new ColorChooserFrame();
}

void ColorChooserFrame::addCallback(Callback* callback)
{
    Flow::addCallback(callback);
    mWheel->addCallback(callback);
    mSlider->addCallback(callback);
}

ColorChooserStatFrame::ColorChooserStatFrame() = default;

ColorChooserStatFrame::~ColorChooserStatFrame() = default;

Control* ColorChooserStatFrame::create()
{
    return new ColorChooserStatFrame();
}

ColorChooser::ColorChooser() : mFrame(new ColorChooserFrame()), mStatFrame(new ColorChooserStatFrame())
{
    mType = "colorchooser";
    mId = "colorchooser";
    addControl(mFrame, -1);
    addControl(mStatFrame, -1);
    setPercent(mFrame, 100.0f);
    setSize(mStatFrame, 0.0f);
    mFrame->addCallback(this);
}

ColorChooser::~ColorChooser() = default;

Control* ColorChooser::create()
{
    return new ColorChooser();
}

void ColorChooser::load(xml::IteratorConst& element)
{
    Control::load(element);
}

void ColorChooser::draw(Rectf own, Rectf parent, Rectf clip)
{
    Render* render = getRender();
    if (render) {
        useColors(PART_BACK, STATE_COLOR);
        render->fillRect(own, 0);
    }
    Flow::draw(own, parent, clip);
    if (render) {
        render->setClip(clip);
        useColors(PART_BACK, STATE_BORDER);
        render->drawFrame(own);
    }
}

void ColorChooser::onCallback(Control* source, int)
{
    ColorChooserWheel* wheel = mFrame->getWheel();
    if (source == wheel) {
        notify(NOTIFY_COLOR_CHANGED);
    } else if (source == mFrame->getSlider()) {
        // Held in [0, 1] by the wheel, whatever range the slider was given.
        wheel->setBrightness(1.0f - mFrame->getSlider()->getValue(true));
        notify(NOTIFY_COLOR_CHANGED);
    }
}

Vector3f ColorChooser::getColor() const
{
    return mFrame->getWheel()->getColor();
}

void ColorChooser::setColor(const Vector3f& color)
{
    ColorChooserWheel* wheel = mFrame->getWheel();
    wheel->showColor(color);
    mFrame->getSlider()->setValue(1.0f - wheel->getBrightness(), true);
}

} // namespace zolvane::velloria
