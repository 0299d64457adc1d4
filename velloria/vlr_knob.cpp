/*
 * Keeps the knob's position in an eased value read against the display's clock, so a draw can show
 * it partway through a glide. A press grabs the knob and a release lets it go. While it is
 * grabbed, each pointer move sets the value at once. A wheel step moves the target, which the
 * value glides to. Both notify the owner. draw paints a filled disc, ten ticks along the dial arc,
 * a triangular pointer at the current position and a small hub.
 */
#include "vlr_knob.h"
#include "km_angle.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "dis_displaygl.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::kPi;
using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

// The dial spans 2 pi - 2 radians from angle 1, leaving a gap of 2 radians at the bottom.
constexpr float kFirstAngle = 1.0f;
// The sweep equals 2 pi - 2, so value 1 sits at angle 2 pi - 1.
constexpr float kSweep = 4.2831855f;
// One ninth of the sweep, so the ten ticks run from the first angle to exactly the end of the
// sweep.
constexpr float kTickStep = 0.4759095f;
// 200 pixels of movement on one axis cover the whole range.
constexpr float kDragStep = 0.005f;
// Each unit of wheelDelta moves the target by a twentieth of the range.
constexpr float kWheelStep = 0.05f;

float clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Angle 0 points down, pi up; screen y grows downwards.
Vector2f onDial(const Vector2f& centre, float angle, float radius)
{
    // Angle pi/2 gives (-radius, 0), to the left, so a growing angle runs bottom, left, top,
    // right: clockwise on screen, with value 0 at the lower left.
    return centre + Vector2f(-std::sin(angle) * radius, std::cos(angle) * radius);
}

} // namespace

Knob::Knob() : mGrabbed(false)
{
    mType = "knob";
    mId = "knob";
    mValue.set(0.5f, true);
    const Vector4f white(1.0f, 1.0f, 1.0f, 1.0f);
    setColors(PART_BACK, STATE_COLOR, white, white);
}

Knob::~Knob() = default;

Control* Knob::create()
{
    return new Knob();
}

void Knob::load(xml::IteratorConst& element)
{
    Control::load(element);
    mValue.set(element->getAttributeFloat("value"), true);
    // The attribute may lie outside 0..1, so the stored target is pulled back to the nearer end.
    const float value = mValue.getTarget();
    if (value < 0.0f)
        mValue.set(0.0f, true);
    if (value > 1.0f)
        mValue.set(1.0f, true);
}

float Knob::now()
{
    display::DisplayGL* display = getDisplay();
    // Without a display the clock reads 0.
    return display ? display->getTime() : 0.0f;
}

bool Knob::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || mGrabbed;
}

int Knob::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    if (event.name == "mousedown") {
        mGrabbed = true;
    } else if (event.name == "mouseup") {
        mGrabbed = false;
    } else if (event.name == "mousemove") {
        if (mGrabbed) {
            // Every pixel to the right or upwards turns it further.
            const float current = mValue.evaluate(now(), false);
            mValue.set(clamp01(current - kDragStep * event.movement.x + kDragStep * event.movement.y), true);
            notify(NOTIFY_KNOB_CHANGED);
        }
    } else if (event.name == "mousewheel") {
        // Adds to the target rather than the shown value, so quick wheel steps add up instead of
        // being lost to the glide.
        mValue.set(clamp01(mValue.evaluate(now(), true) + event.wheelDelta * kWheelStep), false);
        notify(NOTIFY_KNOB_CHANGED);
        // Only the wheel returns 1; other events return what the base handler returned.
        return 1;
    }
    return result;
}

void Knob::draw(Rectf own, Rectf, Rectf)
{
    Render* render = getRender();
    if (!render)
        return;
    const Vector2f centre = own.getCenter();
    const float w = own.getWidth();
    const ColorPair& dial = getColors(PART_BACK, STATE_COLOR);

    render->setColors(dial.first, Render::NONE);
    render->fillEllipse(own, -1, 0.0f);

    // GL refuses a line width that is not positive: a knob too small for ticks has none.
    const float r = w / 2.0f - 3.0f;
    if (r > 0.0f) {
        render->setColors(dial.second, Render::NONE);
        render->setLineWidth(r * 0.07f);
        glEnable(GL_LINE_SMOOTH);
        for (int i = 0; i < 10; ++i) {
            const float a = kFirstAngle + static_cast<float>(i) * kTickStep;
            render->drawLine(onDial(centre, a, r), onDial(centre, a, 0.8f * r));
        }
    }

    const float current = mValue.evaluate(now(), false);
    const float target = mValue.evaluate(now(), true);
    const float a = kFirstAngle + current * kSweep;
    const float big = w / 2.0f - 2.0f;
    const Vector2f tip = onDial(centre, a, big);
    // The base half-width is 5.1 percent of the pointer length, at right angles to it.
    const Vector2f base1 = onDial(centre, a + kPi / 2.0f, 0.051f * big);
    const Vector2f base2 = onDial(centre, a - kPi / 2.0f, 0.051f * big);
    const ColorPair& pointer = getColors(PART_BACK, STATE_HIGHLIGHT);
    // The pointer takes the second highlight colour while grabbed or while the shown value is more
    // than 0.01 from its target, and the first colour once it has settled.
    const bool moving = mGrabbed || std::fabs(current - target) > 0.01f;
    const Vector4f& color = moving ? pointer.second : pointer.first;
    render->setColors(color, Render::NONE);
    glBegin(GL_TRIANGLES);
    glVertex2f(tip.x, tip.y);
    glVertex2f(base1.x, base1.y);
    glVertex2f(base2.x, base2.y);
    glEnd();
    render->drawLine(tip, base1);
    render->drawLine(tip, base2);

    // The hub is filled in the pointer's colour, which is still the render's current colour.
    const float hub = 0.08f * big;
    render->fillEllipse(Rectf(centre.x - hub, centre.y - hub, centre.x + hub, centre.y + hub), -1, 0.0f);
}

} // namespace zolvane::velloria
