/*
 * Edits and draws a colour gradient over time for an effect's timeline box, and stores it as <key>
 * tags with a time and r, g, b values. The three channel curves are grouped in mKeys, so a key is
 * a time plus one value per curve. Pointer events hover over, drag, add and delete keys. A double
 * click or the edit menu opens the workspace's shared colour picker. The picker's callbacks then
 * write each change into the key recorded in mEditKey. resize registers the box with "picker_ok"
 * once and rescales key times when the box width changes.
 */
#include "qrn_color.h"

#include "vlr_colorchooser.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "vlr_workspace.h"
#include "xml_node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zolvane::quarnel {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector3f;
using kelmora::Vector4f;
using velloria::topLeft;

// mKeys lists the curves as red, green, blue, so channel 0, 1 and 2 in getValue are r, g and b. A
// key index of -1 means no key is hovered, edited or menu-targeted. mAddMenu is shown over empty
// strip and mKeyMenu over a key.
Color::Color()
    : mRed(TrackCurve::TYPE_LINEAR), mGreen(TrackCurve::TYPE_LINEAR), mBlue(TrackCurve::TYPE_LINEAR), mHoverKey(-1),
      mEditKey(-1), mDraggingKey(false), mMenuKey(-1), mPickerOk(nullptr), mKeys({&mRed, &mGreen, &mBlue})
{
    PluginBase::mType = "color";
    velloria::Control::mType = "color";
    mArea = Rectf(0.0f, 0.0f, 100.0f, 30.0f);
    mAddMenu.clearItems();
    mAddMenu.addItem("add", "");
    mKeyMenu.clearItems();
    mKeyMenu.addItem("edit", "");
    mKeyMenu.addItem("delete", "");
}

Color::~Color() = default;

// Each <key> becomes one row of time, r, g, b, and the rows are appended to the keys already held.
// Loading twice therefore keeps both sets.
void Color::load(const xml::IteratorConst& tag)
{
    std::vector<std::vector<float>> read;
    xml::IteratorConst keys = tag.getChildren("key");
    while (++keys) {
        const xml::XmlTag& key = *keys;
        read.push_back({mReader.getKeyTime(key), mReader.getFloat(key, "r"), mReader.getFloat(key, "g"),
                        mReader.getFloat(key, "b")});
    }
    mKeys.appendKeys(read);
}

void Color::load(xml::IteratorConst& element)
{
    load(static_cast<const xml::IteratorConst&>(element));
}

// tag is the plugin's own tag, and the keys are inserted as its children, one per key.
void Color::save(const xml::Iterator& tag)
{
    xml::Iterator children = tag.getChildren();
    for (int i = 0; i < mKeys.getNumKeys(); ++i) {
        xml::XmlTag key("key");
        key.setAttribute("time", static_cast<double>(mKeys.getTime(i)));
        key.setAttribute("r", static_cast<double>(mKeys.getValue(0, i)));
        key.setAttribute("g", static_cast<double>(mKeys.getValue(1, i)));
        key.setAttribute("b", static_cast<double>(mKeys.getValue(2, i)));
        children.insert(key);
    }
}

// Keys rescale only when both widths are positive. Effect::layoutPlugins passes -1 except during a
// Ctrl-drag, so a plain relayout leaves them alone. For example, a width going from 200 to 400
// scales times by 0.5.
void Color::resize(float newWidth, float oldWidth)
{
    if (mParent)
        setStyle("color");
    mArea.x2 = mArea.x1 + newWidth;
    if (oldWidth > 0.0f && newWidth > 0.0f)
        mKeys.scaleTimes(oldWidth / newWidth);
    if (mPickerOk)
        return;
    // A box is laid out again at every step of a drag: listening more than once would
    // deliver every OK that many times.
    velloria::Workspace* workspace = getWorkspace();
    // mPickerOk stays null here, so the next resize tries to register again.
    if (!workspace) {
        std::printf("Could not find root node for color picker\n");
    } else if (velloria::Control* ok = workspace->findControl("picker_ok")) {
        ok->addCallback(this);
        mPickerOk = ok;
    } else {
        std::printf("Could not find color picker_ok\n");
    }
    std::fflush(stdout);
}

Vector3f Color::colorAt(float u) const
{
    return Vector3f(mRed.getValue(u), mGreen.getValue(u), mBlue.getValue(u));
}

Vector3f Color::getColor(float localTime)
{
    // The box's own span maps localTime to the fraction u that the curves are evaluated at.
    return colorAt(timeToFraction(localTime, mArea.x1, mArea.getWidth()));
}

void Color::openPicker(int key)
{
    // -1 comes from validKey when the key no longer exists.
    if (key == -1)
        return;
    mEditKey = key;
    velloria::Workspace* workspace = getWorkspace();
    if (!workspace)
        return;
    if (velloria::Control* picker = workspace->findControl("picker")) {
        // The picker is shared by all colour boxes: only the one being edited may hear its
        // changes.
        picker->clearCallbacks();
        picker->addCallback(this);
        // The picker starts from the key's own colour, so that OK without a pick keeps it.
        if (auto* chooser = dynamic_cast<velloria::ColorChooser*>(picker))
            chooser->setColor(Vector3f(mKeys.getValue(0, key), mKeys.getValue(1, key), mKeys.getValue(2, key)));
    }
    if (velloria::Control* window = workspace->findControl("picker_window"))
        window->setVisible(true);
}

// Each picker change is written into the edited key at once, so "picker_ok" only has to end the
// edit. validKey guards against a key deleted while the picker was open.
void Color::onCallback(velloria::Control* source, int)
{
    if (!source)
        return;
    const std::string id = source->getId();
    if (id == "picker") {
        auto* chooser = dynamic_cast<velloria::ColorChooser*>(source);
        const int key = mKeys.validKey(mEditKey);
        if (!chooser || key == -1)
            return;
        const Vector3f c = chooser->getColor();
        TrackCurve* curves[3] = {&mRed, &mGreen, &mBlue};
        const float values[3] = {c.x, c.y, c.z};
        for (int k = 0; k < 3; ++k) {
            curves[k]->getKey(key).value = values[k];
            // Tangents are recomputed per curve, so the gradient passes smoothly through the
            // changed key.
            curves[k]->computeTangents();
        }
    } else if (id == "picker_ok") {
        mEditKey = -1;
    }
}

void Color::keyAdded(int added)
{
    // Stored indices at or after the inserted one are shifted so they keep naming the same keys.
    KeyedCurves::afterInsert(mHoverKey, added);
    KeyedCurves::afterInsert(mEditKey, added);
    KeyedCurves::afterInsert(mMenuKey, added);
}

void Color::keyRemoved(int removed)
{
    KeyedCurves::afterRemove(mHoverKey, removed);
    KeyedCurves::afterRemove(mEditKey, removed);
    KeyedCurves::afterRemove(mMenuKey, removed);
    // If the hovered key was removed, a drag in progress has nothing left to move.
    if (mHoverKey == -1)
        mDraggingKey = false;
}

bool Color::acceptsEvent(velloria::Event& event)
{
    // While dragging or hovering, events keep arriving even when the pointer leaves the box.
    return velloria::Control::acceptsEvent(event) || mDraggingKey || mHoverKey != -1;
}

int Color::handleEvent(velloria::Event& event)
{
    // p is the pointer relative to the box's top-left corner, as key positions and menu offsets
    // are measured.
    const Vector2f p = event.position - topLeft(getArea());
    const int result = velloria::Control::handleEvent(event);
    const float width = mArea.getWidth();
    if (event.name == "mousemove") {
        if (mDraggingKey)
            mHoverKey = mKeys.dragTo(mHoverKey, p.x, width);
        else
            mHoverKey = mKeys.keyAt(p, width, stripCentre());
    } else if (event.name == "mousedown") {
        if (event.button != 0) {
            // The position and key are recorded when the menu opens, because the pointer moves
            // before the command arrives.
            mMenuPosition = p;
            velloria::Context& menu = mHoverKey == -1 ? mAddMenu : mKeyMenu;
            mMenuKey = mHoverKey;
            menu.setPosition(topLeft(getAbsoluteArea()) + p);
            openPopup(&menu);
        } else if (mHoverKey != -1) {
            if (event.doubleClick) {
                openPicker(mKeys.validKey(mHoverKey));
            } else {
                mDraggingKey = true;
                mDragStart = p;
            }
        }
    } else if (event.name == "mouseup") {
        if (mDraggingKey)
            mKeys.sortKeys({&mHoverKey, &mEditKey, &mMenuKey});
        mDraggingKey = false;
    } else if (event.name == "context") {
        if (event.command == "context.edit") {
            openPicker(mKeys.validKey(mMenuKey));
        } else if (event.command == "context.delete") {
            const int key = mKeys.validKey(mMenuKey);
            if (key != -1) {
                mKeys.removeKey(key);
                keyRemoved(key);
            }
            mMenuKey = -1;
        } else if (event.command == "context.add" && width > 0.0f) {
            // For example, a menu opened at x 50 in a 200-wide box adds a key at u 0.25. Its
            // colour is the one already shown there, so the gradient looks unchanged.
            const float u = mMenuPosition.x / width;
            const Vector3f c = colorAt(u);
            const float values[3] = {c.x, c.y, c.z};
            keyAdded(mKeys.addKey(u, values));
        }
    }
    return result;
}

void Color::draw(Rectf own, Rectf, Rectf clip)
{
    velloria::Render* render = getRender();
    if (!render)
        return;
    const float width = own.getWidth();
    // Only the visible swatches, counted from the left edge: a track far longer than the
    // window stays cheap. The count goes by the visible width alone, since so far from the
    // edge (a box spanning 1e30 seconds) neither the swatch number nor x can grow by one.
    const double first = std::max(std::floor((static_cast<double>(clip.x1) - own.x1) / 7.0), 0.0);
    const double left = own.x1 + 7.0 * first;
    const double end = std::min(own.x2, clip.x2);
    const double swatches = std::ceil((end - std::max(left, static_cast<double>(clip.x1) - 7.0)) / 7.0);
    for (int i = 0; i < swatches; ++i) {
        const float x = static_cast<float>(std::max(left, static_cast<double>(clip.x1) - 7.0) + 7.0 * i);
        const Vector3f c = colorAt((x - own.x1) / width);
        render->setColors(Vector4f(c.x, c.y, c.z, 1.0f), velloria::Render::NONE);
        render->fillRect(Rectf(x, own.y1 + STRIP_TOP, x + 5.0f, own.y2), 0);
    }
    useColors(PART_BACK, STATE_BORDER);
    render->drawFrame(own);

    const velloria::ColorPair& dot = getColors(PART_CAPTION, STATE_COLOR);
    const velloria::ColorPair& highlight = getColors(PART_CAPTION, STATE_HIGHLIGHT);
    // Dots sit midway between the strip top and the bottom. The edited key takes the highlight's
    // second colour, the hovered key its first, and any other key the plain dot colour.
    mKeys.drawDots(*render, own, (STRIP_TOP + own.getHeight()) / 2.0f, dot.first, [&](int i) {
        return i == mEditKey ? highlight.second : (i == mHoverKey ? highlight.first : dot.second);
    });

    render->setColors(getColors(PART_TEXT, STATE_COLOR).first, velloria::Render::NONE);
    render->setTextAlign(0);
    render->drawText(getName(), own.x1 + 2.0f, own.y1 + 6.0f);
}

} // namespace zolvane::quarnel
