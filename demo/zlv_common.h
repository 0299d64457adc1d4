// The blackboard of the demo's effects: the beat flags of the soundtrack, the deferred
// renderer's textures, the shared camera and positions, and the point lights of the light pass.
// It comes first in the effect list and draws nothing itself.
#pragma once

#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_effect.h"
#include "qrn_trigger.h"
#include "zlv_names.h"

namespace zolvane::display {
class FBO;
class Shader;
class Texture;
} // namespace zolvane::display

class Common : public quarnel::Effect {
public:
    Common();
    ~Common() override;

    // Loads the light shader "cubes/light".
    void setup() override;
    // Pass 0: samples the two triggers into the beat flags.
    void render(float localTime, float timeStep, float fraction) override;

    // Adds one point light to the light buffer; call it in the light pass only. Draws nothing while
    // the light shader or the geometry buffer does not exist.
    void drawPointLight(const kelmora::Matrix4f& projection, const kelmora::Matrix4f& view,
                        const kelmora::Vector3f& position, const kelmora::Vector3f& colour, float size, float power);

    // Geometry buffer and light buffer, made by Clear's set-up; owned by the display.
    display::Texture* mColorTexture = nullptr;
    display::Texture* mNormalTexture = nullptr;
    display::Texture* mDepthTexture = nullptr;
    display::Texture* mPositionTexture = nullptr;
    display::Texture* mLightTexture = nullptr;
    // The geometry buffer's target, made by Clear's set-up, held by both: every frame clears it
    // before the scenes draw.
    display::FBO* mGeometryTarget = nullptr;
    display::Shader* mLightShader = nullptr;

    quarnel::Trigger mBeatTrigger;
    quarnel::Trigger mTaktTrigger;
    bool mBeat = false;
    bool mTakt = false;

    // World to camera, written by the camera-driving effects in every pass.
    kelmora::Matrix4f mViewMatrix;
    // Camera to world.
    kelmora::Matrix4f mCameraMatrix;
    kelmora::Vector3f mLightPosition;
    kelmora::Vector3f mBallPosition;
    kelmora::Matrix4f mRingMatrices[8];
};
