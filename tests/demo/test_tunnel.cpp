// The tunnel: its path, cross-sections, segment range, view, ball and beat flash, without GL.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dm_effect_fake.h"
#include "dm_track_script.h"
#include "km_vector4.h"
#include "zlv_projection.h"
#include "zlv_tunnel.h"

namespace {

using kelmora::Matrix4f;
using kelmora::Vector3f;
using zolvane::test::applyScript;
using zolvane::test::expectVectorNear;
using zolvane::test::FakeEffectBench;
using zolvane::test::valueTrack;

TEST(TunnelTest, PathWindsAlongZAndItsTangentIsItsDerivative)
{
    expectVectorNear(Tunnel::getPathPoint(0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    expectVectorNear(Tunnel::getPathPoint(4.0f), Vector3f(1.2f * std::sin(2.0f), 0.6f * std::sin(2.8f), 4.0f));
    for (float z : {-7.0f, -0.5f, 0.0f, 1.3f, 4.0f, 30.25f}) {
        const float h = 1e-2f;
        const Vector3f slope = (Tunnel::getPathPoint(z + h) - Tunnel::getPathPoint(z - h)) * (1.0f / (2.0f * h));
        expectVectorNear(Tunnel::getPathTangent(z), slope, 1e-3f);

        // A cross-section is an orthonormal frame across the path.
        const Tunnel::Frame frame = Tunnel::getFrame(z);
        const Vector3f d = Tunnel::getPathTangent(z).getNormalized();
        EXPECT_NEAR(frame.side.dot(frame.side), 1.0f, 1e-5f);
        EXPECT_NEAR(frame.up.dot(frame.up), 1.0f, 1e-5f);
        EXPECT_NEAR(frame.side.dot(d), 0.0f, 1e-5f);
        EXPECT_NEAR(frame.up.dot(d), 0.0f, 1e-5f);
        EXPECT_NEAR(frame.side.dot(frame.up), 0.0f, 1e-5f);
        EXPECT_GT(frame.up.y, 0.0f);
        EXPECT_NEAR((frame.rim(1.0f, 2.0f) - frame.centre).dot(d), 0.0f, 1e-5f);
        EXPECT_NEAR(std::sqrt((frame.rim(1.0f, 2.0f) - frame.centre).lengthSquared()), 2.0f, 1e-5f);
    }
}

TEST(TunnelTest, SegmentRangeFollowsTheCameraAndStaysBoundedForAnyCompleteValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float time;
        float complete;
        int first;
        int last;
        int count;
    } cases[] = {
        {0.0f, 1.0f, -6, 494, 501},
        {0.0f, 0.0f, -6, -6, 1},
        {0.0f, 0.5f, -6, 244, 251},
        {1.0f, 0.5f, 10, 260, 251},
        // Truncation toward zero: a little below 0 still draws the first segment.
        {0.0f, -0.001f, -6, -6, 1},
        {0.0f, -0.01f, -6, -7, 0},
        {0.0f, 2.0f, -6, 494, 501},
        {0.0f, 1.0e30f, -6, 494, 501},
        {0.0f, inf, -6, 494, 501},
        {0.0f, -1.0e30f, -6, -7, 0},
        {0.0f, nan, -6, -7, 0},
    };
    for (const auto& c : cases) {
        const Tunnel::SegmentRange range = Tunnel::getSegmentRange(c.time, c.complete);
        EXPECT_EQ(range.first, c.first) << c.time << " " << c.complete;
        if (c.count > 0) {
            EXPECT_EQ(range.last, c.last) << c.time << " " << c.complete;
        }
        EXPECT_EQ(range.count(), c.count) << c.time << " " << c.complete;
    }
    // Far from the start the count stays within the whole tube as well.
    for (float time : {1.0e7f, 3.0e8f, 1.0e30f, -1.0e30f, inf, nan}) {
        const Tunnel::SegmentRange range = Tunnel::getSegmentRange(time, 1.0f);
        EXPECT_LE(range.count(), 501) << time;
        EXPECT_GE(range.count(), 0) << time;
    }
}

TEST(TunnelTest, ViewLooksFromThePathAheadAlongItWhateverTheRoll)
{
    for (float t : {0.0f, 0.4f, 1.0f, 2.5f}) {
        const float T = 8.0f * t;
        const Matrix4f view = Tunnel::getViewMatrix(t);
        const Vector3f eye = Tunnel::getPathPoint(T);
        const Vector3f target = Tunnel::getPathPoint(T + 7.5f);
        expectVectorNear(view.transformPoint(eye), Vector3f(0.0f, 0.0f, 0.0f), 1e-4f);
        const float distance = std::sqrt((target - eye).lengthSquared());
        expectVectorNear(view.transformPoint(target), Vector3f(0.0f, 0.0f, -distance), 1e-4f);
    }
    // The roll turns the picture about the view axis: at t = 0 the world's up stays up.
    const Vector3f up = Tunnel::getViewMatrix(0.0f).transformVector(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(up.x, 0.0f, 1e-5f);
    EXPECT_GT(up.y, 0.9f);
    const Vector3f rolled = Tunnel::getViewMatrix(2.5f).transformVector(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_GT(std::fabs(rolled.x), 0.5f);
}

TEST(TunnelTest, HighlightFlashesTheStripAndTheOppositeOne)
{
    const struct {
        int highlight;
        std::set<int> facets;
    } cases[] = {{7, {7, 2}}, {0, {0, 5}}, {5, {5, 0}}, {9, {9, 4}}};
    for (const auto& c : cases) {
        std::set<int> flashing;
        for (int n = 0; n < Tunnel::kFacets; ++n)
            if (Tunnel::isHighlighted(n, c.highlight))
                flashing.insert(n);
        EXPECT_EQ(flashing, c.facets) << c.highlight;
    }
}

TEST(TunnelTest, RingsSitOnThePathFacingAlongIt)
{
    for (int i = 0; i < 8; ++i) {
        const float z = 8.0f * (4.0f + 0.5f * static_cast<float>(i));
        const Matrix4f ring = Tunnel::getRingMatrix(i);
        expectVectorNear(Vector3f(ring.m[12], ring.m[13], ring.m[14]), Tunnel::getPathPoint(z), 1e-4f);
        expectVectorNear(ring.transformVector(Vector3f(0.0f, 0.0f, -1.0f)), Tunnel::getPathTangent(z).getNormalized(),
                         1e-4f);
    }
}

TEST(TunnelTest, BeatPicksAStripAndFlashesItFallingByThreePerSecond)
{
    FakeEffectBench bench;
    Tunnel tunnel;
    bench.add(tunnel);
    tunnel.setup();
    EXPECT_EQ(tunnel.getHighlight(), 0);
    EXPECT_EQ(tunnel.getFlash(), 0.0f);

    bench.common.mBeat = true;
    tunnel.advanceBeat(0.1f);
    EXPECT_EQ(tunnel.getFlash(), 1.0f);
    const int picked = tunnel.getHighlight();
    EXPECT_GE(picked, 0);
    EXPECT_LE(picked, 9);
    bench.common.mBeat = false;
    // A step back in time (a seek without music) neither decays nor swells the flash.
    tunnel.advanceBeat(-5.0f);
    EXPECT_EQ(tunnel.getFlash(), 1.0f);
    for (float expected : {0.7f, 0.4f, 0.1f, 0.0f, 0.0f}) {
        tunnel.advanceBeat(0.1f);
        EXPECT_NEAR(tunnel.getFlash(), expected, 1e-6f);
        EXPECT_EQ(tunnel.getHighlight(), picked);
    }

    // Every strip comes up over enough beats, and never one outside the ten.
    std::set<int> seen;
    bench.common.mBeat = true;
    for (int beat = 0; beat < 200; ++beat) {
        tunnel.advanceBeat(0.1f);
        seen.insert(tunnel.getHighlight());
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 9);
}

TEST(TunnelTest, EveryPassWithoutDrawingWritesTheViewAndTheBall)
{
    FakeEffectBench bench;
    Tunnel tunnel;
    bench.add(tunnel);
    applyScript(tunnel, valueTrack("ball", "0.5"));
    tunnel.setup();

    // At t = 0 the ball is half of 8 units ahead: path(4).
    tunnel.updatePlugins(0.0f);
    tunnel.renderPass(0.0f, 0.016f, 0.0f, 0);
    expectVectorNear(bench.common.mBallPosition, Vector3f(1.2f * std::sin(2.0f), 0.6f * std::sin(2.8f), 4.0f));

    const float t = 0.3f;
    for (int pass : {0, 1, 2, 3, 5, 6, 7}) {
        bench.common.mViewMatrix = zolvane::test::poisonMatrix();
        bench.common.mBallPosition = Vector3f(99.0f, 99.0f, 99.0f);
        tunnel.updatePlugins(t);
        tunnel.renderPass(t, 0.016f, 0.0f, pass);
        zolvane::test::expectMatrixNear(bench.common.mViewMatrix, Tunnel::getViewMatrix(t));
        expectVectorNear(bench.common.mBallPosition, Tunnel::getPathPoint(8.0f * 0.5f + 8.0f * t), 1e-4f);
    }
}

// The tube leaves out a stretch of itself beyond the near segments when the stand-in of its box
// passes no sample of the depth buffer. That is sound only while the box holds every point the
// stretch draws, and the stand-in covers every pixel and lies before every depth those points
// reach. Both are checked along the programme's flight, on the points as the tube's algorithm
// states them: each facet's four rim corners and its apex, at the facets' and at the edges'
// radii, between the two cross-sections of every segment of the stretch.
class TunnelWithStretches : public Tunnel {
public:
    using Tunnel::getStretchBoxes;
};

TEST(TunnelTest, EveryStretchLeftOutAsHiddenIsBoundedByWhatItsProbeTests)
{
    const int width = 1280, height = 720;
    const Matrix4f projection = getSceneProjection(static_cast<float>(width) / static_cast<float>(height));
    // A 3-pixel line covers the samples within 1.5 pixels of it, half a pixel more where it ends.
    const float lineReach = 2.0f;
    const float reachX = 2.0f * lineReach / width, reachY = 2.0f * lineReach / height;
    TunnelWithStretches tunnel;
    int testedStretches = 0;
    for (float complete : {1.0f, 0.3f}) {
        for (float t = 0.25f; t <= 13.5f; t += 0.5f) {
            SCOPED_TRACE("t " + std::to_string(t) + ", complete " + std::to_string(complete));
            const Tunnel::SegmentRange range = Tunnel::getSegmentRange(t, complete);
            const std::vector<zolvane::display::OcclusionProbe::Box> boxes = tunnel.getStretchBoxes(range);
            const int stretches = (range.count() - Tunnel::kNearSegments + Tunnel::kTestedSegments - 1) /
                                  Tunnel::kTestedSegments;
            ASSERT_EQ(boxes.size(), static_cast<size_t>(std::max(stretches, 0)));
            Matrix4f clip = Tunnel::getViewMatrix(t);
            clip.preMultiply(projection);
            for (size_t k = 0; k < boxes.size(); ++k) {
                const zolvane::display::OcclusionProbe::Box& box = boxes[k];
                const zolvane::display::OcclusionProbe::Proxy proxy =
                    zolvane::display::OcclusionProbe::makeProxy(projection, Tunnel::getViewMatrix(t), box, width,
                                                                height, Tunnel::kLineReach);
                testedStretches += proxy.testable ? 1 : 0;
                const int from = Tunnel::kNearSegments + static_cast<int>(k) * Tunnel::kTestedSegments;
                const int to = std::min(from + Tunnel::kTestedSegments, range.count());
                bool inside = true, covered = true;
                for (int s = from; s < to && inside && covered; ++s) {
                    const float z = Tunnel::kSegmentLength * static_cast<float>(range.first + s);
                    const Tunnel::Frame a = Tunnel::getFrame(z), b = Tunnel::getFrame(z + Tunnel::kSegmentLength);
                    for (int n = 0; n < Tunnel::kFacets; ++n) {
                        for (const Tunnel::Facet& facet :
                             {Tunnel::getFacet(a, b, n, 2.03f, 1.73f), Tunnel::getFacet(a, b, n, 2.0f, 1.7f)}) {
                            for (const Vector3f& p : {facet.corners[0], facet.corners[1], facet.corners[2],
                                                      facet.corners[3], facet.centre}) {
                                const float e = 1e-4f;
                                inside = inside && p.x >= box.lo.x - e && p.y >= box.lo.y - e && p.z >= box.lo.z - e &&
                                         p.x <= box.hi.x + e && p.y <= box.hi.y + e && p.z <= box.hi.z + e;
                                if (!proxy.testable)
                                    continue;
                                const kelmora::Vector4f c = clip.transform(kelmora::Vector4f(p.x, p.y, p.z, 1.0f));
                                const float x = c.x / c.w, y = c.y / c.w, depth = c.z / c.w;
                                covered = covered && proxy.left <= x - reachX && x + reachX <= proxy.right &&
                                          proxy.bottom <= y - reachY && y + reachY <= proxy.top && proxy.depth <= depth;
                            }
                        }
                    }
                }
                // The first stretch that fails at a moment speaks for the others.
                if (!inside || !covered) {
                    ADD_FAILURE() << "stretch " << k << " (segments " << from << " to " << to - 1 << ") "
                                  << (inside ? "draws where its probe does not look" : "draws outside its box");
                    break;
                }
            }
        }
    }
    // Most stretches lie wholly before the near plane, and so are tested.
    EXPECT_GT(testedStretches, 1000);
}

} // namespace
