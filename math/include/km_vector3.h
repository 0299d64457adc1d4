// Three-component vector: positions, directions, scales, bounding boxes.
#pragma once

#include "km_angle.h"

#include <cmath>

namespace zolvane {
namespace kelmora {

class Quatf;

template <class T>
class Vector3T {
public:
    T x;
    T y;
    T z;

    Vector3T() : x(0), y(0), z(0) {}
    Vector3T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    explicit Vector3T(T all) : x(all), y(all), z(all) {}

    Vector3T operator+(const Vector3T& o) const { return Vector3T(x + o.x, y + o.y, z + o.z); }
    Vector3T operator-(const Vector3T& o) const { return Vector3T(x - o.x, y - o.y, z - o.z); }
    Vector3T operator-() const { return Vector3T(-x, -y, -z); }
    Vector3T operator*(T s) const { return Vector3T(x * s, y * s, z * s); }
    // Component-wise product.
    Vector3T operator*(const Vector3T& o) const { return Vector3T(x * o.x, y * o.y, z * o.z); }
    friend Vector3T operator*(T s, const Vector3T& v) { return v * s; }

    Vector3T& operator+=(const Vector3T& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }

    Vector3T& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    T dot(const Vector3T& o) const { return x * o.x + y * o.y + z * o.z; }
    T lengthSquared() const { return x * x + y * y + z * z; }

    // this x o
    Vector3T cross(const Vector3T& o) const
    {
        return Vector3T(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }

    // A vector of length 1e-10 or less (or NaN) has no direction and is left as it is:
    // data can place a camera exactly at its target, and a NaN here would spread into
    // every matrix built from it.
    void normalize()
    {
        T length = std::sqrt(lengthSquared());
        if (!(length > T(0.0000000001f)))
            return;
        T inv = T(1) / length;
        x *= inv;
        y *= inv;
        z *= inv;
    }

    Vector3T getNormalized() const
    {
        Vector3T v(*this);
        v.normalize();
        return v;
    }

    // Component-wise, as for Vector2f (bounding boxes).
    void minimize(const Vector3T& o)
    {
        if (o.x < x)
            x = o.x;
        if (o.y < y)
            y = o.y;
        if (o.z < z)
            z = o.z;
    }

    void maximize(const Vector3T& o)
    {
        if (o.x > x)
            x = o.x;
        if (o.y > y)
            y = o.y;
        if (o.z > z)
            z = o.z;
    }

    // Defined in km_quat.h, which a caller holding a Quatf has included.
    Vector3T rotate(const Quatf& q) const;
};

using Vector3f = Vector3T<float>;

// a x b
template <class T>
inline Vector3T<T> cross(const Vector3T<T>& a, const Vector3T<T>& b)
{
    return a.cross(b);
}

} // namespace kelmora
} // namespace zolvane
