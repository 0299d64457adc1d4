// A cube with eight corner cubes rolling away along -z in hops timed to the music over a dark
// floor with six glowing bars, carrying a coloured point light. It drives the shared camera
// from one of four camera tracks, the next one on every takt; a beat flashes the cube red and
// reshuffles the glowing bars.
#pragma once

#include <array>

#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_camera.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "zlv_commoneffect.h"
#include "zlv_random.h"

namespace zolvane::display {
class Shader;
}

class Cube : public CommonEffect {
public:
    static constexpr int kCameras = 4;
    static constexpr int kBars = 6;
    // Seconds per hop.
    static constexpr float kPeriod = 0.427433f;

    Cube();
    ~Cube() override;

    void setup() override;
    void renderPass(float localTime, float timeStep, float fraction, int pass) override;

    // Hops done at a local time (0.3 at t = 0).
    static float getRollPhase(float localTime);
    // The phase reduced into (0, 1]: how far the current hop has got.
    static float getRollFraction(float phase);
    // The cube's centre, which is also its light's position.
    static kelmora::Vector3f getRollPosition(float localTime);
    // The cube's turn about the x axis in radians (a quarter turn per hop).
    static float getRollAngle(float localTime);
    // The camera's small shake, added to the view.
    static kelmora::Vector3f getShake(float localTime);
    // The bars' x positions, -2 to 2 in float steps of 0.8.
    static std::array<float, kBars> getBarPositions();
    // Which bars glow: one draw per bar from the generator.
    static std::array<bool, kBars> drawGlowingBars(Random& random);

    // Update pass: counts the beat and reseeds the bar pattern from the count.
    void countBeat();
    // Start of the geometry pass: the flash decays and is set again on a beat; a takt moves on to the
    // next camera track (the view of this pass already used the old one).
    void advanceBeat(float timeStep);
    // Writes the shared view and camera matrices from the current camera track.
    void writeView(float localTime);

    int getBeatCount() const { return mBeatCount; }
    int getCameraIndex() const { return mCameraIndex; }
    float getJump() const { return mJump; }
    const Random& getRandom() const { return mRandom; }
    display::Shader* getShader() const { return mShader; }

private:
    void drawGeometry(float localTime, const kelmora::Matrix4f& projection);

    display::Shader* mShader = nullptr;
    quarnel::Camera mCameras[kCameras];
    quarnel::Color mColor;
    quarnel::Color mColor2;
    // Saved and shown on the timeline; nothing reads it.
    quarnel::Spline mJumpTrack;
    Random mRandom;
    int mBeatCount = 0;
    int mCameraIndex = 0;
    float mJump = 0.0f;
};
