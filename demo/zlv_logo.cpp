#include "zlv_logo.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "am_archivemanager.h"
#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vertexbatch.h"
#include "km_quat.h"
#include "zlv_common.h"
#include "zlv_pixels.h"
#include "zlv_projection.h"
#include "zlv_uniforms.h"

Logo::Logo()
    : mShader(nullptr), mBoxes(display::VertexBatch::COLOR | display::VertexBatch::ALPHA |
                               display::VertexBatch::NORMAL | display::VertexBatch::TEXCOORD)
{
    addPlugin("color", &mColor);
    addPlugin("color2", &mColor2);
    addPlugin("out", &mOut);
}

Logo::~Logo()
{
    display::releaseHeld(mShader);
}

void Logo::setup()
{
    mShader = mDisplay->loadShaderFiles("cubes/shader.vert", "cubes/logo.frag", nullptr);
    am::Image image = mDisplay->getArchive()->loadImage("logo/logo.png", -1, false);
    mParticles = makeParticles(*image);
    std::printf("%d particles found\n", static_cast<int>(mParticles.size()));
    // The first frame, also the batch's memory and the GL's buffers for draws this size.
    // Seen from below, as the programme's camera sees it, so that the boxes cover the target as
    // in that frame.
    kelmora::Matrix4f view;
    view.setLookAt(kelmora::Vector3f(0.0f, -22.0f, -3.0f), kelmora::Vector3f(0.0f, 0.0f, -5.0f), 0.0f);
    drawUnseen([&] { drawBoxes(0.0f, view); });
}

Logo::ParticleList Logo::makeParticles(const am::ImageObject& image)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    ParticleList particles;
    // 64-bit indices and squares: large pictures must not overflow.
    const int64_t w = width;
    for (int64_t i = 1; i < height - 1; ++i) {
        for (int64_t j = 1; j < width - 1; ++j) {
            const int64_t at = i * w + j;
            const int red = redChannel(image, at);
            if (red == 0)
                continue;
            auto particle = std::make_unique<Particle>();
            particle->edge = !(redChannel(image, at - 1) != 0 && redChannel(image, at + 1) != 0 &&
                               redChannel(image, at - w) != 0 && redChannel(image, at + w) != 0);
            particle->position = kelmora::Vector3f(static_cast<float>(j) - 0.5f * static_cast<float>(width),
                                                   0.5f * static_cast<float>(height) - static_cast<float>(i), 0.0f) *
                                 0.3f;
            particle->startTime = (static_cast<float>(j * j) / static_cast<float>(w * w)) * 2.0f + 0.3f +
                                  (static_cast<float>(i) / static_cast<float>(height)) * 0.5f;
            particle->glow = static_cast<float>(red) / 255.0f;
            particles.push_back(std::move(particle));
        }
    }
    return particles;
}

Logo::Box Logo::particleBox(const Particle& particle, float t, float out)
{
    float w = particle.startTime - t;
    if (w < 0.0f)
        w = 0.0f;
    const kelmora::Vector3f& rest = particle.position;
    kelmora::Vector3f q = rest + kelmora::Vector3f(std::sin(rest.x * w), std::cos(rest.y * w), 0.0f) * 10.0f * w;
    q = q + kelmora::Vector3f(0.0f, 0.0f, std::sin(2.0f * t + 0.2f * q.x)) * 0.5f;

    Box box;
    box.centre = q;
    box.colourWeight = 1.0f - 1.5f * w;
    box.glow = particle.edge ? 0.8f : particle.glow;
    box.halfSize = 0.15f * (1.0f - w) * (1.0f - out);
    return box;
}

kelmora::Matrix4f Logo::modelMatrix()
{
    kelmora::Matrix4f model;
    model.setTransform(kelmora::Vector3f(0.0f, 0.0f, -5.0f),
                       kelmora::Quatf(kelmora::Eulerf(kelmora::Vector3f(1.5707964f, 0.0f, 0.0f), 0)),
                       kelmora::Vector3f(1.0f, 1.0f, 2.0f) * 0.3f);
    return model;
}

void Logo::renderPass(float t, float, float, int pass)
{
    if (pass == PASS_GEOMETRY)
        drawBoxes(t, mCommon->mViewMatrix);
}

void Logo::drawBoxes(float t, const kelmora::Matrix4f& view)
{
    const kelmora::Matrix4f projection = getSceneProjection(mDisplay);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mDisplay->setShader(mShader);

    kelmora::Matrix4f modelView = modelMatrix();
    modelView.preMultiply(view);
    setUniform(mShader, "projectmatrix", projection);
    setModelView(mShader, modelView);
    setUniform(mShader, "emissive", 0.2f);

    // Every box carries its glow, so that all are drawn in their order (they overlap, with no
    // depth test) with one state: a glow set as a uniform between the boxes would make the
    // software GL keep a copy of its whole state for each run of them, some 60 KB each. The
    // boxes of a run of one glow are still one draw, as they were with the uniform: the GL
    // splits each quad along the diagonal that the cuts of its draw give, so those cuts decide
    // pixels of the picture.
    mBoxes.clear();
    kelmora::Vector3f colour(1.0f, 1.0f, 1.0f);
    int runStart = 0;
    float runGlow = 0.0f;
    forEachBox(t, [&](const Box& box, const kelmora::Vector3f& boxColour) {
        if (mBoxes.size() > 0 && box.glow != runGlow) {
            mBoxes.draw(mDisplay, GL_QUADS, runStart, mBoxes.size() - runStart);
            runStart = mBoxes.size();
        }
        runGlow = box.glow;
        colour = boxColour;
        mBoxes.setColor(colour, box.glow);
        display::addBox(mBoxes, box.centre, kelmora::Vector3f(1.0f, 1.0f, 1.0f) * box.halfSize);
    });
    if (mBoxes.size() > 0) {
        mBoxes.draw(mDisplay, GL_QUADS, runStart, mBoxes.size() - runStart);
        // The last box's colour stays current, as drawing box by box leaves it, without the
        // glow.
        display::setColorRGB(colour);
    }

    mDisplay->setShader(nullptr);
}
