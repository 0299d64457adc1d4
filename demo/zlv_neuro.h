// A small network of thirty nodes joined by a chain of 120 curved tubes with pulses of light
// running along the chain, placed at the shared ball position and lit by a white point light
// there. It tumbles slowly and swells briefly on every beat; the layout comes from a fixed
// seed, so it is the same on every run.
#pragma once

#include <array>
#include <vector>

#include "dis_vertexbatch.h"
#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "zlv_commoneffect.h"

namespace zolvane::display {
class Shader;
}

class Neuro : public CommonEffect {
public:
    struct Node {
        kelmora::Vector3f position; // in the network's frame, each component in [-1, 1]
        float size;                 // thickness, in [0.08, 0.12]
    };

    struct Link {
        float startTime; // place of the link's start on the chain, seconds of chain time
        float endTime;   // startTime + 0.5
        int from;
        int to;
        kelmora::Vector3f bend; // control point of the link's quadratic curve
    };

    static constexpr int kNodes = 30;
    static constexpr int kLinks = 120;
    static constexpr uint32_t kSeed = 412412;
    // Samples along a tube and pulses along the chain.
    static constexpr int kSamples = 16;
    static constexpr int kPulses = 16;
    // Sides of a tube; a ring's eighth point closes it.
    static constexpr int kSides = 7;

    // A tube's rings of points along its curve, each ring in one colour.
    struct Tube {
        kelmora::Vector3f rings[kSamples][kSides + 1];
        kelmora::Vector3f colours[kSamples];
    };

    Neuro();
    ~Neuro() override;

    // Loads the shader, then builds the network.
    void setup() override;
    void renderPass(float localTime, float timeStep, float fraction, int pass) override;

    // The fixed layout: nodes, then the chain of links walking over them from node 0.
    void buildNetwork();

    // How much of the pulses lies at a chain time: sixteen evenly spaced pulses travelling at
    // 0.05 of the chain per second, sharper for a larger length.
    static float getPulseSum(float chainTime, float totalTime, float length, float localTime);
    // The same with the pulses' places on the chain at the local time, once for many samples.
    static std::array<float, kPulses> getPulsePlaces(float localTime);
    static float getPulseSum(float chainTime, float totalTime, float length, const std::array<float, kPulses>& places);
    // Tube radius at a sample between sizes sa (u = 0) and sb (u = 1).
    static float getTubeRadius(float pulseSum, float width, float sizeFrom, float sizeTo, float u);
    // The network's place in the world: tumbling, swelling with the pulse, at the ball.
    static kelmora::Matrix4f getNetworkTransform(float localTime, float pulse, const kelmora::Vector3f& ball);

    // Start of the geometry pass: a beat sets the pulse.
    void startPulse();
    // End of the geometry pass: the pulse falls by 3 per second down to 0.
    void decayPulse(float timeStep);

    float getTotalTime() const { return mTotalTime; }
    const std::vector<Node>& getNodes() const { return mNodes; }
    const std::vector<Link>& getLinks() const { return mLinks; }
    float getPulse() const { return mPulse; }
    // The link's tube at local time t, with the frame's track values: L and W at least 0, the
    // neutral and the glow colour.
    Tube getTube(const Link& link, float localTime, float length, float width, const kelmora::Vector3f& neutral,
                 const kelmora::Vector3f& glow) const;
    display::Shader* getShader() const { return mShader; }

protected:
    void drawGeometry(float localTime, const kelmora::Matrix4f& projection);

    float mTotalTime = 0.0f;
    std::vector<Node> mNodes;
    std::vector<Link> mLinks;
    quarnel::Color mNeutralColor;
    quarnel::Color mGlowColor;
    quarnel::Spline mEmissive;
    quarnel::Spline mGlow;
    quarnel::Spline mLength;
    quarnel::Spline mWidth;
    display::Shader* mShader = nullptr;
    float mPulse = -1.0f;
    // The nodes' boxes and the tubes of the frame.
    display::VertexBatch mNodeBoxes;
    display::VertexBatch mTubes;
};
