/*
 * Builds and combines column-major 4x4 float matrices: element m[4*c + r] is row r of column c, so
 * m[12..14] hold the translation and transformPoint reads columns. Each set function overwrites
 * the whole matrix, mostly by starting from setIdentity or setZero and then writing only the
 * entries that differ. multiply and preMultiply go through one shared product routine and are how
 * the compound builders (inverse, Y-up and roll variants) chain simpler matrices. The look-at
 * builders share one camera-frame routine, so the view matrix and its inverse stay consistent.
 */
#include "km_matrix.h"

#include "km_quat.h"

#include <cmath>

namespace zolvane {
namespace kelmora {

namespace {

// Quarter turn as the float the Y-up conversions have always used.
const float kHalfPi = 1.5707964f;

// Orthonormal camera frame shared by both look-at forms: side, up and the view direction d.
void lookAtFrame(const Vector3f& eye, const Vector3f& target, Vector3f& side, Vector3f& up, Vector3f& d)
{
    d = target - eye;
    if (std::sqrt(d.lengthSquared()) > 0.0000000001f)
        d.normalize();
    else
        d = Vector3f(0.0f, 0.0f, -1.0f); // eye at the target: keep the default view direction
    Vector3f hint(0.0f, 1.0f, 0.0f);
    // When d has no x or z part it is parallel to the (0,1,0) hint and their cross product would
    // be zero, so the hint is swapped; for d = (0,1,0) the hint is (-1,0,0), side becomes (0,0,1)
    // and up (-1,0,0).
    if (d.x == 0.0f && d.z == 0.0f)
        hint = Vector3f(-d.y, 0.0f, 0.0f); // straight up or down
    side = d.cross(hint);
    side.normalize();
    up = side.cross(d);
}

} // namespace

Matrix4f::Matrix4f(const Quatf& rotation)
{
    setRotation(rotation);
}

void Matrix4f::setZero()
{
    for (float& e : m)
        e = 0.0f;
}

void Matrix4f::setRotationX(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    setIdentity();
    // Column 1 becomes (0,c,s) and column 2 (0,-s,c), so a positive angle turns +y toward +z.
    m[5] = c;
    m[9] = -s;
    m[6] = s;
    m[10] = c;
}

void Matrix4f::setRotationY(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    setIdentity();
    m[0] = c;
    m[8] = -s;
    m[2] = s;
    m[10] = c;
}

void Matrix4f::setRotationZ(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    setIdentity();
    m[0] = c;
    m[4] = -s;
    m[1] = s;
    m[5] = c;
}

void Matrix4f::setScale(float s)
{
    setIdentity();
    m[0] = m[5] = m[10] = s;
}

void Matrix4f::setScale(const Vector3f& s)
{
    setIdentity();
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
}

void Matrix4f::setScaleAbout(const Vector3f& scale, const Vector3f& centre)
{
    setScale(scale);
    // Translation centre*(1-scale) keeps the centre fixed: scale 2 about x = 3 gives x' = 2x - 3,
    // which maps 3 to 3.
    m[12] = centre.x * (1.0f - scale.x);
    m[13] = centre.y * (1.0f - scale.y);
    m[14] = centre.z * (1.0f - scale.z);
}

void Matrix4f::setShear(const Vector3f& h)
{
    setIdentity();
    // Upper-triangular shear: x gains hx*hy*y + hx*hz*z and y gains hy*hz*z, while z is unchanged.
    m[4] = h.x * h.y;
    m[8] = h.x * h.z;
    m[9] = h.y * h.z;
}

void Matrix4f::setScaleShearAbout(const Vector3f& v, const Vector3f& p, const Vector3f& h)
{
    // Writes all 16 entries itself: the scale v, then the shear of setShear, with a translation
    // chosen so that p maps to itself.
    m[0] = v.x;
    m[4] = v.y * h.x * h.y;
    m[8] = v.z * h.x * h.z;
    m[5] = v.y;
    m[9] = v.z * h.y * h.z;
    m[10] = v.z;
    m[1] = m[2] = m[3] = m[6] = m[7] = m[11] = 0.0f;
    m[12] = (1.0f - v.x) * p.x - p.y * v.y * h.x * h.y - p.z * v.z * h.x * h.z;
    m[13] = (1.0f - v.y) * p.y - p.z * v.z * h.y * h.z;
    m[14] = p.z * (1.0f - v.z);
    m[15] = 1.0f;
}

void Matrix4f::setTranslation4(const Vector4f& t)
{
    setIdentity();
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    m[15] = t.w;
}

void Matrix4f::setRotation(const Quatf& q)
{
    // The standard unit-quaternion rotation formula; a quaternion whose length is not 1 also
    // scales.
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[4] = 2.0f * (x * y - z * w);
    m[8] = 2.0f * (x * z + y * w);
    m[1] = 2.0f * (x * y + z * w);
    m[5] = 1.0f - 2.0f * (z * z + x * x);
    m[9] = 2.0f * (y * z - x * w);
    m[2] = 2.0f * (x * z - y * w);
    m[6] = 2.0f * (y * z + x * w);
    m[10] = 1.0f - 2.0f * (y * y + x * x);
    m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void Matrix4f::setTransform(const Vector3f& t, const Quatf& q, const Vector3f& s)
{
    setRotation(q);
    // Scaling column i by s component i gives T*R*S: a point is scaled, then rotated, then
    // translated.
    m[0] *= s.x;
    m[1] *= s.x;
    m[2] *= s.x;
    m[4] *= s.y;
    m[5] *= s.y;
    m[6] *= s.y;
    m[8] *= s.z;
    m[9] *= s.z;
    m[10] *= s.z;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void Matrix4f::setInverseTransform(const Vector3f& t, const Quatf& q, const Vector3f& s)
{
    // multiply appends each factor on the right, so a point meets them last to first: the matrix
    // of -t, then the conjugate rotation, then the reciprocal scale, the reverse of setTransform.
    setScale(Vector3f(1.0f / s.x, 1.0f / s.y, 1.0f / s.z));
    multiply(Matrix4f(q.getConjugate()));
    multiply(Matrix4f(-t));
}

void Matrix4f::setTransformYUp(const Vector3f& t, const Quatf& q, const Vector3f& s)
{
    setTransform(t, q, s);
    Matrix4f r;
    // Applied before the transform: with c = 0 and s = -1, (0,0,1) becomes (0,1,0).
    r.setRotationX(-kHalfPi);
    multiply(r);
}

void Matrix4f::setInverseTransformYUp(const Vector3f& t, const Quatf& q, const Vector3f& s)
{
    // Undoes setTransformYUp: the inverse transform first, then the opposite quarter turn.
    setRotationX(kHalfPi);
    Matrix4f inverse;
    inverse.setInverseTransform(t, q, s);
    multiply(inverse);
}

void Matrix4f::setFrustum(float l, float r, float b, float t, float n, float f)
{
    setZero();
    m[0] = 2.0f * n / (r - l);
    m[5] = 2.0f * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    // The glFrustum layout; m[11] = -1 makes clip w equal -z in eye space.
    m[11] = -1.0f;
    m[14] = -2.0f * f * n / (f - n);
}

void Matrix4f::setOrtho(float l, float r, float b, float t, float n, float f)
{
    setIdentity();
    m[0] = 2.0f / (r - l);
    m[5] = 2.0f / (t - b);
    m[10] = -2.0f / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
}

void Matrix4f::setPerspective(float fovy, float aspect, float n, float f)
{
    // fovy is the full vertical angle in radians: fovy = pi/2, n = 1 and aspect 2 give top 1 and
    // right 2.
    float top = std::tan(fovy / 2.0f) * n;
    float right = aspect * top;
    setFrustum(-right, right, -top, top, n, f);
}

void Matrix4f::setPerspectiveInfinite(float fovy, float aspect, float n)
{
    float top = std::tan(fovy / 2.0f) * n;
    float right = aspect * top;
    setZero();
    // setFrustum's entries in the limit of an infinite far plane: -(f+n)/(f-n) tends to -1 and
    // -2fn/(f-n) to -2n.
    m[0] = 2.0f * n / (2.0f * right);
    m[5] = 2.0f * n / (2.0f * top);
    m[10] = -1.0f;
    m[11] = -1.0f;
    m[14] = -2.0f * n;
}

void Matrix4f::setLookAt(const Vector3f& eye, const Vector3f& target, float roll)
{
    Vector3f side, up, d;
    lookAtFrame(eye, target, side, up, d);
    // The rows are side, up and -d, so the translation is minus that rotation applied to the eye;
    // m[14] is +d.eye because its row is -d.
    m[0] = side.x;
    m[4] = side.y;
    m[8] = side.z;
    m[1] = up.x;
    m[5] = up.y;
    m[9] = up.z;
    m[2] = -d.x;
    m[6] = -d.y;
    m[10] = -d.z;
    m[12] = -side.dot(eye);
    m[13] = -up.dot(eye);
    m[14] = d.dot(eye);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    Matrix4f r;
    r.setRotationZ(-roll);
    // Pre-multiplying rolls about the view axis after the view transform.
    preMultiply(r);
}

void Matrix4f::setLookAtInverse(const Vector3f& eye, const Vector3f& target, float roll)
{
    Vector3f side, up, d;
    lookAtFrame(eye, target, side, up, d);
    // Columns instead of rows and the eye as translation: the camera-to-world matrix, whose roll
    // Rz(roll) on the right undoes setLookAt's Rz(-roll) on the left.
    m[0] = side.x;
    m[1] = side.y;
    m[2] = side.z;
    m[4] = up.x;
    m[5] = up.y;
    m[6] = up.z;
    m[8] = -d.x;
    m[9] = -d.y;
    m[10] = -d.z;
    m[12] = eye.x;
    m[13] = eye.y;
    m[14] = eye.z;
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    Matrix4f r;
    r.setRotationZ(roll);
    multiply(r);
}

namespace {

void product(const float* a, const float* b, float* out)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // out = a*b; out must not alias a or b, which is why multiply and preMultiply compute
            // into a temporary and copy back.
            out[4 * c + r] = a[r] * b[4 * c] + a[r + 4] * b[4 * c + 1] + a[r + 8] * b[4 * c + 2] +
                             a[r + 12] * b[4 * c + 3];
        }
    }
}

} // namespace

void Matrix4f::multiply(const Matrix4f& o)
{
    float result[16];
    product(m, o.m, result);
    for (int i = 0; i < 16; ++i)
        m[i] = result[i];
}

void Matrix4f::preMultiply(const Matrix4f& o)
{
    float result[16];
    product(o.m, m, result);
    for (int i = 0; i < 16; ++i)
        m[i] = result[i];
}

void Matrix4f::transpose()
{
    static const int kPairs[6][2] = {{1, 4}, {2, 8}, {3, 12}, {6, 9}, {7, 13}, {11, 14}};
    // Swaps the six pairs above the diagonal with their mirrors; the diagonal stays.
    for (const auto& p : kPairs) {
        float t = m[p[0]];
        m[p[0]] = m[p[1]];
        m[p[1]] = t;
    }
}

Vector3f Matrix4f::transformPoint(const Vector3f& v) const
{
    // Treats w as 1 and ignores the bottom row, so no perspective divide.
    return Vector3f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                    m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

Vector4f Matrix4f::transform(const Vector4f& v) const
{
    return Vector4f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                    m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                    m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                    m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

Vector3f Matrix4f::transformVector(const Vector3f& v) const
{
    return Vector3f(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                    m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

Vector3f Matrix4f::transformVectorTransposed(const Vector3f& v) const
{
    // Multiplies by the transpose of the upper 3x3, which for a pure rotation is the inverse
    // rotation.
    return Vector3f(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                    m[8] * v.x + m[9] * v.y + m[10] * v.z);
}

Vector3f Matrix4f::unproject(const Matrix4f& p, const Vector3f& v)
{
    // v.x and v.y are normalized device coordinates and v.z an eye-space z; solving ndc = (m0*x +
    // m8*z)/(-z) for x gives the eye point. With m0 = 1, m8 = 0, v = (0.5, 0, -2) it returns x =
    // 1.
    return Vector3f((-v.x * v.z - v.z * p.m[8]) / p.m[0], (-v.y * v.z - v.z * p.m[9]) / p.m[5], v.z);
}

Vector3f Matrix4f::getPickRay(const Matrix4f& p, const Vector2f& point, float a, float b)
{
    // Eye-space vector from the point at distance a to the one at distance b along the pixel's
    // ray; not normalized.
    return unproject(p, Vector3f(point.x, point.y, -b)) - unproject(p, Vector3f(point.x, point.y, -a));
}

} // namespace kelmora
} // namespace zolvane
