// Tolerant comparisons of the math types for the tests in this folder.
#pragma once

#include "km_matrix.h"
#include "km_quat.h"
#include "km_vector2.h"
#include "km_vector3.h"
#include "km_vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace zolvane {
namespace kelmora {

// These printers live in the library's namespace so that argument-dependent lookup finds them when
// gtest or AssertionFailure streams a vector, quaternion or matrix.
inline std::ostream& operator<<(std::ostream& os, const Vector2f& v)
{
    return os << "(" << v.x << ", " << v.y << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Vector3f& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Vector4f& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Quatf& q)
{
    // The printed order is w, x, y, z, which matches how Quatf is constructed.
    return os << "(w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Matrix4f& m)
{
    // The leading newline starts the matrix on its own line in failure messages. Each row r reads
    // m[4*c + r], so the column-major array is shown the way it is written on paper.
    os << "\n";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            os << " " << m.m[4 * c + r];
        os << "\n";
    }
    return os;
}

} // namespace kelmora
} // namespace zolvane

namespace mathtest {

using zolvane::kelmora::Matrix4f;
using zolvane::kelmora::Quatf;
using zolvane::kelmora::Vector2f;
using zolvane::kelmora::Vector3f;
using zolvane::kelmora::Vector4f;

const float kPi = 3.14159265f;
// The default tolerance is an absolute one. It does not scale with the magnitude of the values.
const float kEps = 1e-5f;

inline bool near(float a, float b, float eps)
{
    // eps = 0 demands exact equality. A NaN on either side makes the comparison false, so such a
    // value always fails.
    return std::fabs(a - b) <= eps;
}

inline ::testing::AssertionResult vecNear(const Vector3f& a, const Vector3f& b, float eps = kEps)
{
    if (near(a.x, b.x, eps) && near(a.y, b.y, eps) && near(a.z, b.z, eps))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " differs from " << b;
}

inline ::testing::AssertionResult vecNear(const Vector4f& a, const Vector4f& b, float eps = kEps)
{
    if (near(a.x, b.x, eps) && near(a.y, b.y, eps) && near(a.z, b.z, eps) && near(a.w, b.w, eps))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " differs from " << b;
}

inline ::testing::AssertionResult quatNear(const Quatf& a, const Quatf& b, float eps = kEps)
{
    if (near(a.w, b.w, eps) && near(a.x, b.x, eps) && near(a.y, b.y, eps) && near(a.z, b.z, eps))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " differs from " << b;
}

inline ::testing::AssertionResult matNear(const Matrix4f& a, const Matrix4f& b, float eps = kEps)
{
    for (int i = 0; i < 16; ++i) {
        // The loop stops at the first element outside eps. The reported index is column-major, so
        // index 12 is row 0, column 3.
        if (!near(a.m[i], b.m[i], eps))
            return ::testing::AssertionFailure() << "element " << i << ":" << a << "differs from" << b;
    }
    return ::testing::AssertionSuccess();
}

inline bool allFinite(const Matrix4f& m)
{
    // Returns false on any NaN or infinity among the sixteen entries.
    for (float e : m.m) {
        if (!std::isfinite(e))
            return false;
    }
    return true;
}

inline Matrix4f identity()
{
    Matrix4f m;
    m.setIdentity();
    return m;
}

// Column-major from rows as one writes them down.
inline Matrix4f fromRows(const float (&rows)[4][4])
{
    Matrix4f m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m.m[4 * c + r] = rows[r][c];
    }
    return m;
}

// a is taken by value, so the product works on a copy. Passing the same matrix twice therefore
// does not alias, and the result is a*b in the order multiply uses.
inline Matrix4f product(Matrix4f a, const Matrix4f& b)
{
    a.multiply(b);
    return a;
}

} // namespace mathtest
