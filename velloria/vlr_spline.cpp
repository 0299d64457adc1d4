/*
 * Edits a curve of keys that the control may or may not own, mapping between spline space (time
 * across a range, value from -1 to 1) and the screen with toScreen and toSpline. Mouse moves hover
 * and drag keys; right presses open context menus whose picks come back as "context" events for
 * handleCommand, and arrow, Del and Insert keys go to handleKey. mDirty marks the sampled curve
 * cache that draw rebuilds. The hovered, selected, dragged and delete indices can outlive key
 * changes, so validKey checks them before use.
 */
#include "vlr_spline.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dis_keys.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "vlr_xmlutil.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

// NaN (a zero-sized editor or range) falls to the low end instead of poisoning the key order.
float clampTo(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

// The order of these items matches kBefore and kAfter in handleCommand, whose index is passed as
// the repeat mode.
void addRepeatItems(Context* menu)
{
    menu->addItem("none", "");
    menu->addItem("identical", "");
    menu->addItem("added", "");
}

} // namespace

// mDirty starts true so the first draw samples the curve; -1 marks no selected, dragged or
// pending-delete key.
Spline::Spline()
    : mOwned(false), m_spline(nullptr), mTangentsShown(false), mRangeStart(0.0f), mRangeEnd(1.0f), mDirty(true),
      mHandleRadius(3.5f), mPointerX(0.0f), mHoveredKey(0), mSelectedKey(-1), mDraggedKey(-1), mDeleteIndex(-1)
{
    mType = "spline";
    mId = "spline";
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0.6f, 0.6f, 0.6f, 1.0f), getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_BACK, STATE_COLOR, Vector4f(0.01f, 0.01f, 0.01f, 0.91f), Vector4f(0.05f, 0.15f, 0.31f, 0.91f));
    setColors(PART_BACK, STATE_BORDER, Vector4f(0.55f, 0.51f, 0.51f, 1.0f), Vector4f(0.31f, 0.31f, 0.41f, 1.0f));
    const Vector4f pushed(0.5f, 0.5f, 1.0f, 1.0f);
    setColors(PART_BACK, STATE_HIGHLIGHT, pushed, getColors(PART_BACK, STATE_HIGHLIGHT).second);
    setColors(PART_BACK, STATE_PUSHED, pushed, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));

    // The caption and item names line up with the command strings handleCommand compares, such as
    // "spline.repeat.before.added".
    mBackgroundMenu.setCaption("spline");
    mBackgroundMenu.addItem("add key", "");
    mBackgroundMenu.addItem("-------", "");
    Context* type = mBackgroundMenu.addItem("type", "");
    type->addItem("square", "");
    type->addItem("linear", "");
    type->addItem("smooth", "");
    Context* repeat = mBackgroundMenu.addItem("repeat", "");
    addRepeatItems(repeat->addItem("before", ""));
    addRepeatItems(repeat->addItem("after", ""));
    mBackgroundMenu.addItem("-------", "");
    Context* tangents = mBackgroundMenu.addItem("tangents", "");
    tangents->addItem("show", "");
    tangents->addItem("hide", "");

    mKeyMenu.setCaption("spline");
    mKeyMenu.addItem("delete key", "");
}

Spline::~Spline()
{
    // Only a spline passed in as owned is deleted.
    if (mOwned)
        delete m_spline;
    m_spline = nullptr;
}

Control* Spline::create()
{
    return new Spline();
}

// The old spline is deleted only when owned and different from the new one. Passing the same
// pointer again just replaces the ownership flag.
void Spline::setSpline(SplineCurve* spline, bool owned)
{
    if (mOwned && m_spline != spline)
        delete m_spline;
    m_spline = spline;
    mOwned = owned;
    mDirty = true;
}

void Spline::setRange(float start, float end)
{
    // Start equal to end leaves a zero span, which toScreen and toSpline divide by.
    mRangeStart = start;
    mRangeEnd = end;
    mDirty = true;
}

void Spline::setType(const std::string& name)
{
    // The cache is marked dirty even without a spline or with an unknown name; an unknown name
    // leaves the type unchanged.
    mDirty = true;
    if (!m_spline)
        return;
    if (name == "square")
        m_spline->setType(SplineCurve::TYPE_SQUARE);
    else if (name == "linear")
        m_spline->setType(SplineCurve::TYPE_LINEAR);
    else if (name == "smooth")
        m_spline->setType(SplineCurve::TYPE_SMOOTH);
}

std::string Spline::getTypeName(int type)
{
    // Numbers follow the kTypes order in handleCommand, which passes the array index to setType.
    switch (type) {
    case 0:
        return "square";
    case 1:
        return "linear";
    case 2:
        return "smooth";
    default:
        return "unknown";
    }
}

void Spline::load(xml::IteratorConst& element)
{
    // An owned spline loaded before is released rather than leaked.
    setSpline(new SplineCurve(SplineCurve::TYPE_SMOOTH, true), true);
    Control::load(element);
    // A missing or unknown "type" keeps the smooth type the new spline was built with.
    setType(element->getAttribute("type"));
    xml::IteratorConst item = element.getChildren("item");
    while (++item) {
        const xml::XmlNode* node = &*item;
        if (!isElement(node))
            continue;
        // Each "item" element adds a key at x, y with zero tangents; other node kinds are skipped.
        m_spline->addKey(SplineKey(node->getAttributeFloat("x"), node->getAttributeFloat("y"), 0.0f, 0.0f));
    }
    mDirty = true;
}

int Spline::validKey(int index) const
{
    // Returns the index itself when it names an existing key, else -1.
    return m_spline && index >= 0 && index < m_spline->getNumKeys() ? index : -1;
}

bool Spline::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || validKey(mDraggedKey) != -1;
}

// Value 1 maps to the top, 0 to the middle and -1 to the bottom: with height 100, value 0.5 lands
// 25 below the top. With width 200 and range 0 to 1, time 0.5 lands 100 right of the left edge.
Vector2f Spline::toScreen(float time, float value)
{
    const Rectf area = getArea();
    const Rectf absolute = getAbsoluteArea();
    const float half = area.getHeight() / 2.0f;
    const float span = mRangeEnd - mRangeStart;
    return Vector2f(absolute.x1 + area.getWidth() * (time + mRangeStart) / span, absolute.y1 + half - value * half);
}

Vector2f Spline::toSpline(Vector2f point)
{
    const Rectf area = getArea();
    const float half = area.getHeight() / 2.0f;
    const float span = mRangeEnd - mRangeStart;
    // Uses the area rather than the absolute area, so callers add the area's corner to a local
    // point first.
    return Vector2f((point.x - area.x1) * span / area.getWidth() - mRangeStart, -(point.y - area.y1 - half) / half);
}

int Spline::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    // Without a spline there are no keys to edit and no curve for the menus to change.
    if (!m_spline)
        return result;
    const Vector2f p = event.position;
    const Vector2f corner = topLeft(getArea());

    if (event.name == "mousemove") {
        mPointerX = p.x;
        // Without a drag this is a hit test. A box reaching mHandleRadius+1 around the pointer is
        // moved to absolute coordinates, and the first key whose screen point falls inside becomes
        // hovered.
        if (validKey(mDraggedKey) == -1) {
            const float reach = mHandleRadius + 1.0f;
            const Rectf box = Rectf(p.x - reach, p.y - reach, p.x + reach, p.y + reach) + topLeft(getAbsoluteArea());
            mHoveredKey = -1;
            for (int i = 0; i < m_spline->getNumKeys(); ++i) {
                const SplineKey& key = m_spline->getKey(i);
                if (box.contains(toScreen(key.time, key.value))) {
                    mHoveredKey = i;
                    break;
                }
            }
        } else {
            const Vector2f target = toSpline(p + corner);
            SplineKey& key = m_spline->getKey(mDraggedKey);
            // Time is held inside the range and value inside -1 to 1.
            key.time = clampTo(target.x, mRangeStart, mRangeEnd);
            key.value = clampTo(target.y, -1.0f, 1.0f);
            // updateKey returns the key's index after reordering. Dragged, selected and hovered
            // all follow it, so the same key stays under the pointer when it passes a neighbour.
            const int index = m_spline->updateKey(mDraggedKey);
            mDraggedKey = mSelectedKey = mHoveredKey = index;
            mDirty = true;
            notify(NOTIFY_KEY_MOVED, this);
        }
    } else if (event.name == "mousedown") {
        const int hovered = validKey(mHoveredKey);
        if (event.button != 0) {
            if (hovered == -1) {
                // Keeps the local press point so "add key" can place the key where the menu was
                // opened.
                mMenuPosition = p + corner;
                mBackgroundMenu.setPosition(event.absolutePosition);
                openPopup(&mBackgroundMenu);
            } else {
                mKeyMenu.setPosition(event.absolutePosition);
                openPopup(&mKeyMenu);
                // Remembers the key now, because hover can change before the menu command arrives.
                mDeleteIndex = hovered;
            }
        } else {
            // A left press on empty space sets both to -1, ending any selection.
            mDraggedKey = mSelectedKey = hovered;
        }
    } else if (event.name == "mouseup") {
        mDraggedKey = -1;
        mHoveredKey = -1;
    } else if (event.name == "keydown") {
        handleKey(event.key);
    } else if (event.name == "context") {
        handleCommand(event.command);
        // Every menu command marks the curve for resampling.
        mDirty = true;
    }
    return result;
}

void Spline::handleKey(int key)
{
    // Every key, not just an arrow, passes through the clamp below. With no keys the selection
    // ends at -1, because 0 is then above count-1.
    if (key == display::KEY_LEFT)
        --mSelectedKey;
    else if (key == display::KEY_RIGHT)
        ++mSelectedKey;
    const int count = m_spline->getNumKeys();
    if (mSelectedKey < 0)
        mSelectedKey = 0;
    if (mSelectedKey > count - 1)
        mSelectedKey = count - 1;

    if (key == display::KEY_DEL) {
        if (validKey(mSelectedKey) == -1)
            return;
        m_spline->removeKey(mSelectedKey);
        mDirty = true;
        const int left = m_spline->getNumKeys();
        // Keeps the selection in range: deleting index 2 of 3 keys leaves 2 keys and moves the
        // selection to 1.
        if (left == 0)
            mSelectedKey = -1;
        else if (mSelectedKey == left && mSelectedKey > 0)
            --mSelectedKey;
    } else if (key == display::KEY_INSERT) {
        SplineKey added;
        const int selected = validKey(mSelectedKey);
        // The new key goes halfway between the selected key and the next one, the two summed and
        // scaled by 0.5. Failing that it goes at time 1 with the last key's value, or at the
        // origin when there are no keys. The selection is not moved.
        if (selected != -1 && selected < count - 1)
            added = (m_spline->getKey(selected) + m_spline->getKey(selected + 1)) * 0.5f;
        else if (count > 0)
            added = SplineKey(1.0f, m_spline->getKey(count - 1).value, 0.0f, 0.0f);
        else
            added = SplineKey(0.0f, 0.0f, 0.0f, 0.0f);
        m_spline->addKey(added);
        mDirty = true;
    }
}

// Called only from handleEvent after the spline was checked, so m_spline is not null here.
void Spline::handleCommand(const std::string& command)
{
    static const char* const kTypes[] = {"spline.type.square", "spline.type.linear", "spline.type.smooth"};
    static const char* const kBefore[] = {"spline.repeat.before.none", "spline.repeat.before.identical",
                                          "spline.repeat.before.added"};
    static const char* const kAfter[] = {"spline.repeat.after.none", "spline.repeat.after.identical",
                                         "spline.repeat.after.added"};
    // The loop index is the type or repeat number passed on, so each array's order fixes the
    // meaning.
    for (int i = 0; i < 3; ++i)
        if (command == kTypes[i])
            m_spline->setType(i);
        else if (command == kBefore[i])
            m_spline->setBefore(i);
        else if (command == kAfter[i])
            m_spline->setAfter(i);
    if (command == "spline.delete key") {
        std::printf("hallo was deleting spline key\n");
        std::fflush(stdout);
        // The key count may have changed since the menu opened.
        if (validKey(mDeleteIndex) != -1)
            m_spline->removeKey(mDeleteIndex);
    } else if (command == "spline.add key") {
        const Vector2f at = toSpline(mMenuPosition);
        m_spline->addKey(SplineKey(at.x, at.y, 0.0f, 0.0f));
    } else if (command == "spline.tangents.show") {
        mTangentsShown = true;
    } else if (command == "spline.tangents.hide") {
        mTangentsShown = false;
    }
}

namespace {

// Draws in immediate-mode GL with a fixed green, outside the render's colour settings.
void drawTangentLine(const Vector2f& from, const Vector2f& to)
{
    // Neighbours at one time leave infinite slopes in the automatic tangents.
    if (!std::isfinite(to.x) || !std::isfinite(to.y))
        return;
    glBegin(GL_LINES);
    glColor4f(0.0f, 0.5f, 0.0f, 1.0f);
    glVertex2f(from.x, from.y);
    glVertex2f(to.x, to.y);
    glEnd();
}

} // namespace

void Spline::drawTangents(int index, Vector2f screen)
{
    const int last = m_spline->getNumKeys() - 1;
    const SplineKey& key = m_spline->getKey(index);
    // The selected key's tangents reach half the way to each neighbour, and other keys' a quarter.
    // With dt 0.4 and share 0.25, h is 0.1, and a tangentOut of 0.8 raises the end by 0.1*0.8/0.4
    // = 0.2.
    const float share = index == mSelectedKey ? 0.5f : 0.25f;
    // Keys at one time have no segment between them to draw a tangent along.
    if (index > 0) {
        const float dt = key.time - m_spline->getKey(index - 1).time;
        if (dt != 0.0f) {
            const float h = dt * share;
            drawTangentLine(screen, toScreen(key.time - h, key.value - h * key.tangentIn / dt));
        }
    }
    if (index < last) {
        const float dt = m_spline->getKey(index + 1).time - key.time;
        if (dt != 0.0f) {
            const float h = dt * share;
            drawTangentLine(screen, toScreen(key.time + h, key.value + h * key.tangentOut / dt));
        }
    }
}

void Spline::draw(Rectf own, Rectf, Rectf)
{
    Render* render = getRender();
    if (!m_spline || !render)
        return;
    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(own, 0);
    useColors(PART_BACK, STATE_BORDER);
    render->drawFrame(own);

    render->setColors(getColors(PART_TEXT, STATE_COLOR).first, Render::NONE);
    render->setTextAlign(0);
    render->drawText(getTypeName(m_spline->getType()), own.x1 + 2.0f, own.y1 + 4.0f);
    render->setLineWidth(1.0f);

    // Half a sample per pixel, bounded: a track box can be far wider than any window (a long
    // span at the timeline's scale), and the sample cache must stay small.
    float wanted = std::floor(getArea().getWidth() * 0.5f);
    if (!(wanted >= 10.0f))
        wanted = 10.0f;
    const int samples = static_cast<int>(std::min(wanted, static_cast<float>(kMaxCurveSamples)));
    // The cache is rebuilt with 1.2 times the samples needed, 180 for 150, so small widenings
    // reuse it. It is never shrunk when the control narrows.
    if (mDirty || mCache.size() < static_cast<size_t>(samples)) {
        const int count = static_cast<int>(std::floor(static_cast<float>(samples) * 1.2f));
        mCache.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Samples run from range start to range end inclusive; count is at least 12, so
            // count-1 is never 0.
            const float t = mRangeStart +
                            static_cast<float>(i) * (mRangeEnd - mRangeStart) / static_cast<float>(count - 1);
            mCache[static_cast<size_t>(i)] = Vector2f(t, m_spline->getValue(t));
        }
        mDirty = false;
    }

    render->setColors(getColors(PART_CAPTION, STATE_COLOR).second, Render::NONE);
    for (size_t i = 1; i < mCache.size(); ++i)
        render->drawLine(toScreen(mCache[i - 1].x, mCache[i - 1].y), toScreen(mCache[i].x, mCache[i].y));

    // A key's selection colour and the larger handles show only while this control is its parent's
    // active child.
    const bool focused = mParent && mParent->getActiveChild() == this;
    const bool dragging = validKey(mDraggedKey) != -1;
    const bool smooth = m_spline->getType() == SplineCurve::TYPE_SMOOTH;
    for (int i = 0; i < m_spline->getNumKeys(); ++i) {
        const SplineKey& key = m_spline->getKey(i);
        const Vector2f screen = toScreen(key.time, key.value);
        Vector4f color = getColors(PART_CAPTION, STATE_COLOR).first;
        if (i == mHoveredKey)
            color = getColors(PART_CAPTION, dragging ? STATE_PUSHED : STATE_HIGHLIGHT).first;
        else if (i == mSelectedKey && focused)
            color = getColors(PART_CAPTION, STATE_PUSHED).second;
        if (mTangentsShown && smooth)
            drawTangents(i, screen);
        render->setColors(color, Render::NONE);
        const float radius = focused ? mHandleRadius : 2.0f;
        render->fillEllipse(Rectf(screen.x - radius, screen.y - radius, screen.x + radius, screen.y + radius), -1,
                            0.0f);
    }
}

} // namespace zolvane::velloria
