/*
 * Samples particles from the bright pixels of an image and draws them as additive points that
 * gather into the picture as the fraction f rises, each one fading by its own weight. setup loads
 * the shader and runs sampleParticles once; renderPass draws every particle in the geometry pass
 * and then moves it by drift, so positions change from frame to frame and carry into the next one.
 * The motion track s steers both the eye's path and the drift speed. The light pass adds one point
 * light.
 */
#include "zlv_zolvane.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "am_archivemanager.h"
#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vertexbatch.h"
#include "zlv_common.h"
#include "zlv_pixels.h"
#include "zlv_projection.h"
#include "zlv_uniforms.h"
#include "zlv_system.h"

namespace {

// Used both to load the image and to name it in the sampling errors.
constexpr const char* kImage = "zolvane/zolvane.png";

} // namespace

Zolvane::Zolvane() : mShader(nullptr), mRandom(0), mPoints(display::VertexBatch::COLOR)
{
    addPlugin("color", &mColor);
    addPlugin("fuckit", &mMotion);
}

Zolvane::~Zolvane()
{
    display::releaseHeld(mShader);
}

void Zolvane::setupWithProgress(quarnel::EffectProgressUpdate&)
{
    setup();
}

void Zolvane::setup()
{
    mShader = mDisplay->loadShader("cubes/shader", nullptr);
    am::Image image = mDisplay->getArchive()->loadImage(kImage, -1, false);
    mParticles = sampleParticles(*image, kImage, mRandom, kParticles);
}

Zolvane::ParticleList Zolvane::sampleParticles(const am::ImageObject& image, const std::string& name, Random& random,
                                               int count)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    // The pixel count is taken in 64 bits so that width times height cannot overflow int.
    const int64_t pixels = int64_t(width) * height;
    // Sampling retries until it hits a bright pixel: without one it would never end.
    bool bright = false;
    // Scanning stops at the first bright pixel; an image with no pixels, or none bright enough,
    // throws.
    for (int64_t at = 0; at < pixels && !bright; ++at)
        bright = redChannel(image, at) >= kMinRed;
    if (!bright)
        throw zolvane::Exception("Zolvane::sampleParticles; no pixel has a red of %d or more (%s)", kMinRed,
                                 name.c_str());

    // The generator's low bits repeat with short periods, so for some sizes the draws never
    // reach the bright pixels; enough tries that a reachable one is all but certain to be hit.
    const int64_t maxTries = std::max<int64_t>(int64_t(1) << 22, 64 * pixels);
    ParticleList particles;
    particles.reserve(count);
    for (int n = 0; n < count; ++n) {
        uint32_t x = 0;
        uint32_t y = 0;
        int red = 0;
        int64_t tries = 0;
        do {
            if (++tries > maxTries)
                throw zolvane::Exception("Zolvane::sampleParticles; no pixel with a red of %d or more was hit in "
                                         "%lld tries (%s)",
                                         kMinRed, static_cast<long long>(maxTries), name.c_str());
            x = random.getInt(0, static_cast<uint32_t>(width - 1));
            y = random.getInt(0, static_cast<uint32_t>(height - 1));
            // Pixels are indexed row by row: y times width plus x.
            red = redChannel(image, int64_t(y) * width + x);
        } while (red < kMinRed);

        auto particle = std::make_unique<Particle>();
        // Image y is negated so rows run downwards, a random unit vector jitters the point, and
        // half the size is subtracted to centre the picture: pixel (150, 20) of a 200 x 100 image
        // lands at (50, 30, 0) before jitter.
        particle->position = kelmora::Vector3f(static_cast<float>(x), -static_cast<float>(y), 0.0f) +
                             random.getUnitVector() -
                             kelmora::Vector3f(static_cast<float>(width) / 2.0f, -static_cast<float>(height) / 2.0f,
                                               0.0f);
        // Red 255 gives a weight from 1.0 to 1.2; red at the minimum gives kMinRed / 255 plus up
        // to 0.2.
        particle->weight = random.getFloat(0.0f, 0.2f) + static_cast<float>(red) / 255.0f;
        particles.push_back(std::move(particle));
    }
    return particles;
}

kelmora::Vector3f Zolvane::eyePosition(float s, float f)
{
    // At s = 0 and f = 1 the eye sits at (0, 0, 400); lower f shifts it along x by up to 200.
    return kelmora::Vector3f(-500.0f * s + 200.0f * (1.0f - f), -500.0f * s, -200.0f * s + 400.0f);
}

kelmora::Matrix4f Zolvane::viewMatrix(float s, float f)
{
    kelmora::Matrix4f view;
    // The roll shrinks to zero as f reaches 1.
    view.setLookAt(eyePosition(s, f), kelmora::Vector3f(0.0f, 0.0f, 0.0f), 0.1f * (1.0f - f));
    return view;
}

float Zolvane::colourRamp(float T, float weight)
{
    // Brightness grows as T passes the weight and drops to zero once it is more than 2 beyond it:
    // at T = 3.5, weight 1.0 gives 2.5, so the point goes dark.
    float a = T - weight;
    if (a > 2.0f)
        a = 0.0f;
    return a;
}

float Zolvane::gatherShare(float T, float weight)
{
    // The scatter falls as T passes the weight, is 0.5 at T = weight and clamps to 0 from T =
    // weight + 0.5; at T = 0 a weight of 1.0 gives 1.5.
    float b = 0.5f - (T - weight);
    if (b < 0.0f)
        b = 0.0f;
    return b;
}

kelmora::Vector3f Zolvane::drawnPosition(const kelmora::Vector3f& position, float b)
{
    // The offset's direction depends on the point's x, and its length is 150 b: b = 1.5 moves the
    // point 225 units, b = 0 leaves it in the picture.
    return position + kelmora::Vector3f(std::sin(0.1f * position.x), std::cos(0.1f * position.x), 0.0f) * 150.0f * b;
}

void Zolvane::drift(Particle& particle, int index, float t, float dt, float s)
{
    // The index shifts the phase so that every particle takes its own path; the step is scaled by
    // dt and s, so dt = 0 or s = 0 leaves the particles in place.
    const float phase = t + static_cast<float>(index);
    particle.position += kelmora::Vector3f(std::cos(phase), std::sin(phase),
                                           std::sin(3.0f * t + static_cast<float>(index)) *
                                               std::sin(t * t - static_cast<float>(index))) *
                         dt * s * -20.0f;
}

void Zolvane::renderPass(float t, float dt, float f, int pass)
{
    const kelmora::Matrix4f projection = getSceneProjection(mDisplay);
    const float s = mMotion.getValue(t);
    const kelmora::Matrix4f view = viewMatrix(s, f);

    if (pass == PASS_GEOMETRY) {
        // Without the depth test and with ONE, ONE blending the points sum, so the result does not
        // depend on their order and overlapping points come out brighter.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mShader);
        setUniform(mShader, "projectmatrix", projection);
        setModelView(mShader, view);
        setUniform(mShader, "glow", 0.0f);
        setUniform(mShader, "emissive", 0.0f);

        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glPointSize(1.0f);
        // T runs from 0 to 3.5 as f goes from 0 to 1, and is measured against each weight.
        const float T = 3.5f * f;
        // The track is read once: every point scales the same colour.
        const kelmora::Vector3f colour = mColor.getColor(t);
        mPoints.clear();
        for (size_t i = 0; i < mParticles.size(); ++i) {
            Particle& particle = *mParticles[i];
            mPoints.setColor(colour * colourRamp(T, particle.weight) * 0.3f);
            mPoints.addVertex(drawnPosition(particle.position, gatherShare(T, particle.weight)));
            // The step comes after the vertex is added, so this frame shows the position before
            // the move.
            drift(particle, static_cast<int>(i), t, dt, s);
        }
        mPoints.draw(mDisplay, GL_POINTS);
        glDisable(GL_BLEND);
        mDisplay->setShader(nullptr);
    } else if (pass == PASS_LIGHT) {
        // The light pass draws no particles, only a white point light at (0, 0, 250).
        mCommon->drawPointLight(projection, view, kelmora::Vector3f(0.0f, 0.0f, 250.0f),
                                kelmora::Vector3f(1.0f, 1.0f, 1.0f), 300.0f, 3.0f);
    }
}
