/*
 * Tests for degree-to-radian conversion and for the 2-, 3- and 4-component float vectors:
 * arithmetic component by component, strict per-component min and max, dot and cross products,
 * normalization including vectors too short to have a direction, and the consecutive float layout.
 * vecNear and kPi come from math_expect.h through the mathtest namespace.
 */
#include "km_angle.h"
#include "km_vector2.h"
#include "km_vector3.h"
#include "km_vector4.h"

#include "math_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mathtest;
using zolvane::kelmora::degToRad;

TEST(AngleTest, DegreesConvertWithTheLibrarysConstants)
{
    // The float overload multiplies by 0.017453292, so 180 degrees equals that product exactly.
    EXPECT_FLOAT_EQ(degToRad(180.0f), 180.0f * 0.017453292f);
    EXPECT_NEAR(degToRad(90.0f), kPi / 2.0f, 1e-6f);
    // The double overload must give pi to full double precision.
    EXPECT_DOUBLE_EQ(degToRad(180.0), 3.14159265358979323846);
    EXPECT_EQ(degToRad(0.0f), 0.0f);
}

TEST(Vector2Test, ArithmeticIsComponentWise)
{
    Vector2f a(1.0f, 2.0f);
    Vector2f b(3.0f, -5.0f);
    Vector2f zero;
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    Vector2f sum = a + b;
    Vector2f diff = a - b;
    Vector2f scaled = a * 3.0f;
    EXPECT_EQ(sum.x, 4.0f);
    EXPECT_EQ(sum.y, -3.0f);
    EXPECT_EQ(diff.x, -2.0f);
    EXPECT_EQ(diff.y, 7.0f);
    EXPECT_EQ(scaled.x, 3.0f);
    EXPECT_EQ(scaled.y, 6.0f);

    a += b;
    EXPECT_EQ(a.x, 4.0f);
    EXPECT_EQ(a.y, -3.0f);
    a -= b;
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.y, 2.0f);
}

TEST(Vector2Test, MaximizeAndMinimizeReplaceOnlyStrictlyBetterComponents)
{
    // maximize takes a component only when the other is strictly larger: x 1 becomes 3, y 5 stays.
    Vector2f v(1.0f, 5.0f);
    v.maximize(Vector2f(3.0f, 2.0f));
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 5.0f);

    // minimize keeps x 3 against 4 and takes y -1 against 5.
    v.minimize(Vector2f(4.0f, -1.0f));
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, -1.0f);

    // A NaN component of the other vector is never strictly larger or smaller.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every comparison with NaN is false, so neither call changes anything.
    v.maximize(Vector2f(nan, nan));
    v.minimize(Vector2f(nan, nan));
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, -1.0f);
}

TEST(Vector3Test, ConstructorsAndArithmetic)
{
    Vector3f zero;
    EXPECT_TRUE(vecNear(zero, Vector3f(0.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_TRUE(vecNear(Vector3f(2.5f), Vector3f(2.5f, 2.5f, 2.5f), 0.0f));

    Vector3f a(1.0f, 2.0f, 3.0f);
    Vector3f b(-4.0f, 0.5f, 2.0f);
    EXPECT_TRUE(vecNear(a + b, Vector3f(-3.0f, 2.5f, 5.0f), 0.0f));
    EXPECT_TRUE(vecNear(a - b, Vector3f(5.0f, 1.5f, 1.0f), 0.0f));
    EXPECT_TRUE(vecNear(-a, Vector3f(-1.0f, -2.0f, -3.0f), 0.0f));
    EXPECT_TRUE(vecNear(a * 2.0f, Vector3f(2.0f, 4.0f, 6.0f), 0.0f));
    EXPECT_TRUE(vecNear(2.0f * a, a * 2.0f, 0.0f));
    // Vector times vector is the component product: (1 * -4, 2 * 0.5, 3 * 2) = (-4, 1, 6).
    EXPECT_TRUE(vecNear(a * b, Vector3f(-4.0f, 1.0f, 6.0f), 0.0f));

    Vector3f c = a;
    c += b;
    EXPECT_TRUE(vecNear(c, a + b, 0.0f));
    c *= 0.5f;
    // (-3, 2.5, 5) halved.
    EXPECT_TRUE(vecNear(c, Vector3f(-1.5f, 1.25f, 2.5f), 0.0f));
}

TEST(Vector3Test, DotAndCrossProducts)
{
    Vector3f a(1.0f, 2.0f, 3.0f);
    Vector3f b(4.0f, -5.0f, 6.0f);
    // 4 - 10 + 18 = 12; lengthSquared is a dotted with itself, 1 + 4 + 9 = 14.
    EXPECT_EQ(a.dot(b), 12.0f);
    EXPECT_EQ(a.lengthSquared(), 14.0f);

    Vector3f ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(vecNear(ex.cross(ey), ez, 0.0f));
    EXPECT_TRUE(vecNear(ey.cross(ez), ex, 0.0f));
    EXPECT_TRUE(vecNear(ez.cross(ex), ey, 0.0f));
    EXPECT_TRUE(vecNear(ey.cross(ex), -ez, 0.0f));

    // The member is this x other, the free function a x b; both are perpendicular to
    // their operands.
    Vector3f c = a.cross(b);
    // (2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4) = (27, 6, -13); its dot with a is 27 + 12 -
    // 39 = 0.
    EXPECT_TRUE(vecNear(c, Vector3f(27.0f, 6.0f, -13.0f), 0.0f));
    EXPECT_TRUE(vecNear(zolvane::kelmora::cross(a, b), c, 0.0f));
    EXPECT_EQ(c.dot(a), 0.0f);
    EXPECT_EQ(c.dot(b), 0.0f);
}

TEST(Vector3Test, NormalizeScalesToUnitLength)
{
    Vector3f v(3.0f, 0.0f, 4.0f);
    Vector3f copy = v.getNormalized();
    EXPECT_TRUE(vecNear(v, Vector3f(3.0f, 0.0f, 4.0f), 0.0f)) << "getNormalized changes a copy";
    // Length of (3, 0, 4) is 5, so dividing gives (0.6, 0, 0.8).
    EXPECT_TRUE(vecNear(copy, Vector3f(0.6f, 0.0f, 0.8f)));
    v.normalize();
    EXPECT_TRUE(vecNear(v, copy, 0.0f));

    // The length 3e-8 is tiny, but the squares near 1e-16 are still representable, so the
    // direction (1, -2, 2) / 3 is recovered.
    Vector3f small(1e-8f, -2e-8f, 2e-8f);
    small.normalize();
    EXPECT_NEAR(small.lengthSquared(), 1.0f, 1e-5f);
    EXPECT_TRUE(vecNear(small, Vector3f(1.0f / 3.0f, -2.0f / 3.0f, 2.0f / 3.0f)));
}

TEST(Vector3Test, NormalizeLeavesVectorsWithoutDirectionUnchanged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each of these is too short to normalize and must come back unchanged; the last one's squares
    // underflow to 0, which would otherwise divide by zero.
    const Vector3f cases[] = {
        Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1e-11f, 0.0f, 0.0f), Vector3f(0.0f, -5e-11f, 5e-11f),
        Vector3f(1e-30f, 1e-30f, 1e-30f), // squares underflow to 0
    };
    for (const Vector3f& c : cases) {
        Vector3f v = c;
        v.normalize();
        EXPECT_TRUE(vecNear(v, c, 0.0f));
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_TRUE(vecNear(c.getNormalized(), c, 0.0f));
    }
    // Only the NaN component stays NaN; the finite ones keep their values.
    Vector3f n(nan, 1.0f, 0.0f);
    n.normalize();
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_EQ(n.y, 1.0f) << "a NaN component must not spread into the others";
}

TEST(Vector3Test, MinimizeAndMaximizeBuildABoundingBox)
{
    const Vector3f points[] = {Vector3f(1.0f, -2.0f, 3.0f), Vector3f(-4.0f, 5.0f, 0.0f), Vector3f(2.0f, 0.0f, -6.0f)};
    // Seeding both bounds with the first point, then folding in every point, yields the box
    // corners.
    Vector3f lo = points[0];
    Vector3f hi = points[0];
    for (const Vector3f& p : points) {
        lo.minimize(p);
        hi.maximize(p);
    }
    EXPECT_TRUE(vecNear(lo, Vector3f(-4.0f, -2.0f, -6.0f), 0.0f));
    EXPECT_TRUE(vecNear(hi, Vector3f(2.0f, 5.0f, 3.0f), 0.0f));
}

TEST(Vector4Test, ConstructionAndArithmetic)
{
    Vector4f zero;
    EXPECT_TRUE(vecNear(zero, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0.0f));
    // Built from a Vector3f, w is 0.
    Vector4f fromDirection(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(vecNear(fromDirection, Vector4f(1.0f, 2.0f, 3.0f, 0.0f), 0.0f));

    Vector4f colour(0.5f, 0.25f, 1.0f, 0.75f);
    EXPECT_TRUE(vecNear(colour + Vector4f(0.5f, 0.5f, 0.0f, 0.25f), Vector4f(1.0f, 0.75f, 1.0f, 1.0f), 0.0f));
    EXPECT_TRUE(vecNear(colour * 2.0f, Vector4f(1.0f, 0.5f, 2.0f, 1.5f), 0.0f));

    // A colour goes to OpenGL as four consecutive floats.
    const float* p = &colour.x;
    // Reading through a pointer to x relies on x, y, z and w being stored in that order with no
    // padding.
    EXPECT_EQ(p[0], 0.5f);
    EXPECT_EQ(p[3], 0.75f);
}
