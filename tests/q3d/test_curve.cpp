#include "q3d_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace zolvane;
using q3d::Curve;
using q3d::CurveKey;

namespace {

CurveKey key(float time, float value, float leftTime, float leftValue, float rightTime, float rightValue)
{
    CurveKey k;
    k.leftTime = leftTime;
    k.leftValue = leftValue;
    k.time = time;
    k.value = value;
    k.rightTime = rightTime;
    k.rightValue = rightValue;
    return k;
}

// A key whose handles sit a third of a unit to each side, level with it.
CurveKey key(float time, float value)
{
    return key(time, value, time - 0.3f, value, time + 0.3f, value);
}

Curve makeCurve(int interpolation, int extrapolation, const std::vector<CurveKey>& keys)
{
    Curve curve;
    curve.setInterpolation(interpolation);
    curve.setExtrapolation(extrapolation);
    curve.setKeys(keys);
    return curve;
}

// Writes the curve as chunk 0xFB10 and loads it back, as a scene file would.
Curve throughFile(const Curve& curve)
{
    chunklib::WriteBuffer writer("Q3DF", 1, 1, 1);
    curve.writeChunk(writer, 0xFB10);
    std::vector<char> data = writer.getData();
    chunklib::ReadBuffer reader(data.data(), data.size(), 1);
    Curve loaded;
    EXPECT_EQ(reader.openChunk(), 0xFB10);
    loaded.loadChunk(reader);
    reader.closeChunk();
    return loaded;
}

} // namespace

TEST(CurveTest, InterpolationAndExtrapolationModes)
{
    const std::vector<CurveKey> keys = {key(0, 0), key(1, 10, 0.7f, 10, 2, 12)};
    struct Case {
        int interpolation;
        int extrapolation;
        float t;
        float expected;
    };
    const Case cases[] = {
        {1, 0, 0.5f, 5},
        {1, 0, -1, 0},
        {1, 0, 2, 10},
        {1, 0, 0, 0},
        {1, 2, 2.5f, 5},
        {1, 2, -0.5f, 5},
        {1, 3, 2.5f, 25},
        {1, 3, -0.5f, -5},
        {1, 3, 11.5f, 115},
        {1, 1, 3, 14},   // the line through the last key and its
                         // right handle (2, 12)
        {0, 1, 3, 10},   // constant interpolation extrapolates flat
        {0, 0, 0.5f, 0}, // constant interpolation holds the segment's start
        {7, 0, 0.5f, 0}, // unknown interpolation behaves as constant
    };
    for (const Case& c : cases) {
        Curve curve = makeCurve(c.interpolation, c.extrapolation, keys);
        EXPECT_NEAR(curve.evaluate(c.t), c.expected, 1e-4)
            << "interpolation " << c.interpolation << " extrapolation " << c.extrapolation << " t " << c.t;
    }
}

TEST(CurveTest, LinearExtrapolationBeforeFirstKeyFollowsLeftHandle)
{
    Curve curve = makeCurve(1, 1, {key(1, 4, 0, 2, 1.5f, 4), key(2, 8)});
    EXPECT_NEAR(curve.evaluate(-1), 0, 1e-5); // slope 2 per second through (0, 2)
}

TEST(CurveTest, KeyTimeStartsItsOwnSegment)
{
    Curve curve = makeCurve(0, 0, {key(0, 1), key(1, 2), key(2, 3), key(3, 4)});
    EXPECT_EQ(curve.evaluate(1), 2);
    EXPECT_EQ(curve.evaluate(2), 3);
    EXPECT_EQ(curve.evaluate(2.999f), 3);
}

TEST(CurveTest, CachedSegmentGivesTheSameValuesAsAFreshSearch)
{
    std::vector<CurveKey> keys;
    for (int i = 0; i < 40; ++i)
        keys.push_back(key(i * 0.5f, float((i * 7) % 11)));
    Curve cached = makeCurve(1, 0, keys);
    // Forward, backward, jumps and neighbours, each against a curve that never caches.
    const float times[] = {0.1f, 0.6f, 1.2f, 1.3f, 15.2f, 15.7f, 3.3f, 3.2f, 19.4f, 0.0f, 7.75f, 8.25f, 8.3f};
    for (float t : times) {
        Curve fresh = makeCurve(1, 0, keys);
        EXPECT_FLOAT_EQ(cached.evaluate(t), fresh.evaluate(t)) << t;
    }
}

TEST(CurveTest, OneKeyAndNoKeys)
{
    Curve cyclic = makeCurve(1, 2, {key(3, 7)});
    Curve offset = makeCurve(2, 3, {key(3, 7)});
    for (float t : {-10.0f, 3.0f, 50.0f}) {
        EXPECT_EQ(cyclic.evaluate(t), 7);
        EXPECT_EQ(offset.evaluate(t), 7);
    }
    EXPECT_FALSE(cyclic.isConstant());
    EXPECT_TRUE(makeCurve(1, 0, {key(3, 7)}).isConstant());
    EXPECT_FALSE(makeCurve(1, 0, {key(3, 7), key(4, 7)}).isConstant());
    EXPECT_FLOAT_EQ(cyclic.getEndTime(), 3);

    Curve empty;
    empty.setDefault(2.5f);
    EXPECT_TRUE(empty.isConstant());
    EXPECT_EQ(empty.evaluate(-3), 2.5f);
    EXPECT_EQ(empty.getEndTime(), 0);
    chunklib::WriteBuffer writer("Q3DF", 1, 1, 1);
    empty.writeChunk(writer, 0xFB00);
    EXPECT_EQ(writer.data().size(), 6u);
}

TEST(CurveTest, BezierHandlesThatCrossAreShortenedOnLoad)
{
    Curve fits = throughFile(makeCurve(2, 0, {key(0, 0, -1, 0, 0.3f, 1), key(1, 1, 0.7f, 0, 2, 1)}));
    EXPECT_FLOAT_EQ(fits.getKey(0).rightTime, 0.3f);
    EXPECT_FLOAT_EQ(fits.getKey(1).leftTime, 0.7f);

    Curve crossing = throughFile(makeCurve(2, 0, {key(0, 0, -1, 0, 1.5f, 3), key(1, 1, -0.5f, -2, 2, 1)}));
    EXPECT_FLOAT_EQ(crossing.getKey(0).rightTime, 0.5f);
    EXPECT_FLOAT_EQ(crossing.getKey(0).rightValue, 1.0f); // a third of 3
    EXPECT_FLOAT_EQ(crossing.getKey(1).leftTime, 0.5f);
    EXPECT_FLOAT_EQ(crossing.getKey(1).leftValue, 0.0f); // 1 - (1 - -2) / 3
    EXPECT_FLOAT_EQ(crossing.getKey(0).leftTime, -1.0f); // outer handles untouched

    // Linear curves keep their handles as stored.
    Curve linear = throughFile(makeCurve(1, 0, {key(0, 0, -1, 0, 1.5f, 3), key(1, 1, -0.5f, -2, 2, 1)}));
    EXPECT_FLOAT_EQ(linear.getKey(0).rightTime, 1.5f);
}

TEST(CurveTest, BezierSegmentSolvesForTime)
{
    Curve curve = throughFile(makeCurve(2, 0, {key(0, 0, -0.25f, 0, 0.25f, 0), key(1, 1, 0.75f, 1, 1.25f, 1)}));
    EXPECT_NEAR(curve.evaluate(0.5f), 0.5f, 1e-5);
    EXPECT_NEAR(curve.evaluate(0.25f), 0.1824f, 1e-3);
    EXPECT_NEAR(curve.evaluate(0.75f), 0.8176f, 1e-3);
    EXPECT_NEAR(curve.evaluate(0.0f), 0.0f, 1e-5);
}

TEST(CurveTest, SolveForTimeRootsLieOnTheCubic)
{
    struct Case {
        double x, q0, q1, q2, q3;
        int roots;
    };
    const Case cases[] = {
        {0.5, 0, 0.25, 0.75, 1, 1},       // cubic, one real root
        {0.3, 0, 0, 1, 1, 1},             // handles on their keys
        {0.5, 0, 1.0 / 3, 2.0 / 3, 1, 1}, // linear in u: c2 = c3 = 0
        {0.25, 0, 0.5, 1, 1.5, 1},        // c3 = 0, quadratic with c2 = 0 falls to linear
        {0.2, 0, 0.5, 0.5, 0, 2},         // quadratic (c3 = 0), two roots
        {2, 0, 0, 0, 0, 0},               // constant time, x elsewhere: no root
        {0, 0, 0, 0, 0, 1},               // constant time at x: the root 0
        {0.5, 0, 2, -1, 1, 3},            // three real roots (d < 0)
        {5, 0, 0.25, 0.75, 1, 0},         // outside the segment
    };
    for (const Case& c : cases) {
        double roots[3] = {-7, -7, -7};
        int count = Curve::solveForTime(c.x, c.q0, c.q1, c.q2, c.q3, roots);
        EXPECT_EQ(count, c.roots) << c.x << " " << c.q1 << " " << c.q2 << " " << c.q3;
        for (int i = 0; i < count; ++i) {
            double u = roots[i];
            double r = 1 - u;
            double time = r * r * r * c.q0 + 3 * u * r * r * c.q1 + 3 * u * u * r * c.q2 + u * u * u * c.q3;
            EXPECT_GE(u, -1e-10);
            EXPECT_LE(u, 1.000001);
            EXPECT_NEAR(time, c.x, 1e-6) << "root " << i;
        }
    }
}

// Degenerate curves from files: every mode must give the key's value, never NaN or inf.
TEST(CurveTest, KeysOnOneTimeAndHandlesOnKeysStayFinite)
{
    const std::vector<CurveKey> sameTime = {key(2, 5, 2, 5, 2, 5), key(2, 5, 2, 5, 2, 5), key(2, 5, 2, 5, 2, 5)};
    const std::vector<CurveKey> pair = {key(2, 5, 2, 5, 2, 5), key(2, 5, 2, 5, 2, 5)};
    for (int interpolation : {0, 1, 2}) {
        for (int extrapolation : {0, 1, 2, 3, 9}) {
            for (const std::vector<CurveKey>* keys : {&sameTime, &pair}) {
                Curve curve = makeCurve(interpolation, extrapolation, *keys);
                for (float t : {-3.0f, 2.0f, 2.5f, 1e30f}) {
                    testing::internal::CaptureStdout();
                    float value = curve.evaluate(t);
                    testing::internal::GetCapturedStdout();
                    EXPECT_EQ(value, 5) << interpolation << " " << extrapolation << " t " << t;
                }
            }
        }
    }
    // Linear extrapolation along a handle that sits on its key.
    Curve onKey = makeCurve(1, 1, {key(0, 1, 0, 1, 0, 1), key(1, 3, 1, 3, 1, 3)});
    EXPECT_EQ(onKey.evaluate(-2), 1);
    EXPECT_EQ(onKey.evaluate(4), 3);
    EXPECT_NEAR(onKey.evaluate(0.5f), 2, 1e-6);
    // Bezier segment whose handles sit on the keys.
    Curve bezier = makeCurve(2, 0, {key(0, 1, 0, 1, 0, 1), key(1, 3, 1, 3, 1, 3)});
    float mid = bezier.evaluate(0.5f);
    EXPECT_TRUE(std::isfinite(mid));
    EXPECT_NEAR(mid, 2, 1e-5);
}

TEST(CurveTest, OutOfOrderKeysPrintAndStayFinite)
{
    Curve curve = makeCurve(1, 9, {key(0, 0), key(1, 10)});
    testing::internal::CaptureStdout();
    float before = curve.evaluate(-1);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(before, -10, 1e-5); // no extrapolation: the first segment's line
    EXPECT_EQ(printed, "error (0.000000,1.000000),-1.000000!\n");
}

TEST(CurveTest, WrittenCurveLoadsBackBitForBit)
{
    Curve curve = makeCurve(1, 3, {key(0, 0.1f, -1, 0.2f, 0.4f, 0.3f), key(1.5f, -7, 1.2f, -6, 2, -8)});
    curve.setDefault(4); // the default belongs to the animated value, not the curve chunk
    Curve back = throughFile(curve);
    EXPECT_EQ(back.getInterpolation(), 1);
    EXPECT_EQ(back.getExtrapolation(), 3);
    ASSERT_EQ(back.getNumKeys(), 2);
    for (int i = 0; i < 2; ++i) {
        const CurveKey& a = curve.getKey(i);
        const CurveKey& b = back.getKey(i);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(CurveKey)), 0) << i;
    }
}

TEST(CurveTest, KeyCountIsBoundedByTheBytesThere)
{
    struct Case {
        uint32_t length;
        std::string payload;
        int keys;
    };
    std::string twoKeys(2 + 48, '\0');
    twoKeys[0] = 1;
    const Case cases[] = {
        {0xFFFFFFFF, twoKeys, 2}, // the stated length is not trusted
        {0, "", 0},
        {1, "\x01", 0}, // no room for the extrapolation byte: no underflow
        {2, "\x01\x02", 0},
        {26, twoKeys.substr(0, 26), 1},
        {50, twoKeys.substr(0, 30), 1}, // truncated block: what is there
    };
    for (const Case& c : cases) {
        std::string data("Q3DF\x01\x01", 6);
        data += std::string("\x10\xFB", 2);
        data += std::string(reinterpret_cast<const char*>(&c.length), 4);
        data += c.payload;
        chunklib::ReadBuffer reader(data.data(), data.size(), 1);
        ASSERT_EQ(reader.openChunk(), 0xFB10);
        Curve curve;
        curve.loadChunk(reader);
        EXPECT_EQ(curve.getNumKeys(), c.keys) << c.length;
    }
}
