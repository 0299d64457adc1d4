/*
 * Checks Quatf and Eulerf: the field order, axis rotations by half angles, the Hamilton product,
 * length, normalize and conjugate, the rotation between two vectors, the six Euler orders and
 * their reversal, the exception on a bad order, and the agreement between rotate and a pure
 * quaternion product. sandwich gives a reference that uses only quaternion multiplication and
 * conjugation, which is independent of rotate. Tolerance 0 is used wherever the expected value is
 * built by the same sequence of products as the code under test.
 */
#include "km_quat.h"

#include "math_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace mathtest;
using zolvane::kelmora::Eulerf;
using zolvane::kelmora::EulerOrder;

namespace {

Quatf rotX(float a)
{
    Quatf q;
    q.setRotationX(a);
    return q;
}

Quatf rotY(float a)
{
    Quatf q;
    q.setRotationY(a);
    return q;
}

Quatf rotZ(float a)
{
    Quatf q;
    q.setRotationZ(a);
    return q;
}

// v rotated as q * (0, v) * conjugate(q): independent of the matrix path.
Vector3f sandwich(const Quatf& q, const Vector3f& v)
{
    // The vector part of q*(0, v)*conj(q) is v rotated by q. This requires q to have unit length,
    // which every rotation passed in here has.
    Quatf r = q * Quatf(0.0f, v.x, v.y, v.z) * q.getConjugate();
    return Vector3f(r.x, r.y, r.z);
}

Quatf unitQuat(float w, float x, float y, float z)
{
    Quatf q(w, x, y, z);
    q.normalize();
    return q;
}

} // namespace

TEST(QuatTest, DefaultIsIdentityAndFieldsAreStoredWFirst)
{
    Quatf q;
    EXPECT_TRUE(quatNear(q, Quatf(1.0f, 0.0f, 0.0f, 0.0f), 0.0f));
    Quatf r(0.1f, 0.2f, 0.3f, 0.4f);
    // Indexing from &w assumes that w, x, y and z are stored contiguously in that order.
    const float* p = &r.w;
    EXPECT_EQ(p[0], 0.1f);
    EXPECT_EQ(p[1], 0.2f);
    EXPECT_EQ(p[3], 0.4f);
}

TEST(QuatTest, AxisRotationsUseHalfAngles)
{
    const float a = 1.2f;
    const float c = std::cos(a / 2.0f), s = std::sin(a / 2.0f);
    EXPECT_TRUE(quatNear(rotX(a), Quatf(c, s, 0.0f, 0.0f), 0.0f));
    EXPECT_TRUE(quatNear(rotY(a), Quatf(c, 0.0f, s, 0.0f), 0.0f));
    EXPECT_TRUE(quatNear(rotZ(a), Quatf(c, 0.0f, 0.0f, s), 0.0f));
    // Angle and axis: the axis is taken as given, not normalized.
    EXPECT_TRUE(quatNear(Quatf(a, Vector3f(0.0f, 0.0f, 2.0f)), Quatf(c, 0.0f, 0.0f, 2.0f * s), 0.0f));
    EXPECT_TRUE(quatNear(Quatf(a, Vector3f(1.0f, 0.0f, 0.0f)), rotX(a), 0.0f));
}

TEST(QuatTest, HamiltonProduct)
{
    const Quatf i(0.0f, 1.0f, 0.0f, 0.0f), j(0.0f, 0.0f, 1.0f, 0.0f), k(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(quatNear(i * j, k, 0.0f));
    EXPECT_TRUE(quatNear(j * k, i, 0.0f));
    EXPECT_TRUE(quatNear(k * i, j, 0.0f));
    EXPECT_TRUE(quatNear(j * i, Quatf(0.0f, 0.0f, 0.0f, -1.0f), 0.0f));
    EXPECT_TRUE(quatNear(i * i, Quatf(-1.0f, 0.0f, 0.0f, 0.0f), 0.0f));

    const Quatf a(1.0f, 2.0f, 3.0f, 4.0f), b(5.0f, 6.0f, 7.0f, 8.0f);
    // w = 1*5 - (2*6 + 3*7 + 4*8) = -60, and x = 1*6 + 5*2 + (3*8 - 4*7) = 12.
    EXPECT_TRUE(quatNear(a * b, Quatf(-60.0f, 12.0f, 30.0f, 24.0f), 0.0f));
    EXPECT_TRUE(quatNear(Quatf() * a, a, 0.0f));
    EXPECT_TRUE(quatNear(a * Quatf(), a, 0.0f));

    // Rotations about one axis add their angles: 0.4 + 0.7 = 1.1.
    EXPECT_TRUE(quatNear(rotX(0.4f) * rotX(0.7f), rotX(1.1f)));
    Quatf c = a;
    c *= b;
    EXPECT_TRUE(quatNear(c, a * b, 0.0f));
}

TEST(QuatTest, LengthNormalizeAndConjugate)
{
    Quatf q(1.0f, 2.0f, 2.0f, 4.0f);
    // sqrt(1 + 4 + 4 + 16) = 5. The product with the conjugate is the squared length, 25.
    EXPECT_FLOAT_EQ(q.length(), 5.0f);
    EXPECT_TRUE(quatNear(q.getConjugate(), Quatf(1.0f, -2.0f, -2.0f, -4.0f), 0.0f));
    EXPECT_TRUE(quatNear(q * q.getConjugate(), Quatf(25.0f, 0.0f, 0.0f, 0.0f)));
    q.normalize();
    EXPECT_TRUE(quatNear(q, Quatf(0.2f, 0.4f, 0.4f, 0.8f)));
    EXPECT_FLOAT_EQ(q.length(), 1.0f);
}

TEST(QuatTest, RotationBetweenTwoVectors)
{
    const float h = std::sqrt(0.5f);
    // A quarter turn about z carries x to y, which gives cos 45 degrees and sin 45 degrees on z.
    EXPECT_TRUE(quatNear(Quatf(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)), Quatf(h, 0.0f, 0.0f, h)));
    // Parallel and anti-parallel vectors: identity.
    EXPECT_TRUE(quatNear(Quatf(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), Quatf(), 0.0f));
    EXPECT_TRUE(quatNear(Quatf(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)), Quatf(), 0.0f));
    // The cross product's x component is about 0.0005, and 0.0005 squared is 2.5e-7.
    EXPECT_TRUE(
        quatNear(Quatf(Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0005f, -1.0f).getNormalized()), Quatf(), 0.0f))
        << "below the 1e-6 threshold of |from x to|^2";

    const Vector3f pairs[][2] = {
        {Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.6f, 0.0f, 0.8f)},
        {Vector3f(1.0f, 2.0f, 3.0f).getNormalized(), Vector3f(-3.0f, 1.0f, 0.5f).getNormalized()},
        {Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, -0.6f, 0.8f)},
    };
    // Each pair must give a unit quaternion that carries the first vector onto the second. The
    // third pair covers a turn of more than 90 degrees.
    for (const auto& p : pairs) {
        Quatf q(p[0], p[1]);
        EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
        EXPECT_TRUE(vecNear(q.rotate(p[0]), p[1]));
    }
}

TEST(EulerTest, OrderGivesTheProductSequence)
{
    const float a = 0.3f, b = -1.1f, c = 0.8f;
    const Quatf qx = rotX(a), qy = rotY(b), qz = rotZ(c);
    // Orders 0 to 5 are XYZ, XZY, YXZ, ZXY, YZX and ZYX, and each is the product of the axis
    // quaternions in that sequence.
    const Quatf expected[6] = {qx * qy * qz, qx * qz * qy, qy * qx * qz, qz * qx * qy, qy * qz * qx, qz * qy * qx};
    for (int order = 0; order < 6; ++order) {
        Quatf q(Eulerf(Vector3f(a, b, c), order));
        EXPECT_TRUE(quatNear(q, expected[order], 0.0f)) << "order " << order;
    }
    EXPECT_EQ(zolvane::kelmora::EULER_XYZ, 0);
    EXPECT_EQ(zolvane::kelmora::EULER_ZYX, 5);
    EXPECT_TRUE(quatNear(Quatf(Eulerf(Vector3f(a, b, c), zolvane::kelmora::EULER_YXZ)), qy * qx * qz, 0.0f));
}

TEST(EulerTest, SingleAngleIsTheAxisRotationInEveryOrder)
{
    for (int order = 0; order < 6; ++order) {
        // The zero angles give identity factors, so the order cannot change the result.
        EXPECT_TRUE(quatNear(Quatf(Eulerf(Vector3f(kPi / 2.0f, 0.0f, 0.0f), order)), rotX(kPi / 2.0f)));
        EXPECT_TRUE(quatNear(Quatf(Eulerf(Vector3f(0.0f, 0.5f, 0.0f), order)), rotY(0.5f)));
    }
    // Two angles: orders 0 and 2 are Qx*Qy and Qy*Qx, which differ.
    Quatf xy(Eulerf(Vector3f(0.7f, 0.4f, 0.0f), zolvane::kelmora::EULER_XYZ));
    Quatf yx(Eulerf(Vector3f(0.7f, 0.4f, 0.0f), zolvane::kelmora::EULER_YXZ));
    EXPECT_TRUE(quatNear(xy, rotX(0.7f) * rotY(0.4f)));
    EXPECT_TRUE(quatNear(yx, rotY(0.4f) * rotX(0.7f)));
    // The two orders must differ by more than 1e-3 in some component.
    EXPECT_FALSE(quatNear(xy, yx, 1e-3f));
}

TEST(EulerTest, ReversedOrderHasTheSameAxesBackwards)
{
    // Each reversed order is 5 - order, so XYZ pairs with ZYX.
    const int reversed[6] = {5, 4, 3, 2, 1, 0};
    for (int order = 0; order < 6; ++order) {
        EXPECT_EQ(EulerOrder(order).getReversed().order, reversed[order]);
        EXPECT_TRUE(EulerOrder(order).getReversed().getReversed() == EulerOrder(order));
    }
    EXPECT_TRUE(EulerOrder(2).getReversed() == zolvane::kelmora::EULER_ZXY);
    EXPECT_FALSE(EulerOrder(1) == EulerOrder(4));

    // The reversed order of the negated angles gives the inverse rotation.
    const Vector3f angles(0.3f, -0.9f, 1.4f);
    for (int order = 0; order < 6; ++order) {
        Quatf q(Eulerf(angles, order));
        // (Qa Qb Qc) inverse is Qc^-1 Qb^-1 Qa^-1. That is the reversed order with the angles
        // negated.
        Quatf inverse(Eulerf(-angles, EulerOrder(order).getReversed()));
        EXPECT_TRUE(quatNear(q * inverse, Quatf())) << "order " << order;
    }
}

TEST(EulerTest, OrdersOutsideTheSixThrow)
{
    for (int order : {-1, 6, 99}) {
        try {
            Quatf q(Eulerf(Vector3f(0.1f, 0.2f, 0.3f), order));
            // Reached only if construction returned without throwing.
            ADD_FAILURE() << "order " << order << ": no exception";
        } catch (const zolvane::Exception& e) {
            // The message includes the offending order number.
            EXPECT_EQ(std::string(e.what()),
                      "Quatf::setEuler; Euler order " + std::to_string(order) + " outside 0 to 5");
        }
    }
}

TEST(QuatRotateTest, MatrixPathAgreesWithTheQuaternionProduct)
{
    const Quatf rotations[] = {
        rotX(0.9f),
        rotY(-2.1f),
        rotZ(kPi / 2.0f),
        unitQuat(0.3f, -0.5f, 0.7f, 0.1f),
        Quatf(Eulerf(Vector3f(0.2f, 1.3f, -0.6f), zolvane::kelmora::EULER_ZXY)),
    };
    const Vector3f vectors[] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), Vector3f(2.0f, -3.0f, 0.5f)};
    for (const Quatf& q : rotations) {
        for (const Vector3f& v : vectors) {
            Vector3f r = q.rotate(v);
            EXPECT_TRUE(vecNear(r, sandwich(q, v)));
            // The vector-side call must give exactly the same result as the quaternion-side one.
            EXPECT_TRUE(vecNear(v.rotate(q), r, 0.0f));
            // A rotation keeps lengths.
            EXPECT_NEAR(r.lengthSquared(), v.lengthSquared(), 1e-4f);
            EXPECT_TRUE(vecNear(q.getConjugate().rotate(r), v)) << "the conjugate turns back";

            // The fourth component, 7, must pass through unchanged.
            Vector4f r4 = q.rotateVector4(Vector4f(v.x, v.y, v.z, 7.0f));
            EXPECT_TRUE(vecNear(r4, Vector4f(r.x, r.y, r.z, 7.0f)));
        }
    }
    // A quarter turn about +z takes x to y.
    EXPECT_TRUE(vecNear(rotZ(kPi / 2.0f).rotate(Vector3f(1.0f, 0.0f, 0.0f)), Vector3f(0.0f, 1.0f, 0.0f)));
}
