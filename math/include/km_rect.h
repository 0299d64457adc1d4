// Axis-aligned rectangle: GUI areas, clipping, timeline boxes. The min edges belong to
// the rectangle, the max edges do not.
#pragma once

#include "km_vector2.h"

#include <cstddef>
#include <type_traits>

namespace zolvane {
namespace kelmora {

class Rectf {
public:
    // min corner (x1, y1), max corner (x2, y2), stored in this order.
    float x1;
    float y1;
    float x2;
    float y2;

    Rectf() : x1(0.0f), y1(0.0f), x2(0.0f), y2(0.0f) {}
    Rectf(float x1_, float y1_, float x2_, float y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}
    Rectf(const Vector2f& min, const Vector2f& max) : x1(min.x), y1(min.y), x2(max.x), y2(max.y) {}

    float getWidth() const { return x2 - x1; }
    float getHeight() const { return y2 - y1; }
    Vector2f getSize() const { return Vector2f(x2, y2) - Vector2f(x1, y1); }
    Vector2f getCenter() const { return (Vector2f(x1, y1) + Vector2f(x2, y2)) * 0.5f; }

    // Writable views of the corners: 0 the min corner, any other index the max corner.
    Vector2f& getMin() { return corner(0); }
    Vector2f& operator[](int i) { return corner(i == 0 ? 0 : 1); }
    const Vector2f& operator[](int i) const { return corner(i == 0 ? 0 : 1); }

    // A negative d shrinks.
    void grow(float d)
    {
        x1 -= d;
        y1 -= d;
        x2 += d;
        y2 += d;
    }

    bool contains(const Vector2f& p) const { return x1 <= p.x && p.x < x2 && y1 <= p.y && p.y < y2; }

    // Their insides meet: rectangles that only touch along an edge or at a corner do not
    // overlap.
    bool overlaps(const Rectf& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }

    Rectf& operator+=(const Vector2f& v)
    {
        x1 += v.x;
        y1 += v.y;
        x2 += v.x;
        y2 += v.y;
        return *this;
    }

    Rectf& operator-=(const Vector2f& v)
    {
        x1 -= v.x;
        y1 -= v.y;
        x2 -= v.x;
        y2 -= v.y;
        return *this;
    }

    Rectf operator+(const Vector2f& v) const { return Rectf(*this) += v; }
    Rectf operator-(const Vector2f& v) const { return Rectf(*this) -= v; }

    // An empty overlap becomes all zeros; rectangles that only touch keep a zero width
    // or height.
    void intersect(const Rectf& o)
    {
        if (o.x1 > x1)
            x1 = o.x1;
        if (o.y1 > y1)
            y1 = o.y1;
        if (o.x2 < x2)
            x2 = o.x2;
        if (o.y2 < y2)
            y2 = o.y2;
        if (getWidth() < 0.0f || getHeight() < 0.0f)
            x1 = y1 = x2 = y2 = 0.0f;
    }

    void unite(const Rectf& o)
    {
        if (o.x1 < x1)
            x1 = o.x1;
        if (o.y1 < y1)
            y1 = o.y1;
        if (o.x2 > x2)
            x2 = o.x2;
        if (o.y2 > y2)
            y2 = o.y2;
    }

private:
    // The corners are the pairs (x1, y1) and (x2, y2) laid out as two Vector2f.
    Vector2f& corner(int i) { return reinterpret_cast<Vector2f*>(this)[i]; }
    const Vector2f& corner(int i) const { return reinterpret_cast<const Vector2f*>(this)[i]; }
};

static_assert(std::is_standard_layout<Vector2f>::value && sizeof(Vector2f) == 2 * sizeof(float),
              "a corner is two packed floats");
static_assert(std::is_standard_layout<Rectf>::value && offsetof(Rectf, x2) == sizeof(Vector2f),
              "Rectf holds its two corners back to back");

} // namespace kelmora
} // namespace zolvane
