// The network: its fixed layout, pulses, tube radius, beat swell and placement, without GL.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "dm_effect_fake.h"
#include "zlv_neuro.h"
#include "zlv_random.h"

namespace {

using kelmora::Matrix4f;
using kelmora::Vector3f;
using zolvane::test::expectVectorNear;
using zolvane::test::FakeEffectBench;

TEST(NeuroTest, NetworkIsOneChainOfHalfSecondLinksWalkingFromNodeZero)
{
    Neuro neuro;
    neuro.buildNetwork();
    const std::vector<Neuro::Node>& nodes = neuro.getNodes();
    const std::vector<Neuro::Link>& links = neuro.getLinks();
    ASSERT_EQ(nodes.size(), 30u);
    ASSERT_EQ(links.size(), 120u);
    EXPECT_FLOAT_EQ(neuro.getTotalTime(), 60.0f);

    for (const Neuro::Node& node : nodes) {
        for (float component : {node.position.x, node.position.y, node.position.z}) {
            EXPECT_GE(component, -1.0f);
            EXPECT_LE(component, 1.0f);
        }
        EXPECT_GE(node.size, 0.08f - 1e-6f);
        EXPECT_LE(node.size, 0.12f + 1e-6f);
    }

    EXPECT_EQ(links[0].from, 0);
    for (size_t k = 0; k < links.size(); ++k) {
        const Neuro::Link& link = links[k];
        EXPECT_FLOAT_EQ(link.startTime, 0.5f * k) << k;
        EXPECT_FLOAT_EQ(link.endTime, 0.5f * (k + 1)) << k;
        ASSERT_GE(link.to, 0);
        ASSERT_LT(link.to, 30);
        EXPECT_NE(link.to, link.from) << k;
        if (k > 0) {
            EXPECT_EQ(link.from, links[k - 1].to) << k;
            EXPECT_NE(link.to, links[k - 1].from) << k;
        }
        // The bend is the ends' midpoint moved by half a point of the ends' box.
        const Vector3f& a = nodes[link.from].position;
        const Vector3f& b = nodes[link.to].position;
        const Vector3f offset = link.bend - (a + b) * 0.5f;
        const Vector3f low(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
        const Vector3f high(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
        EXPECT_GE(offset.x, low.x / 2.0f - 1e-6f) << k;
        EXPECT_LE(offset.x, high.x / 2.0f + 1e-6f) << k;
        EXPECT_GE(offset.y, low.y / 2.0f - 1e-6f) << k;
        EXPECT_LE(offset.y, high.y / 2.0f + 1e-6f) << k;
        EXPECT_GE(offset.z, low.z / 2.0f - 1e-6f) << k;
        EXPECT_LE(offset.z, high.z / 2.0f + 1e-6f) << k;
    }
}

TEST(NeuroTest, TwoBuildsGiveTheIdenticalNetwork)
{
    Neuro first;
    Neuro second;
    first.buildNetwork();
    second.buildNetwork();
    // A rebuild starts over rather than appending.
    second.buildNetwork();
    ASSERT_EQ(first.getNodes().size(), second.getNodes().size());
    ASSERT_EQ(first.getLinks().size(), second.getLinks().size());
    for (size_t i = 0; i < first.getNodes().size(); ++i) {
        const Neuro::Node& a = first.getNodes()[i];
        const Neuro::Node& b = second.getNodes()[i];
        EXPECT_EQ(a.position.x, b.position.x);
        EXPECT_EQ(a.position.y, b.position.y);
        EXPECT_EQ(a.position.z, b.position.z);
        EXPECT_EQ(a.size, b.size);
    }
    for (size_t k = 0; k < first.getLinks().size(); ++k) {
        const Neuro::Link& a = first.getLinks()[k];
        const Neuro::Link& b = second.getLinks()[k];
        EXPECT_EQ(a.from, b.from);
        EXPECT_EQ(a.to, b.to);
        EXPECT_EQ(a.bend.x, b.bend.x);
        EXPECT_EQ(a.bend.y, b.bend.y);
        EXPECT_EQ(a.bend.z, b.bend.z);
    }
    // The layout is the generator seeded with 412412: each node its position, then its size.
    Random random(412412);
    for (int i = 0; i < 2; ++i) {
        const Vector3f position = random.getVector(-1.0f, 1.0f);
        const float size = random.getFloat(0.8f, 1.2f) * 0.1f;
        EXPECT_EQ(first.getNodes()[i].position.x, position.x) << i;
        EXPECT_EQ(first.getNodes()[i].position.y, position.y) << i;
        EXPECT_EQ(first.getNodes()[i].position.z, position.z) << i;
        EXPECT_EQ(first.getNodes()[i].size, size) << i;
    }

    // The walk visits much of the network, not a pair of nodes back and forth.
    std::set<int> visited;
    for (const Neuro::Link& link : first.getLinks())
        visited.insert(link.to);
    EXPECT_GT(visited.size(), 15u);
}

TEST(NeuroTest, PulsesAreSixteenSpikesTravellingAlongTheChain)
{
    const float total = 60.0f;
    const struct {
        float chainTime;
        float length;
        float time;
        float sum;
    } cases[] = {
        // Without length every pulse covers the whole chain.
        {0.0f, 0.0f, 0.0f, 16.0f},
        {37.3f, 0.0f, 5.0f, 16.0f},
        // Sharp pulses at 0, 1/16, 2/16 ... of the chain at t = 0.
        {15.0f, 1.0f, 0.0f, 1.0f},
        {15.0f + 60.0f / 32.0f, 1.0f, 0.0f, 0.0f},
        // Half-way down the side of a pulse.
        {15.0f + 60.0f / 1024.0f, 1.0f, 0.0f, 0.5f},
        // One second later they have moved on by 0.05 of the chain.
        {15.0f, 1.0f, 1.0f, 0.0f},
        {18.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Neuro::getPulseSum(c.chainTime, total, c.length, c.time), c.sum, 1e-3f)
            << c.chainTime << " " << c.length << " " << c.time;
}

TEST(NeuroTest, TubeRadiusGrowsWithThePulsesByTheWidth)
{
    const struct {
        float sum;
        float width;
        float u;
        float radius;
    } cases[] = {
        // Without width: 0.1 of the size interpolated between the two nodes.
        {16.0f, 0.0f, 0.0f, 0.1f * 0.08f},
        {3.0f, 0.0f, 1.0f, 0.1f * 0.12f},
        {0.0f, 0.0f, 0.5f, 0.1f * 0.10f},
        {16.0f, 0.5f, 0.25f, (16.0f * 0.5f + 0.1f) * (0.08f * 0.75f + 0.12f * 0.25f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Neuro::getTubeRadius(c.sum, c.width, 0.08f, 0.12f, c.u), c.radius, 1e-6f);
}

float columnLength(const Matrix4f& m, int column)
{
    const float* c = m.m + 4 * column;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

TEST(NeuroTest, NetworkSitsAtTheBallSwellingAndTumblingFasterOnABeat)
{
    const Vector3f ball(1.0f, -2.0f, 3.0f);
    const struct {
        float pulse;
        float scale;
        float tumble;
    } cases[] = {{-1.0f, 1.003f, 0.99f}, {0.0f, 1.0f, 1.0f}, {1.0f, 1.003f, 1.01f}, {0.5f, 1.00075f, 1.0f}};
    const float t = 2.0f;
    for (const auto& c : cases) {
        const Matrix4f m = Neuro::getNetworkTransform(t, c.pulse, ball);
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(columnLength(m, column), c.scale, 1e-5f) << c.pulse;
        expectVectorNear(Vector3f(m.m[12], m.m[13], m.m[14]), ball);
        if (c.pulse != 0.5f) {
            // The tumble factor scales the angles: the same turn as a quiet network later on.
            const Matrix4f quiet = Neuro::getNetworkTransform(t * c.tumble, 0.0f, ball);
            for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
                EXPECT_NEAR(m.m[i] / c.scale, quiet.m[i], 1e-4f) << c.pulse << " element " << i;
        }
    }
}

TEST(NeuroTest, BeatSetsThePulseWhichFallsByThreePerSecondToZero)
{
    FakeEffectBench bench;
    Neuro neuro;
    bench.add(neuro);
    neuro.setup();
    EXPECT_EQ(neuro.getLinks().size(), 120u);

    // The first frame draws with -1, then it rests at 0 until a beat.
    EXPECT_EQ(neuro.getPulse(), -1.0f);
    neuro.startPulse();
    neuro.decayPulse(0.1f);
    EXPECT_EQ(neuro.getPulse(), 0.0f);

    bench.common.mBeat = true;
    neuro.startPulse();
    EXPECT_EQ(neuro.getPulse(), 1.0f);
    // A step back in time (a seek without music) neither decays nor swells the network.
    neuro.decayPulse(-5.0f);
    EXPECT_EQ(neuro.getPulse(), 1.0f);
    neuro.decayPulse(0.1f);
    bench.common.mBeat = false;
    for (float expected : {0.7f, 0.4f, 0.1f, 0.0f}) {
        EXPECT_NEAR(neuro.getPulse(), expected, 1e-6f);
        neuro.startPulse();
        neuro.decayPulse(0.1f);
    }
    EXPECT_EQ(neuro.getPulse(), 0.0f);
}

} // namespace
