// Two-component float vector: GUI positions and sizes, rectangle corners.
#pragma once

namespace zolvane {
namespace kelmora {

class Vector2f {
public:
    float x;
    float y;

    Vector2f() : x(0.0f), y(0.0f) {}
    Vector2f(float x_, float y_) : x(x_), y(y_) {}

    Vector2f operator+(const Vector2f& o) const { return Vector2f(x + o.x, y + o.y); }
    Vector2f operator-(const Vector2f& o) const { return Vector2f(x - o.x, y - o.y); }
    Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }

    Vector2f& operator+=(const Vector2f& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }

    Vector2f& operator-=(const Vector2f& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    // Component-wise; a component is replaced only when the other's is strictly larger.
    void maximize(const Vector2f& o)
    {
        if (o.x > x)
            x = o.x;
        if (o.y > y)
            y = o.y;
    }

    // Component-wise; a component is replaced only when the other's is strictly smaller.
    void minimize(const Vector2f& o)
    {
        if (o.x < x)
            x = o.x;
        if (o.y < y)
            y = o.y;
    }
};

} // namespace kelmora
} // namespace zolvane
