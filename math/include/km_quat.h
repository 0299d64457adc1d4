// Rotation quaternion (w first) and Euler angles with their multiplication order.
#pragma once

#include "km_matrix.h"
#include "km_vector3.h"
#include "km_vector4.h"

#include <cmath>
#include <cstdint>

#include "zlv_system.h"

namespace zolvane {
namespace kelmora {

// Values of EulerOrder; each names the quaternion product Q1 * Q2 * Q3.
enum { EULER_XYZ = 0, EULER_XZY = 1, EULER_YXZ = 2, EULER_ZXY = 3, EULER_YZX = 4, EULER_ZYX = 5 };

class EulerOrder {
public:
    int32_t order;

    EulerOrder(int32_t value) : order(value) {}

    bool operator==(const EulerOrder& o) const { return order == o.order; }

    // The same three axes in reverse sequence (XYZ <-> ZYX and so on).
    EulerOrder getReversed() const { return EulerOrder(5 - order); }
};

// Three angles in radians and the order their rotations are combined in.
class Eulerf {
public:
    float x;
    float y;
    float z;
    EulerOrder order;

    Eulerf(const Vector3f& angles, EulerOrder order_) : x(angles.x), y(angles.y), z(angles.z), order(order_) {}
};

class Quatf {
public:
    float w;
    float x;
    float y;
    float z;

    Quatf() : w(1.0f), x(0.0f), y(0.0f), z(0.0f) {}
    Quatf(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
    explicit Quatf(const Eulerf& e) { setEuler(e); }
    // The rotation turning the unit vector from into the unit vector to.
    Quatf(const Vector3f& from, const Vector3f& to) { setRotation(from, to); }
    Quatf(float angle, const Vector3f& axis) { setAngleAxis(angle, axis); }

    void setRotationX(float angle)
    {
        float half = angle / 2.0f;
        set(std::cos(half), std::sin(half), 0.0f, 0.0f);
    }

    void setRotationY(float angle)
    {
        float half = angle / 2.0f;
        set(std::cos(half), 0.0f, std::sin(half), 0.0f);
    }

    void setRotationZ(float angle)
    {
        float half = angle / 2.0f;
        set(std::cos(half), 0.0f, 0.0f, std::sin(half));
    }

    // The axis is used as given (not normalized).
    void setAngleAxis(float angle, const Vector3f& axis)
    {
        float half = angle / 2.0f;
        float s = std::sin(half);
        set(std::cos(half), axis.x * s, axis.y * s, axis.z * s);
    }

    // Parallel and anti-parallel vectors both give the identity.
    void setRotation(const Vector3f& from, const Vector3f& to)
    {
        Vector3f c = from.cross(to);
        if (c.lengthSquared() < 0.000001f) {
            set(1.0f, 0.0f, 0.0f, 0.0f);
            return;
        }
        setAngleAxis(std::acos(from.dot(to)), c.getNormalized());
    }

    void setEuler(const Eulerf& e)
    {
        Quatf qx, qy, qz;
        qx.setRotationX(e.x);
        qy.setRotationY(e.y);
        qz.setRotationZ(e.z);
        switch (e.order.order) {
        case EULER_XYZ:
            *this = qx * qy * qz;
            break;
        case EULER_XZY:
            *this = qx * qz * qy;
            break;
        case EULER_YXZ:
            *this = qy * qx * qz;
            break;
        case EULER_ZXY:
            *this = qz * qx * qy;
            break;
        case EULER_YZX:
            *this = qy * qz * qx;
            break;
        case EULER_ZYX:
            *this = qz * qy * qx;
            break;
        default:
            throw Exception("Quatf::setEuler; Euler order %d outside 0 to 5", static_cast<int>(e.order.order));
        }
    }

    // Hamilton product this * o.
    Quatf operator*(const Quatf& o) const
    {
        return Quatf(w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                     w * o.y + y * o.w + z * o.x - x * o.z, w * o.z + z * o.w + x * o.y - y * o.x);
    }

    Quatf& operator*=(const Quatf& o)
    {
        *this = *this * o;
        return *this;
    }

    float length() const { return std::sqrt(w * w + x * x + y * y + z * z); }

    void normalize()
    {
        float inv = 1.0f / length();
        w *= inv;
        x *= inv;
        y *= inv;
        z *= inv;
    }

    Quatf getConjugate() const { return Quatf(w, -x, -y, -z); }

    // The quaternion is taken to be of unit length.
    Vector3f rotate(const Vector3f& v) const { return Matrix4f(*this).transformPoint(v); }
    Vector4f rotateVector4(const Vector4f& v) const { return Matrix4f(*this).transform(v); }

private:
    void set(float w_, float x_, float y_, float z_)
    {
        w = w_;
        x = x_;
        y = y_;
        z = z_;
    }
};

template <class T>
inline Vector3T<T> Vector3T<T>::rotate(const Quatf& q) const
{
    return q.rotate(*this);
}

} // namespace kelmora
} // namespace zolvane
