// 4x4 float matrix in OpenGL's column-major layout, acting on column vectors
// (M * v): the element in row r and column c is m[4c + r], the translation is
// m[12..14]. The 16 floats go to glLoadMatrixf and to GLSL uniforms unchanged.
#pragma once

#include "km_vector2.h"
#include "km_vector3.h"
#include "km_vector4.h"

#include <type_traits>

namespace zolvane {
namespace kelmora {

class Quatf;

class Matrix4f {
public:
    float m[16];

    // Leaves the elements uninitialised (Matrix4f{} zeroes them).
    Matrix4f() = default;
    // Translation matrix.
    explicit Matrix4f(const Vector3f& translation) { setTranslation(translation); }
    // Rotation matrix of a unit quaternion.
    explicit Matrix4f(const Quatf& rotation);

    void setIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }

    void setTranslation(const Vector3f& t)
    {
        setIdentity();
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }

    void setZero();
    void setRotationX(float angle);
    // Note the signs: m8 = -sin, m2 = +sin, so a positive angle turns the other way
    // round from the X and Z forms. Stored scenes and paths rely on it.
    void setRotationY(float angle);
    void setRotationZ(float angle);
    void setScale(float s);
    void setScale(const Vector3f& s);
    // Scaling that keeps centre fixed.
    void setScaleAbout(const Vector3f& scale, const Vector3f& centre);
    void setShear(const Vector3f& h);
    void setScaleShearAbout(const Vector3f& scale, const Vector3f& centre, const Vector3f& shear);
    void setTranslation4(const Vector4f& t);
    void setRotation(const Quatf& q);
    // T * R * S
    void setTransform(const Vector3f& t, const Quatf& q, const Vector3f& s);
    // S(1/s) * R(conjugate of q) * T(-t)
    void setInverseTransform(const Vector3f& t, const Quatf& q, const Vector3f& s);
    // setTransform, then a quarter turn about X for Y-up data.
    void setTransformYUp(const Vector3f& t, const Quatf& q, const Vector3f& s);
    void setInverseTransformYUp(const Vector3f& t, const Quatf& q, const Vector3f& s);

    // The matrices of glFrustum and glOrtho.
    void setFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    void setOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fovy is the full vertical angle in radians.
    void setPerspective(float fovy, float aspect, float zNear, float zFar);
    void setPerspectiveInfinite(float fovy, float aspect, float zNear);

    // View matrix of a camera at eye looking at target, rolled by roll radians about
    // the view axis. An eye at the target looks down -Z.
    void setLookAt(const Vector3f& eye, const Vector3f& target, float roll);
    // Camera-to-world matrix: the inverse of setLookAt with the same arguments.
    void setLookAtInverse(const Vector3f& eye, const Vector3f& target, float roll);

    // this = this * o; o may be this matrix.
    void multiply(const Matrix4f& o);
    // this = o * this; o may be this matrix.
    void preMultiply(const Matrix4f& o);
    void transpose();

    // M * (v, 1), without the division by w.
    Vector3f transformPoint(const Vector3f& v) const;
    Vector4f transform(const Vector4f& v) const;
    // The upper 3x3 times v (no translation).
    Vector3f transformVector(const Vector3f& v) const;
    // The transposed upper 3x3 times v: the inverse rotation of a pure rotation.
    Vector3f transformVectorTransposed(const Vector3f& v) const;

    // The eye-space point at eye depth v.z (negative in front of the camera) that the
    // perspective matrix p projects to the device coordinates (v.x, v.y).
    static Vector3f unproject(const Matrix4f& p, const Vector3f& v);
    // Direction of the ray through the device point from eye depth a to eye depth b.
    static Vector3f getPickRay(const Matrix4f& p, const Vector2f& point, float a, float b);
};

static_assert(sizeof(Matrix4f) == 16 * sizeof(float), "a matrix is passed to OpenGL as 16 floats");
static_assert(std::is_trivially_copyable<Matrix4f>::value, "matrices are copied by value");

} // namespace kelmora
} // namespace zolvane
