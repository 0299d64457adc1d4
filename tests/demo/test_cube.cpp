// The rolling cube: its hops, bars, beat reactions, camera switching and shared view, without GL.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "dm_effect_fake.h"
#include "dm_track_script.h"
#include "zlv_cube.h"

namespace {

using kelmora::Vector3f;
using zolvane::test::applyScript;
using zolvane::test::cameraTrack;
using zolvane::test::expectVectorNear;
using zolvane::test::FakeEffectBench;

const float kSqrt2 = std::sqrt(2.0f);

// The hop's progress as the plain loop computes it.
float reduceByLoop(float phase)
{
    float f = phase;
    while (f > 1.0f)
        f -= 1.0f;
    return f;
}

TEST(CubeTest, RollFractionIsThePhaseReducedIntoTheUnitIntervalWithoutLooping)
{
    for (float phase = 0.3f; phase < 200.0f; phase += 0.173f)
        ASSERT_EQ(Cube::getRollFraction(phase), reduceByLoop(phase)) << phase;
    const struct {
        float phase;
        float fraction;
    } cases[] = {{0.3f, 0.3f}, {1.0f, 1.0f}, {1.25f, 0.25f}, {2.0f, 1.0f}, {3.75f, 0.75f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(Cube::getRollFraction(c.phase), c.fraction) << c.phase;

    // Far or infinite times end at once instead of subtracting for ever.
    const float far = Cube::getRollFraction(1.0e30f);
    EXPECT_TRUE(far >= 0.0f && far <= 1.0f) << far;
    Cube::getRollFraction(std::numeric_limits<float>::infinity());
    Cube::getRollFraction(std::numeric_limits<float>::quiet_NaN());
}

TEST(CubeTest, CubeHopsRootTwoAlongMinusZPerPeriodRisingAndTurningAQuarter)
{
    // At t = 0 the hop is 0.3 done.
    expectVectorNear(Cube::getRollPosition(0.0f),
                     Vector3f(0.0f, 0.8f + 0.125f * kSqrt2 * std::sin(0.3f * kelmora::kPi), -0.3f * kSqrt2));
    EXPECT_NEAR(Cube::getRollAngle(0.0f), -0.15f * kelmora::kPi, 1e-6f);

    // One period later it stands one edge further, at the same height and angle.
    const float t = 1.1f;
    const Vector3f here = Cube::getRollPosition(t);
    const Vector3f next = Cube::getRollPosition(t + Cube::kPeriod);
    EXPECT_NEAR(next.z - here.z, -kSqrt2, 1e-4f);
    EXPECT_NEAR(next.y, here.y, 1e-4f);
    EXPECT_NEAR(Cube::getRollAngle(t + Cube::kPeriod), Cube::getRollAngle(t), 1e-4f);

    // It lands at the end of each hop (lowest, a full quarter turn) and is highest half-way.
    const float landing = (3.0f - 0.3f) * Cube::kPeriod;
    EXPECT_NEAR(Cube::getRollPosition(landing).y, 0.8f, 1e-4f);
    EXPECT_NEAR(Cube::getRollAngle(landing), -kelmora::kPi / 2.0f, 1e-4f);
    EXPECT_NEAR(Cube::getRollPosition(landing + 0.5f * Cube::kPeriod).y, 0.8f + 0.125f * kSqrt2, 1e-4f);
}

TEST(CubeTest, SixBarsFromMinusTwoToExactlyTwo)
{
    const std::array<float, Cube::kBars> bars = Cube::getBarPositions();
    const float expected[Cube::kBars] = {-2.0f, -1.2f, -0.4f, 0.4f, 1.2f, 2.0f};
    for (int i = 0; i < Cube::kBars; ++i)
        EXPECT_NEAR(bars[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(bars[0], -2.0f);
    EXPECT_EQ(bars[Cube::kBars - 1], 2.0f);
}

TEST(CubeTest, SetUpStartsCountingAtTenOnTheFirstCamera)
{
    FakeEffectBench bench;
    Cube cube;
    bench.add(cube);
    cube.setup();
    EXPECT_EQ(cube.getBeatCount(), 10);
    EXPECT_EQ(cube.getCameraIndex(), 0);
    EXPECT_EQ(cube.getJump(), 0.0f);
}

TEST(CubeTest, BarPatternDependsOnlyOnTheNumberOfBeatsSeen)
{
    FakeEffectBench bench;
    Cube early;
    Cube late;
    bench.add(early);
    bench.add(late);
    early.setup();
    late.setup();
    // The same two beats on different frames.
    const bool earlyBeats[] = {true, false, true, false, false};
    const bool lateBeats[] = {false, false, false, true, true};
    for (int frame = 0; frame < 5; ++frame) {
        bench.common.mBeat = earlyBeats[frame];
        early.countBeat();
        bench.common.mBeat = lateBeats[frame];
        late.countBeat();
    }
    EXPECT_EQ(early.getBeatCount(), 12);
    EXPECT_EQ(late.getBeatCount(), 12);
    Random a = early.getRandom();
    Random b = late.getRandom();
    EXPECT_EQ(Cube::drawGlowingBars(a), Cube::drawGlowingBars(b));

    // The pattern is the generator seeded with the count, so it changes with the count.
    Random seeded(12);
    Random same = early.getRandom();
    EXPECT_EQ(Cube::drawGlowingBars(same), Cube::drawGlowingBars(seeded));
    bool anyDiffers = false;
    for (uint32_t count = 13; count < 20; ++count) {
        Random other(count);
        Random twelve(12);
        anyDiffers |= Cube::drawGlowingBars(other) != Cube::drawGlowingBars(twelve);
    }
    EXPECT_TRUE(anyDiffers);
}

TEST(CubeTest, BeatFlashesAndFallsByThreePerSecondTaktsCycleTheFourCameras)
{
    FakeEffectBench bench;
    Cube cube;
    bench.add(cube);
    cube.setup();

    bench.common.mBeat = true;
    cube.advanceBeat(0.1f);
    EXPECT_FLOAT_EQ(cube.getJump(), 0.7f);
    bench.common.mBeat = false;
    // A step back in time (a seek without music) neither decays nor swells the flash.
    cube.advanceBeat(-5.0f);
    EXPECT_FLOAT_EQ(cube.getJump(), 0.7f);
    const float falling[] = {0.4f, 0.1f, 0.0f, 0.0f};
    for (float expected : falling) {
        cube.advanceBeat(0.1f);
        EXPECT_NEAR(cube.getJump(), expected, 1e-6f);
    }
    EXPECT_EQ(cube.getCameraIndex(), 0);

    bench.common.mTakt = true;
    const int indices[] = {1, 2, 3, 0, 1};
    for (int expected : indices) {
        cube.advanceBeat(0.1f);
        EXPECT_EQ(cube.getCameraIndex(), expected);
    }
}

TEST(CubeTest, EveryPassWithoutDrawingWritesTheShakenViewOfTheCurrentCamera)
{
    FakeEffectBench bench;
    Cube cube;
    bench.add(cube);
    applyScript(cube,
                cameraTrack("camera", Vector3f(0.0f, 1.0f, 5.0f)) + cameraTrack("camera2", Vector3f(3.0f, 2.0f, 9.0f)));
    cube.setup();

    const float t = 0.37f;
    const Vector3f shake = Cube::getShake(t);
    EXPECT_NEAR(Cube::getShake(0.0f).y, 0.062f, 1e-6f);
    for (int pass : {0, 1, 2, 3, 6, 7}) {
        bench.common.mViewMatrix = zolvane::test::poisonMatrix();
        bench.common.mCameraMatrix = zolvane::test::poisonMatrix();
        cube.updatePlugins(t);
        cube.renderPass(t, 0.016f, 0.1f, pass);
        // A camera at P facing -z sees the world shifted by -P, then by the shake.
        const float* m = bench.common.mViewMatrix.m;
        expectVectorNear(Vector3f(m[12], m[13], m[14]), shake - Vector3f(0.0f, 1.0f, 5.0f));
        EXPECT_FLOAT_EQ(m[0], 1.0f) << pass;
        expectVectorNear(Vector3f(bench.common.mCameraMatrix.m[12], bench.common.mCameraMatrix.m[13],
                                  bench.common.mCameraMatrix.m[14]),
                         Vector3f(0.0f, 1.0f, 5.0f));
    }

    // After a takt the next track drives the view.
    bench.common.mTakt = true;
    cube.advanceBeat(0.016f);
    cube.renderPass(t, 0.016f, 0.1f, 1);
    const float* m = bench.common.mViewMatrix.m;
    expectVectorNear(Vector3f(m[12], m[13], m[14]), shake - Vector3f(3.0f, 2.0f, 9.0f));
}

TEST(CubeTest, ShakeMovesTheCameraInTheWorldBeforeItsTurn)
{
    // A camera at P turned a quarter about y: the shake is a world offset put before the view,
    // so the eye sits at P - s and the view keeps the camera's turn.
    FakeEffectBench bench;
    Cube cube;
    bench.add(cube);
    const Vector3f eye(1.0f, 2.0f, 3.0f);
    const float half = std::sqrt(0.5f);
    applyScript(cube, "<plugin type=\"camera\" name=\"camera\"><key time=\"0\" v0=\"1\" v1=\"2\" v2=\"3\" v3=\"0\" "
                      "v4=\"" +
                          std::to_string(half) + "\" v5=\"0\" v6=\"" + std::to_string(half) + "\"/></plugin>");
    cube.setup();

    const float t = 0.37f;
    cube.updatePlugins(t);
    cube.renderPass(t, 0.016f, 0.1f, 1);
    const kelmora::Matrix4f& view = bench.common.mViewMatrix;
    expectVectorNear(view.transformPoint(eye - Cube::getShake(t)), Vector3f(0.0f, 0.0f, 0.0f), 1e-4f);
    // The camera looks down its -z, which the turn points along the world's -x.
    expectVectorNear(view.transformVector(Vector3f(-1.0f, 0.0f, 0.0f)), Vector3f(0.0f, 0.0f, -1.0f), 1e-4f);
    expectVectorNear(bench.common.mCameraMatrix.transformPoint(Vector3f(0.0f, 0.0f, 0.0f)), eye, 1e-4f);
}

} // namespace
