/*
 * Checks the demo's random generator against a reference model of its linear congruential step:
 * state times 69069 plus 5, modulo 2^32. Seeding runs two steps, a zero seed takes the processor
 * clock, and each draw advances the state by one step. The helpers step and back let the tests
 * predict states, or pick seeds that land on chosen ones. Unit, float, integer and vector draws
 * are then pinned to those states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>

#include "zlv_random.h"

namespace {

uint32_t step(uint32_t state)
{
    // Unsigned arithmetic wraps, so this is the step modulo 2^32 that the tests expect Random to
    // follow exactly.
    return state * 69069u + 5u;
}

// The step before a state: 69069 is odd, so it has an inverse modulo 2^32.
uint32_t back(uint32_t state)
{
    // 1 is already the inverse modulo 2, because 69069 is odd.
    uint32_t inverse = 1;
    // Each round of x = x(2 - ax) doubles the correct low bits (2, 4, 8, 16, 32), so five rounds
    // give the full 32-bit inverse.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 69069u * inverse;
    // Undoes the step by subtracting the increment and multiplying by the inverse, so
    // step(back(s)) equals s for every s.
    return (state - 5u) * inverse;
}

TEST(RandomTest, SeedingDiscardsTwoStepsAndSameSeedsGiveTheSameSequence)
{
    Random first(1);
    Random second(1);
    // Seed 1, two discarded steps, then the first draw: three steps in all.
    const uint32_t expected = step(step(step(1u)));
    EXPECT_EQ(first.next(), expected);
    EXPECT_EQ(second.next(), expected);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(first.next(), second.next());

    Random wrapped(0xffffffffu);
    EXPECT_EQ(wrapped.getState(), step(step(0xffffffffu))); // modulo 2^32
}

TEST(RandomTest, ZeroSeedTakesTheProcessorTime)
{
    const uint32_t before = static_cast<uint32_t>(std::clock());
    Random clocked(0);
    const uint32_t after = static_cast<uint32_t>(std::clock());
    bool matchesTheClock = false;
    // The seed is read somewhere between the two clock readings, so every tick in that span is
    // tried as the seed.
    for (uint32_t ticks = before; ticks <= after && !matchesTheClock; ++ticks)
        matchesTheClock = step(step(ticks)) == clocked.getState();
    EXPECT_TRUE(matchesTheClock);
}

TEST(RandomTest, UnitValuesStayInsideZeroToOneAndReachOneForTheLargestStates)
{
    Random random(7);
    for (int i = 0; i < 10000; ++i) {
        const float u = random.getUnit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // A seed whose third step is the largest state: it rounds to 2^32 as a float, exactly 1.
    Random top(back(back(back(0xffffffffu))));
    EXPECT_EQ(top.getUnit(), 1.0f);
    // Three steps back from zero give a seed whose first draw is state 0, so the unit value is
    // exactly 0.
    Random bottom(back(back(back(0u))));
    EXPECT_EQ(bottom.getUnit(), 0.0f);
    EXPECT_EQ(Random::getMax(), 4294967295u);

    // A float range is the unit value stretched over it: the extreme states give its bounds.
    Random high(back(back(back(0xffffffffu))));
    EXPECT_EQ(high.getFloat(-3.0f, 5.0f), 5.0f);
    Random low(back(back(back(0u))));
    EXPECT_EQ(low.getFloat(-3.0f, 5.0f), -3.0f);
}

TEST(RandomTest, IntegerRangesIncludeBothBoundsAndNothingOutside)
{
    struct Case {
        uint32_t min, max;
    };
    // One-value ranges as well as wider ones; 5000 draws should reach both ends of each.
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{0, 29}, Case{0, 9}, Case{3, 4}}) {
        Random random(12345);
        bool sawMin = false;
        bool sawMax = false;
        for (int i = 0; i < 5000; ++i) {
            const uint32_t v = random.getInt(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            sawMin |= v == c.min;
            sawMax |= v == c.max;
        }
        EXPECT_TRUE(sawMin && sawMax) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, VectorsDrawZFirstAndUnitVectorsHaveLengthOne)
{
    Random a(99);
    Random b(99);
    const kelmora::Vector3f v = a.getVector(-1.0f, 1.0f);
    const float z = b.getFloat(-1.0f, 1.0f);
    const float y = b.getFloat(-1.0f, 1.0f);
    const float x = b.getFloat(-1.0f, 1.0f);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.x, x);
    // Each component takes one draw, so after three draws both generators share a state.
    EXPECT_EQ(a.getState(), b.getState());

    Random c(5);
    Random d(5);
    for (int i = 0; i < 1000; ++i) {
        const kelmora::Vector3f u = c.getUnitVector();
        d.next();
        d.next();
        ASSERT_EQ(c.getState(), d.getState()); // two draws each
        ASSERT_NEAR(std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z), 1.0f, 1e-5f);
    }

    // The first draw turns the direction about z, the second sets its height.
    Random e(31);
    const uint32_t first = step(e.getState());
    const uint32_t second = step(first);
    // Reference values are computed in double from the next two states; the tolerances allow for
    // the generator's rounding.
    const double turn = 6.283185307179586 * (first / 4294967296.0);
    const double height = 2.0 * (second / 4294967296.0) - 1.0;
    const double radius = std::sqrt(1.0 - height * height);
    const kelmora::Vector3f w = e.getUnitVector();
    EXPECT_NEAR(w.x, radius * std::cos(turn), 1e-5);
    EXPECT_NEAR(w.y, radius * std::sin(turn), 1e-5);
    EXPECT_NEAR(w.z, height, 1e-6);
}

} // namespace
