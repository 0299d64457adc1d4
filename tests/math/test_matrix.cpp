/*
 * Checks Matrix4f against hand-built expected matrices: memory layout, axis and quaternion
 * rotations, scale and shear, product order, the transform and inverse-transform setters,
 * projection matrices, unprojection and pick rays, and the look-at camera. The helpers in the
 * anonymous namespace turn each in-place setter into a function that returns a matrix, so
 * expectations can be written as products of small matrices. Comparisons go through matNear, with
 * tolerance 0 where the expected entries come from the same arithmetic as the code under test, and
 * the default kEps where they do not.
 */
#include "km_matrix.h"
#include "km_quat.h"

#include "math_expect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mathtest;

namespace {

// Each of these wrappers default-constructs a matrix and calls one setter on it, so the result
// depends only on that setter and the arguments.
Matrix4f rotationX(float a)
{
    Matrix4f m;
    m.setRotationX(a);
    return m;
}

Matrix4f rotationY(float a)
{
    Matrix4f m;
    m.setRotationY(a);
    return m;
}

Matrix4f rotationZ(float a)
{
    Matrix4f m;
    m.setRotationZ(a);
    return m;
}

Matrix4f scale(const Vector3f& s)
{
    Matrix4f m;
    m.setScale(s);
    return m;
}

Matrix4f lookAt(const Vector3f& eye, const Vector3f& target, float roll)
{
    Matrix4f m;
    m.setLookAt(eye, target, roll);
    return m;
}

Matrix4f lookAtInverse(const Vector3f& eye, const Vector3f& target, float roll)
{
    Matrix4f m;
    m.setLookAtInverse(eye, target, roll);
    return m;
}

// The quaternion is normalized so that any four numbers give a pure rotation.
Quatf unitQuat(float w, float x, float y, float z)
{
    Quatf q(w, x, y, z);
    q.normalize();
    return q;
}

// Clip coordinates divided by w.
Vector3f project(const Matrix4f& p, const Vector3f& eyePoint)
{
    // The point gets w = 1 so that translation applies. Dividing by clip w gives device
    // coordinates: with the 90 degree, near 1, far 100 perspective, z = -1 gives clip z = 101/99 -
    // 200/99 = -1 and w = 1, so -1.
    Vector4f c = p.transform(Vector4f(eyePoint.x, eyePoint.y, eyePoint.z, 1.0f));
    return Vector3f(c.x / c.w, c.y / c.w, c.z / c.w);
}

} // namespace

// Matrix4f{} value-initialises all sixteen floats. Translation sits in m[12] to m[14], and (1, 1,
// 1) moved by (1, 2, 3) gives (2, 3, 4).
TEST(MatrixTest, LayoutIsColumnMajorWithTranslationInTheLastColumn)
{
    Matrix4f zeroed{};
    for (float e : zeroed.m)
        EXPECT_EQ(e, 0.0f);

    Matrix4f t(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(matNear(t, fromRows({{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}}), 0.0f));
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_TRUE(vecNear(t.transformPoint(Vector3f(1.0f, 1.0f, 1.0f)), Vector3f(2.0f, 3.0f, 4.0f), 0.0f));

    Matrix4f m;
    // The fourth component goes into m[15], the bottom-right entry.
    m.setTranslation4(Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(matNear(m, fromRows({{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 4}}), 0.0f));
    m.setZero();
    EXPECT_TRUE(matNear(m, Matrix4f{}, 0.0f));
    m.setIdentity();
    EXPECT_TRUE(matNear(m, fromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), 0.0f));
}

TEST(MatrixTest, AxisRotations)
{
    // Tolerance 0 is used because the expected entries come from the same cos and sin values the
    // setters use.
    const float a = 0.6f, c = std::cos(a), s = std::sin(a);
    EXPECT_TRUE(matNear(rotationX(a), fromRows({{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}}), 0.0f));
    EXPECT_TRUE(matNear(rotationZ(a), fromRows({{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), 0.0f));
    // Y keeps its flipped signs: m8 = -sin, m2 = +sin.
    EXPECT_TRUE(matNear(rotationY(a), fromRows({{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}), 0.0f));

    const Vector3f ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(vecNear(rotationZ(kPi / 2.0f).transformPoint(ex), ey));
    EXPECT_TRUE(vecNear(rotationX(kPi / 2.0f).transformPoint(ey), ez));
    // With the Y signs above, x = (1, 0, 0) maps to row 2 times x, which is s = 1, so the result
    // is +z.
    EXPECT_TRUE(vecNear(rotationY(kPi / 2.0f).transformPoint(ex), ez));
}

TEST(MatrixTest, QuaternionRotationMatchesTheAxisForms)
{
    // The default tolerance is needed here because the quaternion path works with half angles and
    // so does not match to the bit. The test covers a negative angle and a half turn.
    for (float a : {0.3f, -1.7f, kPi}) {
        Quatf qx, qy, qz;
        qx.setRotationX(a);
        qy.setRotationY(a);
        qz.setRotationZ(a);
        EXPECT_TRUE(matNear(Matrix4f(qx), rotationX(a)));
        EXPECT_TRUE(matNear(Matrix4f(qz), rotationZ(a)));
        // The matrix Y rotation turns the other way round from the quaternion's.
        EXPECT_TRUE(matNear(Matrix4f(qy), rotationY(-a)));
    }
    Matrix4f r(unitQuat(0.5f, 0.5f, 0.5f, 0.5f)); // a third of a turn about (1, 1, 1)
    // Reading the rows, x' = z, y' = x and z' = y, so the axes cycle x to y, y to z and z to x.
    EXPECT_TRUE(matNear(r, fromRows({{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}})));
}

TEST(MatrixTest, ScaleAndShear)
{
    Matrix4f m;
    // A single float scales all three axes, and the bottom-right entry stays 1.
    m.setScale(3.0f);
    EXPECT_TRUE(matNear(m, fromRows({{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}}), 0.0f));
    EXPECT_TRUE(matNear(scale(Vector3f(2.0f, 3.0f, 4.0f)),
                        fromRows({{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}), 0.0f));

    // Each upper entry is a product of two shear components: 2*3 = 6, 2*5 = 10, 3*5 = 15.
    m.setShear(Vector3f(2.0f, 3.0f, 5.0f));
    EXPECT_TRUE(matNear(m, fromRows({{1, 6, 10, 0}, {0, 1, 15, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), 0.0f));

    const Vector3f v(2.0f, 0.5f, -3.0f), p(1.0f, -2.0f, 4.0f), h(0.5f, 2.0f, -1.0f);
    m.setScaleAbout(v, p);
    EXPECT_TRUE(vecNear(m.transformPoint(p), p));
    // Read from right to left: move p to the origin, scale by v, then move back. That is why p is
    // a fixed point.
    EXPECT_TRUE(matNear(m, product(product(Matrix4f(p), scale(v)), Matrix4f(-p))));

    // Scale, then shear, about a fixed centre.
    m.setScaleShearAbout(v, p, h);
    Matrix4f shear;
    shear.setShear(h);
    EXPECT_TRUE(vecNear(m.transformPoint(p), p));
    // Scale is the factor nearest the point, so it applies before the shear.
    EXPECT_TRUE(matNear(m, product(product(product(Matrix4f(p), shear), scale(v)), Matrix4f(-p))));
}

TEST(MatrixTest, ProductsAndTheirOrder)
{
    // For example, row 0 of a times column 0 of b is 1*2 + 2*0 + 3*1 + 4*0 = 5, and times column 3
    // is 0 + 6 + 3 + 0 = 9.
    const Matrix4f a = fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    const Matrix4f b = fromRows({{2, 0, 1, 0}, {0, 1, 0, 3}, {1, 0, 0, 1}, {0, 2, 1, 0}});
    const Matrix4f ab = fromRows({{5, 10, 5, 9}, {17, 22, 13, 25}, {29, 34, 21, 41}, {41, 46, 29, 57}});
    EXPECT_TRUE(matNear(product(a, b), ab, 0.0f));

    Matrix4f pre = b;
    // preMultiply puts its argument on the left, so b.preMultiply(a) equals a.multiply(b).
    pre.preMultiply(a);
    EXPECT_TRUE(matNear(pre, ab, 0.0f));

    Matrix4f self = a;
    // The argument is the same object as the target. The expected value uses a copy, so the check
    // shows that the in-place product still yields a*a.
    self.multiply(self);
    EXPECT_TRUE(matNear(self, product(a, Matrix4f(a)), 0.0f));
    Matrix4f selfPre = a;
    selfPre.preMultiply(selfPre);
    EXPECT_TRUE(matNear(selfPre, self, 0.0f));

    // Post-multiplying applies the argument first: translate after scaling.
    Matrix4f ts = product(Matrix4f(Vector3f(10.0f, 0.0f, 0.0f)), scale(Vector3f(2.0f)));
    // (1, 1, 1) is scaled to (2, 2, 2) first and then moved by 10 in x.
    EXPECT_TRUE(vecNear(ts.transformPoint(Vector3f(1.0f, 1.0f, 1.0f)), Vector3f(12.0f, 2.0f, 2.0f), 0.0f));
}

TEST(MatrixTest, TransposeAndTransforms)
{
    Matrix4f a = fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    Matrix4f t = a;
    t.transpose();
    EXPECT_TRUE(matNear(t, fromRows({{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}), 0.0f));

    const Vector3f v(1.0f, -1.0f, 2.0f);
    // Row 0 is 1 - 2 + 6 + 4 = 9. The bottom row is ignored, so no w division happens.
    EXPECT_TRUE(vecNear(a.transformPoint(v), Vector3f(9.0f, 21.0f, 33.0f), 0.0f)) << "no division by w";
    EXPECT_TRUE(vecNear(a.transformVector(v), Vector3f(5.0f, 13.0f, 21.0f), 0.0f)) << "no translation";
    // Uses columns instead of rows. Column 0 gives 1 - 5 + 18 = 14.
    EXPECT_TRUE(vecNear(a.transformVectorTransposed(v), Vector3f(14.0f, 16.0f, 18.0f), 0.0f));
    // w = 0.5 halves the translation column. Row 0 is 1 - 2 + 6 + 2 = 7, and the bottom row gives
    // 13 - 14 + 30 + 8 = 37.
    EXPECT_TRUE(vecNear(a.transform(Vector4f(1.0f, -1.0f, 2.0f, 0.5f)), Vector4f(7.0f, 17.0f, 27.0f, 37.0f), 0.0f));

    // For a pure rotation the transposed form turns back.
    Matrix4f r(unitQuat(0.8f, 0.1f, -0.4f, 0.3f));
    // A rotation's transpose is its inverse, so applying both returns v.
    EXPECT_TRUE(vecNear(r.transformVectorTransposed(r.transformVector(v)), v));
}

TEST(MatrixTest, TransformAndItsInverseCancel)
{
    const Vector3f t(3.0f, -1.0f, 7.5f), s(2.0f, 0.5f, 4.0f);
    const Quatf q = unitQuat(0.9f, -0.2f, 0.3f, 0.25f);

    Matrix4f m;
    m.setTransform(t, q, s);
    // The product is translation times rotation times scale, so scale is applied first and
    // translation last.
    EXPECT_TRUE(matNear(m, product(product(Matrix4f(t), Matrix4f(q)), scale(s))));

    Matrix4f inverse;
    inverse.setInverseTransform(t, q, s);
    // The inverse is checked on both sides, since a one-sided check would not rule out a left-only
    // or right-only inverse.
    EXPECT_TRUE(matNear(product(m, inverse), identity()));
    EXPECT_TRUE(matNear(product(inverse, m), identity()));

    Matrix4f yUp;
    yUp.setTransformYUp(t, q, s);
    // Equal to an extra -90 degree turn about x applied before m. The default tolerance covers kPi
    // being rounded.
    EXPECT_TRUE(matNear(yUp, product(m, rotationX(-kPi / 2.0f))));
    Matrix4f yUpInverse;
    yUpInverse.setInverseTransformYUp(t, q, s);
    EXPECT_TRUE(matNear(product(yUp, yUpInverse), identity()));
    EXPECT_TRUE(matNear(product(yUpInverse, yUp), identity()));
}

TEST(MatrixTest, FrustumAndOrthoMatchTheGlForms)
{
    Matrix4f m;
    // With l=-1, r=3, b=-2, t=2, n=1, f=11: 2n/(r-l) = 0.5, (r+l)/(r-l) = 0.5, 2n/(t-b) = 0.5,
    // -(f+n)/(f-n) = -1.2 and -2fn/(f-n) = -2.2.
    m.setFrustum(-1.0f, 3.0f, -2.0f, 2.0f, 1.0f, 11.0f);
    EXPECT_TRUE(matNear(m, fromRows({{0.5f, 0, 0.5f, 0}, {0, 0.5f, 0, 0}, {0, 0, -1.2f, -2.2f}, {0, 0, -1, 0}})));

    // A 90 degree field of view makes the focal scale 1. The near plane maps to depth -1 and the
    // far plane to +1.
    m.setPerspective(kPi / 2.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_TRUE(
        matNear(m, fromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -101.0f / 99.0f, -200.0f / 99.0f}, {0, 0, -1, 0}})));
    EXPECT_NEAR(project(m, Vector3f(0.0f, 0.0f, -1.0f)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(project(m, Vector3f(0.0f, 0.0f, -100.0f)).z, 1.0f, 1e-5f);

    // A 60 degree field of view with aspect 2: the top edge of the near plane at tan(30°).
    m.setPerspective(kPi / 3.0f, 2.0f, 0.5f, 50.0f);
    // right = aspect * top = 2 * top, so the near-plane corner lands on device (1, 1, -1).
    const float top = std::tan(kPi / 6.0f) * 0.5f;
    EXPECT_TRUE(vecNear(project(m, Vector3f(2.0f * top, top, -0.5f)), Vector3f(1.0f, 1.0f, -1.0f)));

    // This is the limit as far goes to infinity: z row (-1, -2n), and x scale 1/aspect = 0.5.
    m.setPerspectiveInfinite(kPi / 2.0f, 2.0f, 1.0f);
    EXPECT_TRUE(matNear(m, fromRows({{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -2}, {0, 0, -1, 0}})));
    EXPECT_NEAR(project(m, Vector3f(0.0f, 0.0f, -1.0f)).z, -1.0f, 1e-6f);
    // At z = -1e6, clip z is 1e6 - 2 and w is 1e6, which is within 2e-6 of 1.
    EXPECT_NEAR(project(m, Vector3f(0.0f, 0.0f, -1e6f)).z, 1.0f, 1e-5f);

    // Near 1 and far 3 along -z map to depth -1 and +1.
    m.setOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 3.0f);
    EXPECT_NEAR(m.transformPoint(Vector3f(0.0f, 0.0f, -1.0f)).z, -1.0f, 1e-6f);
    EXPECT_NEAR(m.transformPoint(Vector3f(0.0f, 0.0f, -3.0f)).z, 1.0f, 1e-6f);
    // Passing bottom = 480 and top = 0 flips y, so the top-left pixel (0, 0) maps to (-1, 1) and
    // (640, 480) maps to (1, -1).
    m.setOrtho(0.0f, 640.0f, 480.0f, 0.0f, -1.0f, 1.0f);
    EXPECT_TRUE(vecNear(m.transformPoint(Vector3f(0.0f, 0.0f, 0.0f)), Vector3f(-1.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(vecNear(m.transformPoint(Vector3f(640.0f, 480.0f, 0.0f)), Vector3f(1.0f, -1.0f, 0.0f)));
}

TEST(MatrixTest, UnprojectInvertsAnOffCentrePerspective)
{
    Matrix4f p;
    // (r+l)/(r-l) = 1/2 and (t+b)/(t-b) = 0.5/1, so both off-centre terms are 0.5.
    p.setFrustum(-0.5f, 1.5f, -0.25f, 0.75f, 1.0f, 100.0f); // m8 and m9 are not zero
    const Vector3f eyePoints[] = {Vector3f(0.3f, -0.2f, -2.0f), Vector3f(-4.0f, 6.0f, -37.0f)};
    for (const Vector3f& e : eyePoints) {
        Vector3f ndc = project(p, e);
        // unproject takes device x and y with an eye-space z rather than a device z, and returns
        // the eye point. The far point needs the looser 1e-4.
        EXPECT_TRUE(vecNear(Matrix4f::unproject(p, Vector3f(ndc.x, ndc.y, e.z)), e, 1e-4f));
    }

    // The pick ray runs from depth a to depth b through the device point.
    const Vector2f point(0.25f, -0.5f);
    // The ray is the far point minus the near point, found at eye depths -1 and -10. That gives
    // ray.z = -10 - (-1) = -9. Tolerance 0 shows that the same computation is used.
    Vector3f ray = Matrix4f::getPickRay(p, point, 1.0f, 10.0f);
    Vector3f nearPoint = Matrix4f::unproject(p, Vector3f(point.x, point.y, -1.0f));
    Vector3f farPoint = Matrix4f::unproject(p, Vector3f(point.x, point.y, -10.0f));
    EXPECT_TRUE(vecNear(ray, farPoint - nearPoint, 0.0f));
    EXPECT_NEAR(ray.z, -9.0f, 1e-6f);
    // Both end points project to the same device point, so the midpoint between them must too.
    Vector3f onRay = project(p, nearPoint + ray * 0.5f);
    EXPECT_NEAR(onRay.x, point.x, 1e-5f);
    EXPECT_NEAR(onRay.y, point.y, 1e-5f);
}

TEST(LookAtTest, MapsEyeToOriginAndTargetOntoMinusZ)
{
    struct Case {
        Vector3f eye, target;
        float roll;
    };
    // The last two cases look parallel to world up, which is where an up-hint cross product would
    // vanish.
    const Case cases[] = {
        {Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.0f},
        {Vector3f(10.0f, 4.0f, -3.0f), Vector3f(-2.0f, 1.0f, 6.0f), 0.0f},
        {Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, -6.0f, 8.0f), 0.7f},
        {Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.0f},   // straight down
        {Vector3f(2.0f, -3.0f, 1.0f), Vector3f(2.0f, 9.0f, 1.0f), -0.4f}, // straight up
    };
    for (const Case& c : cases) {
        Matrix4f view = lookAt(c.eye, c.target, c.roll);
        ASSERT_TRUE(allFinite(view));
        // The target must land this far down -z, since the view keeps distances.
        const float distance = std::sqrt((c.target - c.eye).lengthSquared());
        EXPECT_TRUE(vecNear(view.transformPoint(c.eye), Vector3f(0.0f, 0.0f, 0.0f), 1e-4f));
        EXPECT_TRUE(vecNear(view.transformPoint(c.target), Vector3f(0.0f, 0.0f, -distance), 1e-4f));
        // A rigid motion: the rotation part is orthonormal.
        Matrix4f rt = view;
        // Zeroing the translation leaves only the rotation block, so R * R^T must be the identity.
        rt.m[12] = rt.m[13] = rt.m[14] = 0.0f;
        Matrix4f rtT = rt;
        rtT.transpose();
        EXPECT_TRUE(matNear(product(rt, rtT), identity()));
        // The inverse form is the camera-to-world matrix.
        EXPECT_TRUE(matNear(product(lookAtInverse(c.eye, c.target, c.roll), view), identity(), 1e-4f));
    }
}

TEST(LookAtTest, UpHintRollAndTheDefaultCamera)
{
    // A camera on +z looking at the origin is a plain translation.
    EXPECT_TRUE(matNear(lookAt(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.0f),
                        Matrix4f(Vector3f(0.0f, 0.0f, -5.0f))));

    // Without roll, world up stays up on screen.
    Matrix4f view = lookAt(Vector3f(3.0f, 1.0f, 4.0f), Vector3f(-1.0f, 0.0f, 0.0f), 0.0f);
    // Transforming world up as a vector: x = 0 keeps it vertical on screen, and y > 0 keeps it
    // from being upside down.
    Vector3f up = view.transformVector(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);
    EXPECT_GT(up.y, 0.0f);

    // Looking straight down the up hint is (1, 0, 0): world x is screen up, world z screen right.
    Matrix4f down = lookAt(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
    // Eye (0, 5, 0) maps to the origin, and the target (0, 0, 0) maps to z = 0 - 5 = -5.
    EXPECT_TRUE(matNear(down, fromRows({{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, -5}, {0, 0, 0, 1}})));

    // Roll turns the picture about the view axis.
    const Vector3f eye(1.0f, 2.0f, 3.0f), target(-2.0f, 0.5f, -1.0f);
    // Roll acts as a z rotation by -roll applied after the view. The camera-to-world form gets
    // +roll on its right instead.
    EXPECT_TRUE(matNear(lookAt(eye, target, 0.8f), product(rotationZ(-0.8f), lookAt(eye, target, 0.0f))));
    EXPECT_TRUE(matNear(lookAtInverse(eye, target, 0.8f), product(lookAtInverse(eye, target, 0.0f), rotationZ(0.8f))));
}

TEST(LookAtTest, EyeAtTargetLooksDownMinusZ)
{
    // When the eye is on the target, there is no direction to look in. The expected result is a
    // plain move by -eye, and it must contain no NaN.
    const Vector3f eye(4.0f, -2.0f, 9.0f);
    Matrix4f view = lookAt(eye, eye, 0.0f);
    ASSERT_TRUE(allFinite(view));
    EXPECT_TRUE(matNear(view, Matrix4f(-eye)));

    Matrix4f rolled = lookAt(eye, eye, 0.5f);
    ASSERT_TRUE(allFinite(rolled));
    // Roll is still applied in this case.
    EXPECT_TRUE(matNear(rolled, product(rotationZ(-0.5f), Matrix4f(-eye))));

    Matrix4f inverse = lookAtInverse(eye, eye, 0.5f);
    ASSERT_TRUE(allFinite(inverse));
    EXPECT_TRUE(matNear(product(inverse, rolled), identity()));
}
