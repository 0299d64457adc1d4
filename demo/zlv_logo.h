// A picture built from small boxes: every pixel of "logo/logo.png" with some red becomes a
// particle that swirls in and settles at its place at its own time, left columns and top
// rows first. Drawn into the geometry buffer in the geometry pass through the shared view.
#pragma once

#include <memory>
#include <vector>

#include "dis_vertexbatch.h"
#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "zlv_commoneffect.h"

namespace zolvane::am {
class ImageObject;
}
namespace zolvane::display {
class Shader;
}

class Logo : public CommonEffect {
public:
    struct Particle {
        // Resting place in the picture's plane (z = 0).
        kelmora::Vector3f position;
        // The local time at which the particle has arrived.
        float startTime = 0.0f;
        // Red channel / 255.
        float glow = 0.0f;
        // A neighbouring pixel has no red.
        bool edge = false;
    };
    using ParticleList = std::vector<std::unique_ptr<Particle>>;

    // One particle's box at a time.
    struct Box {
        kelmora::Vector3f centre;
        // The same on every axis; negative more than a second before the arrival.
        float halfSize = 0.0f;
        // The share of "color" in the colour; the rest is "color2" (not clamped).
        float colourWeight = 0.0f;
        float glow = 0.0f;
    };

    Logo();
    ~Logo() override;

    void setup() override;
    void renderPass(float time, float step, float fraction, int pass) override;

    // The particles of a picture, in pixel order; its outermost rows and columns are skipped.
    static ParticleList makeParticles(const am::ImageObject& image);
    // Where and how the particle is drawn at local time t with the "out" value out.
    static Box particleBox(const Particle& particle, float t, float out);
    // The picture lies flat (a quarter turn about x), 5 units along -z.
    static kelmora::Matrix4f modelMatrix();

    const ParticleList& getParticles() const { return mParticles; }
    // The boxes of the last frame drawn.
    const display::VertexBatch& getBoxes() const { return mBoxes; }
    display::Shader* getShader() const { return mShader; }

protected:
    // Calls each(box, colour) for every particle's box at local time t, in the particles'
    // order, with the colour it is drawn in. The tracks are read once: every particle blends
    // the same two colours.
    template <typename Each>
    void forEachBox(float t, Each&& each)
    {
        const kelmora::Vector3f arrived = mColor.getColor(t);
        const kelmora::Vector3f away = mColor2.getColor(t);
        const float out = mOut.getValue(t);
        for (const auto& particle : mParticles) {
            const Box box = particleBox(*particle, t, out);
            each(box, arrived * box.colourWeight + away * (1.0f - box.colourWeight));
        }
    }

    display::Shader* mShader;
    quarnel::Color mColor;
    quarnel::Color mColor2;
    quarnel::Spline mOut;
    ParticleList mParticles;

private:
    // The geometry pass at local time t through the view.
    void drawBoxes(float t, const kelmora::Matrix4f& view);

    // The particles' boxes of the frame.
    display::VertexBatch mBoxes;
};
