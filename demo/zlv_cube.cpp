/*
 * Cube scene effect. In every pass it first writes the shared view from the current camera track,
 * with a small shake. The update pass then counts beats and reseeds the bar generator. The
 * geometry pass fades or sets the red flash, may switch camera, and draws the floor, the bars and
 * the rolling cube. The light pass adds a point light at the light position that the geometry pass
 * stored in the blackboard, so in each frame the light follows the cube.
 */
#include "zlv_cube.h"

#include <GL/glew.h>

#include <cmath>

#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "km_quat.h"
#include "zlv_beatreaction.h"
#include "zlv_common.h"
#include "zlv_projection.h"
#include "zlv_uniforms.h"

using kelmora::Matrix4f;
using kelmora::Vector3f;

namespace {

const float kSqrt2 = std::sqrt(2.0f);

void setSurface(display::Shader* shader, float emissive, float glow)
{
    setUniform(shader, "emissive", emissive);
    setUniform(shader, "glow", glow);
}

void setTransform(display::Shader* shader, const Matrix4f& projection, const Matrix4f& modelView)
{
    setUniform(shader, "projectmatrix", projection);
    setModelView(shader, modelView);
}

} // namespace

Cube::Cube() : mRandom(0)
{
    addPlugin("color", &mColor);
    addPlugin("color2", &mColor2);
    addPlugin("jump", &mJumpTrack);
    addPlugin("camera", &mCameras[0]);
    addPlugin("camera2", &mCameras[1]);
    addPlugin("camera3", &mCameras[2]);
    addPlugin("camera4", &mCameras[3]);
}

Cube::~Cube()
{
    display::releaseHeld(mShader);
}

void Cube::setup()
{
    mShader = mDisplay->loadShader("cubes/shader", nullptr);
    // The count starts at 10, so the seed stays 10 until the first beat.
    mBeatCount = 10;
    mCameraIndex = 0;
}

float Cube::getRollPhase(float localTime)
{
    return localTime / kPeriod + 0.3f;
}

float Cube::getRollFraction(float phase)
{
    // Subtracting 1 until the phase is at most 1, in one step: a far or infinite time must not
    // loop for ever. Both subtractions are exact below 2^24, so the results agree.
    if (!(phase > 1.0f))
        return phase;
    // Example: phase 2.3 gives 2.3 - 2 = 0.3, and phase 3.0 gives 3 - 2 = 1, so a whole number
    // past 1 maps to 1, not 0. Phases up to 1, negative ones included, come back unchanged.
    return phase - (std::ceil(phase) - 1.0f);
}

Vector3f Cube::getRollPosition(float localTime)
{
    const float p = getRollPhase(localTime);
    const float f = getRollFraction(p);
    // At t = 0 the phase is 0.3, giving z = -0.42 and a height of 0.8 + 0.177·sin(0.3π) ≈ 0.94.
    // Each hop moves the cube √2 along -z and lifts it by at most about 0.18, at mid-hop.
    return Vector3f(0.0f, 0.8f + 0.125f * kSqrt2 * std::sin(kelmora::kPi * f), -kSqrt2 * p);
}

float Cube::getRollAngle(float localTime)
{
    // The angle runs from 0 to -π/2 in each hop and drops back to 0 at the next one; the cube and
    // its corners look the same after a quarter turn, so the roll looks continuous.
    return -kelmora::kPi * getRollFraction(getRollPhase(localTime)) / 2.0f;
}

Vector3f Cube::getShake(float localTime)
{
    const float t = 0.5f * localTime;
    // Amplitudes are 0.062 on x and y and 0.031 on z.
    return Vector3f(2.0f * std::sin(t * 150.0f), 2.0f * std::cos(t * 80.0f), std::sin(t * 120.0f + 200.0f)) * 0.031f;
}

std::array<float, Cube::kBars> Cube::getBarPositions()
{
    // Value-initialised, so any slot the loop does not reach stays 0; the bound on i keeps the
    // float steps from writing past six entries.
    std::array<float, kBars> positions{};
    int i = 0;
    for (float x = -2.0f; x <= 2.0f && i < kBars; x += 0.8f)
        positions[i++] = x;
    return positions;
}

std::array<bool, Cube::kBars> Cube::drawGlowingBars(Random& random)
{
    std::array<bool, kBars> glowing{};
    // One draw per bar, in order, so the same seed always gives the same pattern.
    for (bool& glows : glowing)
        glows = random.getFloat(0.0f, 1.0f) > 0.5f;
    return glowing;
}

void Cube::countBeat()
{
    if (mCommon->mBeat)
        ++mBeatCount;
    // Reseeding in every frame, not only on a beat, makes the geometry pass draw the same pattern
    // until the count changes.
    mRandom.seed(static_cast<uint32_t>(mBeatCount));
}

void Cube::advanceBeat(float timeStep)
{
    mJump = fadeBeatReaction(mJump, timeStep);
    // Set after the fade, so a beat frame shows the full 0.7.
    if (mCommon->mBeat)
        mJump = 0.7f;
    if (mCommon->mTakt)
        mCameraIndex = (mCameraIndex + 1) % kCameras;
}

void Cube::writeView(float localTime)
{
    quarnel::Camera& camera = mCameras[mCameraIndex];
    mCommon->mViewMatrix = camera.getViewMatrix(localTime);
    mCommon->mCameraMatrix = camera.getMatrix(localTime);
    Matrix4f shake;
    // The shake goes into the view only; the camera matrix stays without it.
    shake.setTransform(getShake(localTime), kelmora::Quatf(), Vector3f(1.0f, 1.0f, 1.0f));
    mCommon->mViewMatrix.multiply(shake);
}

void Cube::renderPass(float localTime, float timeStep, float, int pass)
{
    const Matrix4f projection = getSceneProjection(mDisplay);
    // Written in every pass, so the light pass uses the same view as the geometry pass.
    writeView(localTime);

    if (pass == PASS_UPDATE) {
        countBeat();
    } else if (pass == PASS_GEOMETRY) {
        advanceBeat(timeStep);
        drawGeometry(localTime, projection);
    } else if (pass == PASS_LIGHT) {
        mCommon->drawPointLight(projection, mCommon->mViewMatrix, mCommon->mLightPosition, mColor.getColor(localTime),
                                100.0f, 100.0f);
    }
}

void Cube::drawGeometry(float localTime, const Matrix4f& projection)
{
    const Matrix4f& view = mCommon->mViewMatrix;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mDisplay->setShader(mShader);
    setTransform(mShader, projection, view);

    setSurface(mShader, 0.2f, 0.0f);
    display::setColorRGB(Vector3f(0.2f, 0.2f, 0.2f));
    display::drawBox(Vector3f(0.0f, -1.0f, 0.0f), Vector3f(2.0f, 1.0f, 10000.0f));

    // The bars lie in the floor's top face: drawn over it without depth.
    glDisable(GL_DEPTH_TEST);
    display::setColorRGB(Vector3f(1.0f, 0.6f, 0.3f));
    const std::array<float, kBars> bars = getBarPositions();
    const std::array<bool, kBars> glowing = drawGlowingBars(mRandom);
    for (int i = 0; i < kBars; ++i) {
        if (glowing[i])
            setSurface(mShader, 1.1f, 0.2f);
        else
            setSurface(mShader, 0.1f, 0.0f);
        display::drawBox(Vector3f(bars[i], -0.015f, 0.0f), Vector3f(0.051f, 0.051f, 1000.0f));
    }

    glEnable(GL_DEPTH_TEST);
    setSurface(mShader, 0.7f, 0.3f);
    // Stored before drawing, for the light pass that follows in this frame.
    mCommon->mLightPosition = getRollPosition(localTime);
    Matrix4f model;
    model.setTransform(mCommon->mLightPosition,
                       kelmora::Quatf(kelmora::Eulerf(Vector3f(getRollAngle(localTime), 0.0f, 0.0f), 0)),
                       Vector3f(1.0f, 1.0f, 1.0f));
    // Combined with the view into the model-view matrix that the shader takes.
    model.preMultiply(view);
    setTransform(mShader, projection, model);

    // With mJump at 0.7 the colour is 30% track colour and 70% red, and it returns to the track
    // colour as the flash fades.
    display::setColorRGB(mColor.getColor(localTime) * (1.0f - mJump) + Vector3f(1.0f, 0.0f, 0.0f) * mJump);
    display::drawBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.55f, 0.55f, 0.55f));

    display::setColorRGB(mColor2.getColor(localTime));
    setSurface(mShader, 0.7f, 0.3f);
    static const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Each small cube sits 0.51 from the centre on each axis and uses the cube's model-view, so it
    // rolls with the cube.
    for (const float* corner : kCorners)
        display::drawBox(Vector3f(corner[0], corner[1], corner[2]) * 0.51f, Vector3f(0.1f, 0.1f, 0.1f));

    mDisplay->setShader(nullptr);
}
