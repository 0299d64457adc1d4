// Falling streaks on a cylinder around the vertical axis, drawn into the geometry buffer in
// the geometry pass through the shared view. The layout is the same on every run (fixed seed).
#pragma once

#include <vector>

#include "dis_vertexbatch.h"
#include "km_vector3.h"
#include "qrn_color.h"
#include "zlv_commoneffect.h"

namespace zolvane::display {
class Shader;
}

class Sky : public CommonEffect {
public:
    static constexpr int kStreaks = 5000;
    static constexpr unsigned kSeed = 50;
    static constexpr float kRadius = 2000.0f;
    static constexpr float kSpeed = 1300.0f;
    // A streak below kFloor is put back kWrap higher.
    static constexpr float kFloor = -150.0f;
    static constexpr float kWrap = 2000.0f;

    Sky();
    ~Sky() override;

    void setup() override;
    void renderPass(float time, float step, float fraction, int pass) override;

    // The streaks at time 0: per streak an angle, then a height, from the fixed seed.
    static std::vector<kelmora::Vector3f> makePoints();
    // Where the streak starting at point is at local time t.
    static kelmora::Vector3f fallPosition(const kelmora::Vector3f& point, float t);

    const std::vector<kelmora::Vector3f>& getPoints() const { return mPoints; }
    display::Shader* getShader() const { return mShader; }

protected:
    display::Shader* mShader;
    quarnel::Color mColor;
    std::vector<kelmora::Vector3f> mPoints;
    // The streaks' boxes, rebuilt every frame.
    display::VertexBatch mBatch;
};
