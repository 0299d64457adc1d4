/*
 * Builds a fixed network of nodes and a chain of links over them, then draws it in each geometry
 * pass as node boxes and curved tubes along which pulses of light travel. setup must run first,
 * because it builds the nodes and link times that every later step reads. In the geometry pass a
 * beat raises mPulse before drawing and the pulse fades after it. The pulse both swells and
 * tumbles the network transform. Each link becomes a tube from getTube, which takes its radii and
 * colours from the static pulse helpers, and all tubes of a frame go into one indexed triangle
 * batch.
 */
#include "zlv_neuro.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vertexbatch.h"
#include "km_quat.h"
#include "zlv_beatreaction.h"
#include "zlv_common.h"
#include "zlv_projection.h"
#include "zlv_random.h"
#include "zlv_uniforms.h"

using kelmora::Matrix4f;
using kelmora::Vector3f;

Neuro::Neuro()
    : mNodeBoxes(display::VertexBatch::NORMAL | display::VertexBatch::TEXCOORD), mTubes(display::VertexBatch::COLOR)
{
    addPlugin("neutral color", &mNeutralColor);
    addPlugin("glow color", &mGlowColor);
    addPlugin("emissive", &mEmissive);
    addPlugin("glow", &mGlow);
    addPlugin("length", &mLength);
    addPlugin("width", &mWidth);
}

Neuro::~Neuro()
{
    display::releaseHeld(mShader);
}

void Neuro::setup()
{
    mShader = mDisplay->loadShader("cubes/shader", nullptr);
    buildNetwork();
    drawUnseen([this] { drawGeometry(0.0f, getSceneProjection(mDisplay)); });
}

void Neuro::buildNetwork()
{
    // A generator seeded with kSeed and the cleared lists make every rebuild give the same layout.
    Random random(kSeed);
    mNodes.clear();
    mLinks.clear();
    for (int i = 0; i < kNodes; ++i) {
        Node node;
        node.position = random.getVector(-1.0f, 1.0f);
        node.size = random.getFloat(0.8f, 1.2f) * 0.1f;
        mNodes.push_back(node);
    }

    // The chain starts at node 0; with before at -1 the first step only has to leave node 0.
    int prev = 0;
    int before = -1;
    float time = 0.0f;
    for (int i = 0; i < kLinks; ++i) {
        Link link;
        link.from = prev;
        link.to = link.from;
        // A walk that never stays put nor steps straight back.
        while (link.to == link.from || link.to == before)
            link.to = static_cast<int>(random.getInt(0, static_cast<uint32_t>(mNodes.size() - 1)));
        before = prev;
        prev = link.to;
        const Vector3f& a = mNodes[link.from].position;
        const Vector3f& b = mNodes[link.to].position;
        const Vector3f r = random.getVector(0.0f, 1.0f);
        // The control point is half the midpoint plus half a point a + r·(b − a) placed by the
        // random r, so the curve bends differently for each link.
        link.bend = (a + b) * 0.5f + (a + r * (b - a)) * 0.5f;
        link.startTime = time;
        // Each link spans 0.5 s of chain time, so after 120 links mTotalTime is 60.
        time += 0.5f;
        link.endTime = time;
        mTotalTime = time;
        mLinks.push_back(link);
    }
}

std::array<float, Neuro::kPulses> Neuro::getPulsePlaces(float localTime)
{
    std::array<float, kPulses> places{};
    // Sixteen places 1/16 apart move together at 0.05 per second and wrap at 1; for pulse 3 at
    // time 10 the place is 0.1875 + 0.5 = 0.6875.
    for (int l = 0; l < kPulses; ++l)
        places[l] = std::fmod(static_cast<float>(l) * 0.0625f + 0.05f * localTime, 1.0f);
    return places;
}

float Neuro::getPulseSum(float chainTime, float totalTime, float length, const std::array<float, kPulses>& places)
{
    const float place = chainTime / totalTime;
    float sum = 0.0f;
    for (float k : places)
        sum += std::max(1.0f - 512.0f * length * std::fabs(k - place), 0.0f);
    return sum;
}

float Neuro::getPulseSum(float chainTime, float totalTime, float length, float localTime)
{
    return getPulseSum(chainTime, totalTime, length, getPulsePlaces(localTime));
}

float Neuro::getTubeRadius(float pulseSum, float width, float sizeFrom, float sizeTo, float u)
{
    // A base of 0.1 plus the pulses scaled by width, times the size blended from the start node to
    // the end node. A sum of 0 at size 0.1 gives 0.01; a sum of 1 with width 0.2 gives 0.03.
    return (pulseSum * width + 0.1f) * (sizeFrom * (1.0f - u) + sizeTo * u);
}

Matrix4f Neuro::getNetworkTransform(float localTime, float pulse, const Vector3f& ball)
{
    // The swell grows with the square of the pulse: a pulse of 1 scales the network by 1.003.
    const float scale = pulse * pulse * 0.003f + 1.0f;
    // The tumble angle grows at 0.2 per second on all three axes, with a 1% speed-up at a pulse of
    // 1, where sin(π/2) is 1.
    const float tumble = 0.2f * localTime * (1.0f + 0.01f * std::sin(kelmora::kPi / 2.0f * pulse));
    const kelmora::Quatf rotation(kelmora::Eulerf(Vector3f(tumble, tumble, tumble), 0));
    Matrix4f transform;
    transform.setTransform(ball, rotation, Vector3f(scale, scale, scale));
    return transform;
}

void Neuro::startPulse()
{
    if (mCommon->mBeat)
        mPulse = 1.0f;
}

void Neuro::decayPulse(float timeStep)
{
    mPulse = fadeBeatReaction(mPulse, timeStep);
}

void Neuro::renderPass(float localTime, float timeStep, float, int pass)
{
    const Matrix4f projection = getSceneProjection(mDisplay);
    if (pass == PASS_GEOMETRY) {
        // The pulse is raised before the draw and faded after it, so the frame of a beat draws the
        // full pulse.
        startPulse();
        drawGeometry(localTime, projection);
        decayPulse(timeStep);
    } else if (pass == PASS_LIGHT) {
        mCommon->drawPointLight(projection, mCommon->mViewMatrix, mCommon->mBallPosition, Vector3f(1.0f, 1.0f, 1.0f),
                                100.0f, 100.0f);
    }
}

void Neuro::drawGeometry(float localTime, const Matrix4f& projection)
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mDisplay->setShader(mShader);
    setUniform(mShader, "projectmatrix", projection);

    Matrix4f modelView = getNetworkTransform(localTime, mPulse, mCommon->mBallPosition);
    // The tumbling, swelling network transform combined with the shared view gives the model-view
    // for both the boxes and the tubes.
    modelView.preMultiply(mCommon->mViewMatrix);
    setModelView(mShader, modelView);
    setUniform(mShader, "emissive", mEmissive.getValue(localTime));
    setUniform(mShader, "glow", mGlow.getValue(localTime));

    const Vector3f neutral = mNeutralColor.getColor(localTime);
    display::setColorRGB(neutral);
    mNodeBoxes.clear();
    for (const Node& node : mNodes) {
        // Each node's box has half-extent 0.2 · size, so its sides are 0.032 to 0.048 long.
        const float half = 0.2f * node.size;
        display::addBox(mNodeBoxes, node.position, Vector3f(half, half, half));
    }
    mNodeBoxes.draw(mDisplay, GL_QUADS);

    // Negative track values are clamped to 0, so the pulse width and radius never invert.
    const float length = std::max(mLength.getValue(localTime), 0.0f);
    const float width = std::max(mWidth.getValue(localTime), 0.0f);
    const Vector3f glow = mGlowColor.getColor(localTime);
    // The tubes' quads share their ring points: each point has its ring's colour.
    mTubes.clear();
    Vector3f lastColour;
    for (const Link& link : mLinks) {
        const Tube tube = getTube(link, localTime, length, width, neutral, glow);
        // A tube's last quad ends on a point of the ring before the last.
        lastColour = tube.colours[kSamples - 2];
        // The batch's size before this tube's points is the offset its indices start from, so each
        // tube indexes only its own points.
        const int base = mTubes.size();
        for (int i = 0; i < kSamples; ++i) {
            mTubes.setColor(tube.colours[i]);
            // Each ring adds kSides + 1 = 8 points, the last one at angle 2π on top of the first,
            // so a tube adds 16 · 8 = 128 points and 7 · 15 · 6 = 630 indices.
            for (int m = 0; m <= kSides; ++m)
                mTubes.addVertex(tube.rings[i][m]);
        }
        // Quad (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) as two triangles: the quads are not
        // flat, and the GL splits a quad along either diagonal as it likes.
        auto point = [&](int i, int m) { return base + i * (kSides + 1) + m; };
        for (int j = 0; j < kSides; ++j) {
            for (int i = 0; i + 1 < kSamples; ++i)
                for (int corner : {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j), point(i + 1, j + 1),
                                   point(i, j + 1)})
                    mTubes.addIndex(corner);
        }
    }
    if (!mLinks.empty())
        mTubes.setColor(lastColour);
    mTubes.draw(mDisplay, GL_TRIANGLES);

    mDisplay->setShader(nullptr);
    glDisable(GL_BLEND);
}

Neuro::Tube Neuro::getTube(const Link& link, float localTime, float length, float width, const Vector3f& neutral,
                           const Vector3f& glow) const
{
    const Node& from = mNodes[link.from];
    const Node& to = mNodes[link.to];
    const Vector3f& a = from.position;
    const Vector3f& b = to.position;
    const Vector3f& c = link.bend;

    // The ring's directions, the same for every ring.
    static const std::array<std::pair<float, float>, kSides + 1> kRing = [] {
        std::array<std::pair<float, float>, kSides + 1> ring{};
        for (int m = 0; m <= kSides; ++m) {
            // m = 7 gives 2π, the same direction as m = 0, which closes the ring.
            const float angle = static_cast<float>(m) * 2.0f * 3.1415927f / static_cast<float>(kSides);
            ring[m] = {std::cos(angle), std::sin(angle)};
        }
        return ring;
    }();
    const std::array<float, kPulses> places = getPulsePlaces(localTime);

    Tube tube;
    for (int i = 0; i < kSamples; ++i) {
        // Sixteen samples run u from 0 to 1 in steps of 1/15, so the first and last rings sit on
        // the two nodes.
        const float u = static_cast<float>(i) / static_cast<float>(kSamples - 1);
        const float w = 1.0f - u;
        // Quadratic Bézier through a and b with control point c; at u = 0.5 the point is a/4 + c/2
        // + b/4.
        const Vector3f p = a * (w * w) + c * (2.0f * u * w) + b * (u * u);
        // The curve's derivative without its factor 2, normalized, gives the tube's direction at
        // the sample.
        const Vector3f d = ((c - a) * w + (b - c) * u).getNormalized();
        const Vector3f side = d.cross(Vector3f(0.0f, 1.0f, 0.0f)).getNormalized();
        // side and up are both perpendicular to the direction and to each other, so every ring
        // lies across the curve.
        const Vector3f up = side.cross(d);

        // A sample's chain time lies between the link's start and end, so pulses move along the
        // whole chain across link boundaries.
        const float chainTime = w * link.startTime + u * link.endTime;
        const float pulses = getPulseSum(chainTime, mTotalTime, length, places);
        const float r = getTubeRadius(pulses, width, from.size, to.size, u);
        // Over a sum of 1 the colour stays at full glow, while the radius keeps growing with the
        // unclamped sum.
        const float lit = std::min(pulses, 1.0f);
        tube.colours[i] = neutral * (1.0f - lit) + glow * lit;
        for (int m = 0; m <= kSides; ++m)
            tube.rings[i][m] = p + up * (r * kRing[m].first) + side * (r * kRing[m].second);
    }
    return tube;
}
