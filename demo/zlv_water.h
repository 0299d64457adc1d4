// A rotated sphere-like mesh with waves, rings and a flower pattern, and a tall pillar
// beside it. Drives the shared camera from its own track in every pass.
#pragma once

#include <vector>

#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_camera.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "zlv_commoneffect.h"

namespace zolvane::display {
class Shader;
class VertexDef;
} // namespace zolvane::display

namespace zolvane::brunda {
class Mesh;
}

class Water : public CommonEffect {
public:
    static constexpr int kPillarSides = 20;
    static constexpr float kPillarRadius = 0.5f;
    static constexpr float kPillarHeight = 200.0f;

    Water();
    ~Water() override;

    void setup() override;
    void setupWithProgress(quarnel::EffectProgressUpdate& progress) override;
    void renderPass(float localTime, float timeStep, float fraction, int pass) override;

    // At (0, 0, -60), a quarter turn about x, unscaled.
    static kelmora::Matrix4f getModelMatrix();
    // The pillar's quads in the sphere's frame, four corners each (foot, foot, top, top),
    // for a height factor.
    static std::vector<kelmora::Vector3f> makePillar(float heightFactor);

    display::Shader* getWaterShader() const { return mWaterShader; }
    display::Shader* getPillarShader() const { return mPillarShader; }
    const display::VertexDef* getVertexDef() const { return mVertexDef; }
    brunda::Mesh* getSphere() const { return mSphere; }

protected:
    display::Shader* mWaterShader = nullptr;
    display::Shader* mPillarShader = nullptr;
    quarnel::Camera mCamera;
    quarnel::Color mColor;
    quarnel::Color mColor2;
    quarnel::Spline mFlowerIntensity;
    quarnel::Spline mRingSize;
    quarnel::Spline mPillarHeight;
    display::VertexDef* mVertexDef = nullptr;
    brunda::Mesh* mSphere = nullptr;

private:
    void releaseResources();
    void drawPillar(float heightFactor);
};
