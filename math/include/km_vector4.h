// Four-component float vector; also the RGBA colour (components 0 to 1), which is
// handed to OpenGL as four consecutive floats.
#pragma once

#include "km_vector3.h"

namespace zolvane {
namespace kelmora {

class Vector4f {
public:
    float x;
    float y;
    float z;
    float w;

    Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // A direction: w = 0.
    explicit Vector4f(const Vector3f& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}

    Vector4f operator+(const Vector4f& o) const { return Vector4f(x + o.x, y + o.y, z + o.z, w + o.w); }

    Vector4f operator*(float s) const { return Vector4f(x * s, y * s, z * s, w * s); }
};

static_assert(sizeof(Vector4f) == 4 * sizeof(float), "a colour is passed to OpenGL as 4 floats");

} // namespace kelmora
} // namespace zolvane
