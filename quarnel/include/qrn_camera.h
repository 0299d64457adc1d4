// Camera track: position and orientation as seven curves over the effect's span, with keys
// shown as dots; while selected, a joystick flies the camera and records keys.
#pragma once

#include "dis_joystick.h"
#include "dis_timer.h"
#include "km_matrix.h"
#include "km_quat.h"
#include "km_vector2.h"
#include "km_vector3.h"
#include "qrn_plugin.h"
#include "qrn_plugin_keys.h"
#include "vlr_contextmenu.h"
#include "vlr_control.h"

#include <cstdint>

namespace zolvane::quarnel {

class Camera : public PluginBase, public velloria::Control, public velloria::Callback {
public:
    // Curves 0 to 2 position x, y, z; 3 to 5 rotation x, y, z; 6 rotation w.
    static constexpr int CURVES = 7;
    // Joystick buttons and axes of the flight.
    enum {
        BUTTON_FREE_FLIGHT = 3,
        BUTTON_DELETE_KEY = 12,
        BUTTON_RECORD_KEY = 14,
    };

    Camera();
    ~Camera() override;
    using PluginBase::getType;

    velloria::Control* getControl() override { return this; }
    void load(const xml::IteratorConst& tag) override;
    void save(const xml::Iterator& tag) override;
    void resize(float newWidth, float oldWidth) override;
    // Joystick flight and key recording, with the wall-clock step since the last update.
    void update(float localTime) override;

    velloria::Control* create() override { return this; }
    void load(xml::IteratorConst& element) override;
    void onCallback(velloria::Control* source, int code) override;
    virtual kelmora::Vector3f getPosition();
    // One unit ahead of the camera.
    virtual kelmora::Vector3f getTarget();
    virtual kelmora::Quatf getRotation();
    virtual float getFloatParam();
    bool acceptsEvent(velloria::Event& event) override;
    int handleEvent(velloria::Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    // Camera to world at a local time; the curves set the pose unless in free flight.
    kelmora::Matrix4f getMatrix(float localTime);
    // World to camera.
    kelmora::Matrix4f getViewMatrix(float localTime);

    // update's work once the wall-clock step dt is known.
    void steer(float localTime, float dt);
    // The last key whose dot's left edge lies left of the local time's place on the track.
    int findCurrentKey() const;

    KeyedCurves& getKeys() { return mKeys; }
    TrackCurve& getCurve(int index) { return mSplines[index]; }
    int getHoverKey() const { return mHoverKey; }
    int getCurrentKey() const { return mCurrentKey; }
    bool isDraggingKey() const { return mDraggingKey; }
    bool isFreeFlight() const { return mFreeFlight; }
    int getJoystick() const { return mJoystick; }
    velloria::Context& getMenu() { return mContext; }

protected:
    bool isSelected();
    // Pose from the curves at a local time, unless flying or without keys.
    void evaluate(float localTime);
    // Pointer in local coordinates.
    int keyUnder(kelmora::Vector2f p) const;
    // Keeps the remembered key indices after a key went away.
    void forgetKey(int removed);
    void removeKeysFrom(int first);

    TrackCurve mSplines[10];
    unsigned char mPrevButtons[display::JoystickSource::kMaxButtons];
    int32_t mHoverKey;
    int32_t mCurrentKey;
    // The control's own mDragging is the routing's; this one is the key drag.
    bool mDraggingKey;
    kelmora::Vector2f mDragStart;
    bool mFreeFlight;
    kelmora::Vector3f mPosition;
    kelmora::Quatf mRotation;
    float mParam;
    display::Timer mTimer;
    float mLastTimer;
    int32_t mJoystick;
    float mLocalTime;
    velloria::Context mContext;
    // The key the open menu acts on, -1 when it is gone.
    int32_t mMenuKey;
    KeyedCurves mKeys;
};

} // namespace zolvane::quarnel
