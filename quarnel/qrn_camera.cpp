/*
 * Flies a camera along seven curves that share one set of key times: position x, y and z, then the
 * rotation's x, y, z and w. Key times are fractions of the track's width, so a key sits at width *
 * time pixels along the track. evaluate turns a local time into mPosition and mRotation, and the
 * matrix getters call it first; getPosition, getTarget and getRotation return whatever the last
 * evaluate or steer left there. While the track is the selected child and a joystick was found,
 * update steers the camera, and joystick buttons record or delete keys. The mouse drags keys, and
 * a context menu deletes them; every key change goes through mKeys so that the hover, menu and
 * current indices keep naming the same keys.
 */
#include "qrn_camera.h"

#include "dis_displaygl.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zolvane::quarnel {

using kelmora::Matrix4f;
using kelmora::Quatf;
using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector3f;
using velloria::topLeft;

Camera::Camera()
    : mHoverKey(-1), mCurrentKey(-1), mDraggingKey(false), mFreeFlight(false), mPosition(0.0f, 0.0f, 10.0f),
      mParam(0.0f), mLastTimer(0.0f), mJoystick(-1), mLocalTime(0.0f), mMenuKey(-1),
      mKeys({&mSplines[0], &mSplines[1], &mSplines[2], &mSplines[3], &mSplines[4], &mSplines[5], &mSplines[6]})
{
    std::memset(mPrevButtons, 0, sizeof(mPrevButtons));
    PluginBase::mType = "camera";
    velloria::Control::mType = "camera";
    mArea = Rectf(0.0f, 0.0f, 100.0f, 30.0f);
    mContext.clearItems();
    // These items come back to handleEvent as the commands "context.delete" and "context.delete
    // this and forward".
    mContext.addItem("delete", "");
    mContext.addItem("delete this and forward", "");
}

Camera::~Camera() = default;

void Camera::load(const xml::IteratorConst& tag)
{
    std::vector<std::vector<float>> read;
    xml::IteratorConst keys = tag.getChildren("key");
    while (++keys) {
        const xml::XmlTag& tagOfKey = *keys;
        // A key whose time is not a number is dropped later by appendKeys, together with its
        // values.
        std::vector<float> key{mReader.getKeyTime(tagOfKey)};
        for (int k = 0; k < CURVES; ++k) {
            char name[8];
            std::snprintf(name, sizeof(name), "v%d", k);
            key.push_back(mReader.getFloat(tagOfKey, name));
        }
        read.push_back(key);
    }
    mKeys.appendKeys(read);
}

void Camera::load(xml::IteratorConst& element)
{
    load(static_cast<const xml::IteratorConst&>(element));
}

void Camera::save(const xml::Iterator& tag)
{
    xml::Iterator children = tag.getChildren();
    for (int i = 0; i < mKeys.getNumKeys(); ++i) {
        xml::XmlTag key("key");
        key.setAttribute("time", static_cast<double>(mKeys.getTime(i)));
        for (int k = 0; k < CURVES; ++k) {
            char name[8];
            std::snprintf(name, sizeof(name), "v%d", k);
            key.setAttribute(name, static_cast<double>(mKeys.getValue(k, i)));
        }
        children.insert(key);
    }
}

// The joystick is looked up again on each resize, so a display that appears after construction is
// picked up.
void Camera::resize(float newWidth, float oldWidth)
{
    display::DisplayGL* display = getDisplay();
    mJoystick = display ? display::findFirstJoystick(display->getJoystick()) : -1;
    if (mParent)
        setStyle("camera");
    mArea.x2 = mArea.x1 + newWidth;
    // This keeps each key at the same pixel, and so at the same local time. For example, going
    // from width 200 to 400 turns a key at 0.5 (pixel 100) into 0.25 (still pixel 100).
    if (oldWidth > 0.0f && newWidth > 0.0f)
        mKeys.scaleTimes(oldWidth / newWidth);
}

void Camera::evaluate(float localTime)
{
    // In free flight the joystick's pose is kept, and without keys the last pose is kept.
    if (mFreeFlight || !mSplines[0].hasKeys())
        return;
    const float u = timeToFraction(localTime, mArea.x1, mArea.getWidth());
    mPosition = Vector3f(mSplines[0].getValue(u), mSplines[1].getValue(u), mSplines[2].getValue(u));
    // The curves store w last, but the quaternion is built with w first.
    Quatf rotation(mSplines[6].getValue(u), mSplines[3].getValue(u), mSplines[4].getValue(u), mSplines[5].getValue(u));
    const float length = rotation.length();
    // A key of all zeros (a script missing its rotation) has no orientation: face ahead.
    if (length > 1e-12f && std::isfinite(length))
        rotation.normalize();
    else
        rotation = Quatf();
    mRotation = rotation;
}

Matrix4f Camera::getMatrix(float localTime)
{
    evaluate(localTime);
    Matrix4f m;
    m.setTransform(mPosition, mRotation, Vector3f(1.0f, 1.0f, 1.0f));
    return m;
}

Matrix4f Camera::getViewMatrix(float localTime)
{
    evaluate(localTime);
    Matrix4f m;
    m.setInverseTransform(mPosition, mRotation, Vector3f(1.0f, 1.0f, 1.0f));
    return m;
}

Vector3f Camera::getPosition()
{
    return mPosition;
}

Vector3f Camera::getTarget()
{
    return mPosition + mRotation.rotate(Vector3f(0.0f, 0.0f, -1.0f));
}

Quatf Camera::getRotation()
{
    return mRotation;
}

float Camera::getFloatParam()
{
    return mParam;
}

void Camera::onCallback(velloria::Control*, int)
{
}

bool Camera::isSelected()
{
    return mParent && mParent->getActiveChild() == this;
}

void Camera::update(float localTime)
{
    // dt comes from the camera's own timer, not from the demo's local time.
    const float now = mTimer.getTime();
    const float dt = now - mLastTimer;
    mLastTimer = now;
    steer(localTime, dt);
}

void Camera::steer(float t, float dt)
{
    mLocalTime = t;
    // mLocalTime is stored before the early return, because findCurrentKey reads it from draw as
    // well.
    if (!isSelected() || mJoystick == -1)
        return;
    display::DisplayGL* display = getDisplay();
    if (!display)
        return;
    const display::JoystickSource& joystick = display->getJoystick();
    unsigned char b[display::JoystickSource::kMaxButtons];
    float a[display::JoystickSource::kMaxAxes];
    joystick.getButtons(mJoystick, b, display::JoystickSource::kMaxButtons);
    joystick.getAxes(mJoystick, a, display::JoystickSource::kMaxAxes);

    const Vector3f right = mRotation.rotate(Vector3f(1.0f, 0.0f, 0.0f));
    const Vector3f up = mRotation.rotate(Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f back = mRotation.rotate(Vector3f(0.0f, 0.0f, 1.0f));
    mRotation = Quatf(-a[2] * dt, up) * mRotation;
    mRotation = Quatf(-a[3] * dt, right) * mRotation;
    const float r = 10.0f * dt * (a[12] + a[13]);
    mRotation = Quatf(r * 20.0f * dt, back) * mRotation;
    // Rounding in the products would otherwise let a long flight scale the matrices.
    mRotation.normalize();
    const float m = 10.0f * dt * (a[14] + a[15]);
    mPosition += right * (10.0f * dt * a[0]) + up * (10.0f * dt * a[1]) + back * m * 5.0f;

    // A button counts only on the step where it goes down, so holding it acts once.
    auto pressed = [&](int button) { return b[button] && !mPrevButtons[button]; };
    if (pressed(BUTTON_RECORD_KEY)) {
        const float values[CURVES] = {mPosition.x, mPosition.y, mPosition.z, mRotation.x,
                                      mRotation.y, mRotation.z, mRotation.w};
        const int added = mKeys.addKey(timeToFraction(t, mArea.x1, mArea.getWidth()), values);
        // The stored indices are shifted first, so a key at or after the new one is still named
        // correctly.
        KeyedCurves::afterInsert(mHoverKey, added);
        KeyedCurves::afterInsert(mMenuKey, added);
        KeyedCurves::afterInsert(mCurrentKey, added);
    }
    // The key current now, not the one the last draw saw: the editor may be hidden.
    const int current = findCurrentKey();
    if (pressed(BUTTON_DELETE_KEY) && current != -1) {
        mKeys.removeKey(current);
        forgetKey(current);
    }
    if (pressed(BUTTON_FREE_FLIGHT))
        mFreeFlight = !mFreeFlight;
    std::memcpy(mPrevButtons, b, sizeof(mPrevButtons));
}

void Camera::forgetKey(int removed)
{
    KeyedCurves::afterRemove(mHoverKey, removed);
    KeyedCurves::afterRemove(mMenuKey, removed);
    KeyedCurves::afterRemove(mCurrentKey, removed);
    // A drag moves mHoverKey, so once that key is gone the drag has nothing left to move.
    if (mHoverKey == -1)
        mDraggingKey = false;
}

void Camera::removeKeysFrom(int first)
{
    // Keys are removed from the last one down, so the indices still to be removed, first and
    // later, keep naming the same keys.
    for (int i = mKeys.getNumKeys() - 1; i >= first; --i) {
        mKeys.removeKey(i);
        forgetKey(i);
    }
}

int Camera::keyUnder(Vector2f p) const
{
    return mKeys.keyAt(p, mArea.getWidth(), mArea.getHeight() / 2.0f);
}

bool Camera::acceptsEvent(velloria::Event& event)
{
    // While dragging or hovering a key, the track still gets events when the base control would
    // refuse them, so a drag continues when the pointer leaves the area.
    return velloria::Control::acceptsEvent(event) || mDraggingKey || mHoverKey != -1;
}

int Camera::handleEvent(velloria::Event& event)
{
    const Vector2f p = event.position - topLeft(getArea());
    const int result = velloria::Control::handleEvent(event);
    if (event.name == "mousemove") {
        if (mDraggingKey) {
            // dragTo returns the key that follows the pointer now, which may be the neighbour it
            // was dragged past.
            mHoverKey = mKeys.dragTo(mHoverKey, p.x, mArea.getWidth());
        } else {
            // Only draw and steer recompute mCurrentKey; clearing it here keeps the current-key
            // highlight off while the pointer moves.
            mCurrentKey = -1;
            mHoverKey = keyUnder(p);
        }
    } else if (event.name == "mousedown" && mHoverKey != -1) {
        if (event.button == 0) {
            mDraggingKey = true;
            mDragStart = p;
        } else if (event.button == 1) {
            mMenuKey = mHoverKey;
            mContext.setPosition(topLeft(getAbsoluteArea()) + p);
            openPopup(&mContext);
        }
    } else if (event.name == "mouseup") {
        // Keys moved out of time order during the drag are sorted back here, and all three indices
        // are kept on their keys.
        if (mDraggingKey)
            mKeys.sortKeys({&mHoverKey, &mMenuKey, &mCurrentKey});
        mDraggingKey = false;
    } else if (event.name == "context") {
        // The key under the menu may have been deleted by the joystick since the menu opened;
        // validKey turns a stale index into -1.
        const int key = mKeys.validKey(mMenuKey);
        if (event.command == "context.delete" && key != -1) {
            mKeys.removeKey(key);
            forgetKey(key);
        } else if (event.command == "context.delete this and forward" && key != -1) {
            removeKeysFrom(key);
        }
        mMenuKey = -1;
    }
    return result;
}

int Camera::findCurrentKey() const
{
    const float width = mArea.getWidth();
    // now is the playhead in pixels. Key times are compared to it at the same scale.
    const float now = PluginBase::PIXELS_PER_SECOND * mLocalTime;
    int current = -1;
    for (int i = 0; i < mKeys.getNumKeys(); ++i)
        if (width * mKeys.getTime(i) - KeyedCurves::DOT_SIZE / 2.0f < now)
            current = i;
    return current;
}

void Camera::draw(Rectf own, Rectf, Rectf)
{
    velloria::Render* render = getRender();
    if (!render)
        return;
    useColors(PART_BACK, isSelected() ? STATE_PUSHED : STATE_COLOR);
    render->fillRect(own, 0);
    useColors(PART_BACK, STATE_BORDER);
    render->drawFrame(own);

    mCurrentKey = findCurrentKey();
    const velloria::ColorPair& dot = getColors(PART_CAPTION, STATE_COLOR);
    const velloria::ColorPair& highlight = getColors(PART_CAPTION, STATE_HIGHLIGHT);
    // The hovered key is drawn in the highlight colour, the current key in the highlight's second
    // colour, and the others in the plain dot colour.
    mKeys.drawDots(*render, own, own.getHeight() / 2.0f, dot.first, [&](int i) {
        return i == mHoverKey ? highlight.first : (i == mCurrentKey ? highlight.second : dot.second);
    });

    render->setColors(getColors(PART_TEXT, STATE_COLOR).first, velloria::Render::NONE);
    render->setTextAlign(0);
    render->drawText(getName(), own.x1 + 2.0f, own.y1 + 6.0f);
}

} // namespace zolvane::quarnel
