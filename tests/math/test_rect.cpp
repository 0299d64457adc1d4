/*
 * Tests for Rectf, a float rectangle held as the corners (x1, y1) and (x2, y2). They cover its
 * measures, its writable corner views, half-open point containment, growing and moving, and
 * clipping, overlap and union against a second rectangle. rectIs compares all four coordinates
 * exactly, so the inputs are small whole numbers whose results are exact in float, and a failure
 * prints the actual and expected corners side by side.
 */
#include "km_rect.h"

#include <gtest/gtest.h>

#include <ostream>

using zolvane::kelmora::Rectf;
using zolvane::kelmora::Vector2f;

namespace {

::testing::AssertionResult rectIs(const Rectf& r, float x1, float y1, float x2, float y2)
{
    // Exact equality is intended; any rounding in Rectf would show up as a failure rather than be
    // hidden by a tolerance.
    if (r.x1 == x1 && r.y1 == y1 && r.x2 == x2 && r.y2 == y2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ") is not ("
                                         << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ")";
}

} // namespace

TEST(RectTest, ConstructionAndMeasures)
{
    EXPECT_TRUE(rectIs(Rectf(), 0, 0, 0, 0));
    EXPECT_TRUE(rectIs(Rectf(Vector2f(1, 2), Vector2f(5, 8)), 1, 2, 5, 8));

    Rectf r(1, 2, 5, 8);
    // Width is x2 - x1 = 5 - 1 = 4 and height y2 - y1 = 8 - 2 = 6; the centre is the corner
    // midpoint ((1 + 5) / 2, (2 + 8) / 2) = (3, 5).
    EXPECT_EQ(r.getWidth(), 4.0f);
    EXPECT_EQ(r.getHeight(), 6.0f);
    EXPECT_EQ(r.getSize().x, 4.0f);
    EXPECT_EQ(r.getSize().y, 6.0f);
    EXPECT_EQ(r.getCenter().x, 3.0f);
    EXPECT_EQ(r.getCenter().y, 5.0f);

    // The four floats are stored x1, y1, x2, y2.
    const float* p = &r.x1;
    // Reading through a pointer to x1 only works if the four floats are laid out consecutively
    // with no padding.
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[1], 2.0f);
    EXPECT_EQ(p[2], 5.0f);
    EXPECT_EQ(p[3], 8.0f);
}

TEST(RectTest, CornersAreWritableViews)
{
    Rectf r(1, 2, 3, 4);
    // Index 0 is the min corner (x1, y1) and index 1 the max corner (x2, y2).
    EXPECT_EQ(r[0].x, 1.0f);
    EXPECT_EQ(r[0].y, 2.0f);
    EXPECT_EQ(r[1].x, 3.0f);
    EXPECT_EQ(r[1].y, 4.0f);

    // Writes through the index change the rectangle itself, so the corners come back as
    // references, not copies.
    r[1].y = 7.0f;
    EXPECT_TRUE(rectIs(r, 1, 2, 3, 7));
    r.getMin() = Vector2f(-1.0f, -2.0f);
    EXPECT_TRUE(rectIs(r, -1, -2, 3, 7));
    // Only corner 0 moves: (-1, -2) + (1, 1) = (0, -1), while x2 and y2 keep 3 and 7.
    r[0] += Vector2f(1.0f, 1.0f);
    EXPECT_TRUE(rectIs(r, 0, -1, 3, 7));

    const Rectf& cr = r;
    EXPECT_EQ(cr[1].x, 3.0f);
}

TEST(RectTest, ContainmentIsHalfOpen)
{
    const Rectf r(0, 0, 10, 10);
    struct Case {
        float x, y;
        bool inside;
    };
    // Min edges count as inside and max edges do not, so a point at 10 on either axis is outside
    // while 0 is inside.
    const Case cases[] = {
        {0.0f, 0.0f, true},   {9.99f, 9.99f, true},  {5.0f, 5.0f, true},    {10.0f, 5.0f, false},
        {5.0f, 10.0f, false}, {-0.01f, 5.0f, false}, {5.0f, -0.01f, false}, {10.0f, 10.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(Vector2f(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    // With x1 == x2 no x can satisfy x1 <= x < x2, so a zero-width rectangle holds no point.
    EXPECT_FALSE(Rectf(3, 3, 3, 3).contains(Vector2f(3, 3))) << "an empty rectangle contains nothing";
}

TEST(RectTest, GrowAndMove)
{
    Rectf r(0, 0, 10, 10);
    // Each edge moves outward by the amount: 0 - 2 = -2 and 10 + 2 = 12; a negative amount
    // shrinks, -2 + 3 = 1 and 12 - 3 = 9.
    r.grow(2.0f);
    EXPECT_TRUE(rectIs(r, -2, -2, 12, 12));
    r.grow(-3.0f);
    EXPECT_TRUE(rectIs(r, 1, 1, 9, 9));

    const Vector2f v(5.0f, -1.0f);
    // Both corners shift by v: (1 + 5, 1 - 1, 9 + 5, 9 - 1) = (6, 0, 14, 8).
    EXPECT_TRUE(rectIs(r + v, 6, 0, 14, 8));
    EXPECT_TRUE(rectIs(r - v, -4, 2, 4, 10));
    EXPECT_TRUE(rectIs(r, 1, 1, 9, 9)) << "+ and - return moved copies";
    r += v;
    EXPECT_TRUE(rectIs(r, 6, 0, 14, 8));
    r -= v;
    EXPECT_TRUE(rectIs(r, 1, 1, 9, 9));
}

TEST(RectTest, IntersectClearsEmptyOverlapsOnly)
{
    struct Case {
        Rectf other;
        Rectf expected;
    };
    // Intersect clamps to the shared region and zeroes all four only when that region would be
    // inverted; touching at x = 10 gives (10, 0, 10, 10) and is kept, while apart in y clamps to
    // y1 15 > y2 10 and is cleared.
    const Case cases[] = {
        {Rectf(5, 5, 20, 20), Rectf(5, 5, 10, 10)},   {Rectf(20, 20, 30, 30), Rectf(0, 0, 0, 0)}, // apart
        {Rectf(10, 0, 20, 10), Rectf(10, 0, 10, 10)}, // touching: width 0 stays
        {Rectf(2, 15, 8, 20), Rectf(0, 0, 0, 0)},     // apart in y only
        {Rectf(2, 3, 4, 5), Rectf(2, 3, 4, 5)},       // inside
        {Rectf(-5, -5, 15, 15), Rectf(0, 0, 10, 10)}, // around
    };
    for (const Case& c : cases) {
        Rectf r(0, 0, 10, 10);
        r.intersect(c.other);
        EXPECT_TRUE(rectIs(r, c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2));
    }
}

TEST(RectTest, OverlapNeedsSharedAreaEitherWay)
{
    struct Case {
        Rectf other;
        bool overlaps;
    };
    // Overlap needs a positive shared area, so edges or a corner that only touch do not count;
    // each case is checked both ways to show the test is symmetric.
    const Case cases[] = {
        {Rectf(5, 5, 20, 20), true},    // a corner inside
        {Rectf(2, 3, 4, 5), true},      // inside
        {Rectf(-5, -5, 15, 15), true},  // around
        {Rectf(-5, 4, 15, 6), true},    // across, no corner inside
        {Rectf(10, 0, 20, 10), false},  // touching the right edge
        {Rectf(0, -10, 10, 0), false},  // touching the top edge
        {Rectf(10, 10, 20, 20), false}, // touching a corner
        {Rectf(2, 15, 8, 20), false},   // apart in y only
        {Rectf(15, 2, 20, 8), false},   // apart in x only
    };
    const Rectf r(0, 0, 10, 10);
    for (const Case& c : cases) {
        EXPECT_EQ(r.overlaps(c.other), c.overlaps) << c.other.x1 << ", " << c.other.y1;
        EXPECT_EQ(c.other.overlaps(r), c.overlaps) << "the other way: " << c.other.x1 << ", " << c.other.y1;
    }
}

TEST(RectTest, UniteCoversBoth)
{
    // Unite grows to the bounding box: with (5, 5, 6, 6) both max edges reach 6; then (-2, 3, 4,
    // 4) only pushes x1 out to -2.
    Rectf r(0, 0, 1, 1);
    r.unite(Rectf(5, 5, 6, 6));
    EXPECT_TRUE(rectIs(r, 0, 0, 6, 6));
    r.unite(Rectf(-2, 3, 4, 4));
    EXPECT_TRUE(rectIs(r, -2, 0, 6, 6));
}
