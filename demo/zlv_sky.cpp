#include "zlv_sky.h"

#include <GL/glew.h>

#include <cmath>

#include "dis_clipvolume.h"
#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vertexbatch.h"
#include "km_quat.h"
#include "zlv_common.h"
#include "zlv_random.h"
#include "zlv_projection.h"
#include "zlv_uniforms.h"

Sky::Sky() : mShader(nullptr), mBatch(display::VertexBatch::NORMAL | display::VertexBatch::TEXCOORD)
{
    addPlugin("color", &mColor);
}

Sky::~Sky()
{
    display::releaseHeld(mShader);
}

void Sky::setup()
{
    mShader = mDisplay->loadShader("cubes/shader", nullptr);
    mPoints = makePoints();
}

std::vector<kelmora::Vector3f> Sky::makePoints()
{
    Random random(kSeed);
    std::vector<kelmora::Vector3f> points;
    points.reserve(kStreaks);
    for (int i = 0; i < kStreaks; ++i) {
        const float angle = random.getFloat(0.0f, 6.2831855f);
        const float height = random.getFloat(0.0f, 2000.0f);
        points.emplace_back(kRadius * std::sin(angle), height, kRadius * std::cos(angle));
    }
    return points;
}

kelmora::Vector3f Sky::fallPosition(const kelmora::Vector3f& point, float t)
{
    kelmora::Vector3f p = point + kelmora::Vector3f(0.0f, -kSpeed * t, 0.0f);
    // The same as adding kWrap until the streak is above the floor, but in one step: late
    // local times would take millions of additions, and once the height's precision is
    // coarser than kWrap an addition no longer moves it at all.
    if (p.y < kFloor) {
        const double steps = std::ceil((double(kFloor) - double(p.y)) / double(kWrap));
        p.y = static_cast<float>(double(p.y) + steps * double(kWrap));
        if (p.y < kFloor) // rounding to float may land just below
            p.y += kWrap;
    }
    return p;
}

void Sky::renderPass(float t, float, float, int pass)
{
    const kelmora::Matrix4f projection = getSceneProjection(mDisplay);
    if (pass != PASS_GEOMETRY)
        return;

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mDisplay->setShader(mShader);
    setUniform(mShader, "projectmatrix", projection);

    kelmora::Matrix4f model;
    model.setTransform(kelmora::Vector3f(0.0f, 0.0f, 0.0f),
                       kelmora::Quatf(kelmora::Eulerf(kelmora::Vector3f(0.0f, 0.0f, 0.0f), 0)),
                       kelmora::Vector3f(1.0f, 1.0f, 1.0f));
    kelmora::Matrix4f modelView = model;
    modelView.preMultiply(mCommon->mViewMatrix);
    setModelView(mShader, modelView);
    setUniform(mShader, "emissive", 1.0f);
    setUniform(mShader, "glow", 0.3f);

    // The track is read once: its colour is the same for every streak of the frame.
    const kelmora::Vector3f colour = mColor.getColor(t);
    const kelmora::Vector3f halfSize(1.0f, 100.0f, 1.0f);
    display::setColorRGB(colour);
    // Most streaks are behind or beside the camera: those are clipped away whole, so they are
    // left out before the GL transforms them.
    const display::ClipVolume volume(projection, modelView);
    mBatch.clear();
    for (const kelmora::Vector3f& point : mPoints)
        display::addBox(mBatch, volume, fallPosition(point, t), halfSize);
    mBatch.draw(mDisplay, GL_QUADS);

    mDisplay->setShader(nullptr);
    glDisable(GL_BLEND);
}
