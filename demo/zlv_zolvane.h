// "zolvane/zolvane.png" as a cloud of glowing points: placed at random where the picture's red
// is bright, they start scattered, gather into the picture over the effect's span and keep
// drifting. Its own look-at camera is flown by the value track; one white light in the light
// pass.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dis_vertexbatch.h"
#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "zlv_commoneffect.h"
#include "zlv_random.h"

namespace zolvane::am {
class ImageObject;
}
namespace zolvane::display {
class Shader;
}

class Zolvane : public CommonEffect {
public:
    static constexpr int kParticles = 20000;
    // Pixels darker than this in red are never sampled.
    static constexpr int kMinRed = 5;

    struct Particle {
        // Changed by the drift in every drawn frame.
        kelmora::Vector3f position;
        // Red / 255 plus a random share up to 0.2: the larger, the later it lights up.
        float weight = 0.0f;
    };
    using ParticleList = std::vector<std::unique_ptr<Particle>>;

    Zolvane();
    ~Zolvane() override;

    // The loading phase reports no progress for it.
    void setupWithProgress(quarnel::EffectProgressUpdate& progress) override;
    // The engine's set-up of an effect switched on after the loading phase.
    void setup() override;
    void renderPass(float time, float step, float fraction, int pass) override;

    // count particles sampled from the picture with the generator; throws when no pixel has
    // red of at least kMinRed (name names the picture in the message).
    static ParticleList sampleParticles(const am::ImageObject& image, const std::string& name, Random& random,
                                        int count);
    // The camera for the track value s at fraction f of the span.
    static kelmora::Vector3f eyePosition(float s, float f);
    static kelmora::Matrix4f viewMatrix(float s, float f);
    // Brightness ramp a and gathering share b at T = 3.5 f.
    static float colourRamp(float T, float weight);
    static float gatherShare(float T, float weight);
    // Where the particle is drawn while it gathers.
    static kelmora::Vector3f drawnPosition(const kelmora::Vector3f& position, float b);
    // One frame's drift of particle index over the time step.
    static void drift(Particle& particle, int index, float t, float dt, float s);

    const ParticleList& getParticles() const { return mParticles; }
    display::Shader* getShader() const { return mShader; }

protected:
    ParticleList mParticles;
    display::Shader* mShader;
    quarnel::Color mColor;
    quarnel::Spline mMotion;
    Random mRandom;
    // The points of the frame.
    display::VertexBatch mPoints;
};
