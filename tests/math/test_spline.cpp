/*
 * Tests for SplineBase over float keys that each carry a time, a value and in and out tangents.
 * The curve is evaluated as a square step, linear or smooth Hermite segment between keys, and
 * before the first and after the last key it either holds the end value or repeats the keyed span
 * identically or shifted by its rise. make builds a spline with automatic tangents on and its
 * repeat modes set before any key is added, so tangents and value range are computed by each
 * addKey with the final modes in force. The tests pin evaluation inside and outside the span,
 * tangent results, insertion order, findSegment codes, index errors and finite results on NaN,
 * infinite and coincident times.
 */
#include "km_splinebase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Key = zolvane::kelmora::SplineBaseKey<float>;
using Spline = zolvane::kelmora::SplineBase<float, Key>;

// Used to probe that degenerate times give defined, finite results.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

Spline make(int type, std::initializer_list<std::pair<float, float>> keys, int before = Spline::REPEAT_NONE,
            int after = Spline::REPEAT_NONE)
{
    // The second argument turns automatic tangents on; with false, tangents stay as the keys give
    // them.
    Spline s(type, true);
    // Modes are set first because a later mode change does not recompute tangents until some key
    // changes.
    s.setBefore(before);
    s.setAfter(after);
    for (const auto& k : keys)
        s.addKey(Key(k.first, k.second));
    return s;
}

std::vector<float> times(const Spline& s)
{
    // Key times in index order, used to check that the keys stay sorted.
    std::vector<float> t;
    for (int i = 0; i < s.getNumKeys(); ++i)
        t.push_back(s.getKey(i).time);
    return t;
}

// Looping over these covers all nine before/after combinations for each type.
const int kTypes[] = {Spline::TYPE_SQUARE, Spline::TYPE_LINEAR, Spline::TYPE_SMOOTH};
const int kModes[] = {Spline::REPEAT_NONE, Spline::REPEAT_IDENTICAL, Spline::REPEAT_ADDED};

} // namespace

TEST(SplineKeyTest, KeysAddAndScaleFieldByField)
{
    Key a(1.0f, 2.0f, 3.0f, 4.0f);
    Key b(0.5f, -1.0f, 1.0f, 2.0f);
    // Arithmetic is field by field, time included: ((1 + 0.5) / 2, (2 - 1) / 2, (3 + 1) / 2, (4 +
    // 2) / 2) = (0.75, 0.5, 2, 3).
    Key mid = (a + b) * 0.5f;
    EXPECT_EQ(mid.time, 0.75f);
    EXPECT_EQ(mid.value, 0.5f);
    EXPECT_EQ(mid.tangentIn, 2.0f);
    EXPECT_EQ(mid.tangentOut, 3.0f);
    Key zero;
    EXPECT_EQ(zero.time, 0.0f);
    EXPECT_EQ(zero.tangentOut, 0.0f);
}

TEST(SplineTest, EmptyAndSingleKeyCurvesAreConstant)
{
    for (int type : kTypes) {
        for (int before : kModes) {
            for (int after : kModes) {
                // With no keys every time gives 0 and with one key its value, whatever the type,
                // the modes or the time, NaN included.
                Spline empty = make(type, {}, before, after);
                Spline single = make(type, {{2.0f, 5.0f}}, before, after);
                for (float t : {-100.0f, -1.0f, 0.0f, 2.0f, 3.5f, 1e6f, kNaN}) {
                    EXPECT_EQ(empty.getValue(t), 0.0f);
                    EXPECT_EQ(single.getValue(t), 5.0f) << type << before << after << " at " << t;
                }
            }
        }
    }
    Spline s;
    EXPECT_FALSE(s.hasKeys());
    EXPECT_EQ(s.getFirstTime(), 0.0f);
    EXPECT_EQ(s.getLastTime(), 0.0f);
    // -3 is findSegment's code for having no keys at all.
    EXPECT_EQ(s.findSegment(1.0f), -3);
    // A default-constructed spline is smooth, unlike clear, which leaves a square one.
    EXPECT_EQ(s.getType(), Spline::TYPE_SMOOTH);
}

TEST(SplineTest, LinearWithRepeatModes)
{
    struct Case {
        int before, after;
        float t, expected;
    };
    const int N = Spline::REPEAT_NONE, I = Spline::REPEAT_IDENTICAL, A = Spline::REPEAT_ADDED;
    // The span is 1 and the rise 10 from (0, 0) to (1, 10). Identical wraps by the span: 1.25
    // reads 0.25, giving 2.5. Added also adds one rise per period, so 1.25 gives 2.5 + 10 = 12.5
    // and -0.75 gives 2.5 - 10 = -7.5. REPEAT_NONE holds the end value, as in {N, A, -0.75} giving
    // 0.
    const Case cases[] = {
        {N, N, -1.0f, 0.0f},  {N, N, 0.25f, 2.5f},   {N, N, 1.0f, 10.0f},    {N, N, 2.0f, 10.0f},  {N, I, 1.25f, 2.5f},
        {N, I, 3.25f, 2.5f},  {N, I, 2.0f, 0.0f},    {N, I, 10.75f, 7.5f},   {N, A, 1.25f, 12.5f}, {N, A, 2.25f, 22.5f},
        {N, A, 5.5f, 55.0f},  {A, N, -0.75f, -7.5f}, {A, N, -3.25f, -32.5f}, {I, N, -0.75f, 2.5f}, {I, N, -7.75f, 2.5f},
        {N, A, -0.75f, 0.0f}, {A, N, 1.25f, 10.0f}, // each mode works on its own side only
        {A, A, 0.5f, 5.0f},
    };
    for (const Case& c : cases) {
        Spline s = make(Spline::TYPE_LINEAR, {{0.0f, 0.0f}, {1.0f, 10.0f}}, c.before, c.after);
        // Wrapping by the period is float arithmetic, so a small tolerance is allowed.
        EXPECT_NEAR(s.getValue(c.t), c.expected, 1e-4f) << c.before << "/" << c.after << " at " << c.t;
    }
}

TEST(SplineTest, RepeatModesOverSeveralPeriodsOfALongerCurve)
{
    // Span 1..4, rise 3: one period later everything is the same (identical) or 3 higher (added).
    for (int type : kTypes) {
        // Span 1..4 is 3 long and rises from 2 to 5, so the period and the added step are both 3.
        Spline base = make(type, {{1.0f, 2.0f}, {2.0f, 4.0f}, {2.5f, 3.0f}, {4.0f, 5.0f}});
        Spline identical = make(type, {{1.0f, 2.0f}, {2.0f, 4.0f}, {2.5f, 3.0f}, {4.0f, 5.0f}},
                                Spline::REPEAT_IDENTICAL, Spline::REPEAT_IDENTICAL);
        Spline added = make(type, {{1.0f, 2.0f}, {2.0f, 4.0f}, {2.5f, 3.0f}, {4.0f, 5.0f}}, Spline::REPEAT_ADDED,
                            Spline::REPEAT_ADDED);
        for (float t : {1.3f, 2.0f, 2.2f, 3.1f, 3.9f}) {
            // Repeating smooth curves use the wrapped neighbours for the end tangents, so
            // compare the repeated copies with the repeating curve's own first period.
            for (int period : {-3, -1, 1, 2, 5}) {
                const float shifted = t + 3.0f * period;
                EXPECT_NEAR(identical.getValue(shifted), identical.getValue(t), 1e-4f) << type << " at " << shifted;
                // The added curve gains 3 per period, so its error grows with the period count and
                // it gets the looser tolerance.
                EXPECT_NEAR(added.getValue(shifted), added.getValue(t) + 3.0f * period, 1e-3f)
                    << type << " at " << shifted;
            }
        }
        // Only square and linear are compared with the non-repeating curve.
        if (type != Spline::TYPE_SMOOTH) {
            EXPECT_NEAR(identical.getValue(2.2f), base.getValue(2.2f), 1e-6f);
        }
    }
    // The added curve runs on continuously across the period ends.
    Spline added = make(Spline::TYPE_LINEAR, {{1.0f, 2.0f}, {2.0f, 4.0f}, {4.0f, 5.0f}}, Spline::REPEAT_ADDED,
                        Spline::REPEAT_ADDED);
    for (float end : {4.0f, 7.0f, 1.0f, -2.0f}) {
        EXPECT_NEAR(added.getValue(end - 0.001f), added.getValue(end + 0.001f), 0.01f) << end;
    }
}

// Exactly at the last key no continuation applies: the last segment ends there.
TEST(SplineTest, ValueExactlyAtTheLastKey)
{
    for (int type : kTypes)
        for (int mode : kModes) {
            // Keys (0, 1), (1, 6), (3, 4): t = 3 falls in the last segment, which a square step
            // holds at its first value 6, while linear and smooth reach 4.
            Spline s = make(type, {{0.0f, 1.0f}, {1.0f, 6.0f}, {3.0f, 4.0f}}, mode, mode);
            // A step holds the last segment's first value up to and at its end.
            const float expected = type == Spline::TYPE_SQUARE ? 6.0f : 4.0f;
            EXPECT_FLOAT_EQ(s.getValue(3.0f), expected) << "type " << type << " mode " << mode;
            EXPECT_FLOAT_EQ(s.getValue(0.0f), 1.0f) << "type " << type << " mode " << mode;
        }
}

TEST(SplineTest, SquareHoldsTheSegmentsFirstValue)
{
    // t = 1 starts segment 1 and gives 2; t = 2 is the end of segment 1 and still gives 2; only
    // past the last key, with no repeat, does the held value 3 appear.
    Spline s = make(Spline::TYPE_SQUARE, {{0.0f, 1.0f}, {1.0f, 2.0f}, {2.0f, 3.0f}});
    const std::pair<float, float> cases[] = {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.99f, 1.0f}, {1.0f, 2.0f},
                                             {1.5f, 2.0f},  {2.0f, 2.0f}, {2.01f, 3.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(s.getValue(c.first), c.second) << "at " << c.first;
}

TEST(SplineTest, SmoothTangentsAndValues)
{
    // Key 1 has neighbours of equal value, so its slope is 0. An end key gets its one segment's
    // value change on the inner side and 0 on the outer side: key 0 out is 1, key 2 in is -1.
    Spline s = make(Spline::TYPE_SMOOTH, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
    EXPECT_EQ(s.getKey(0).tangentIn, 0.0f);
    EXPECT_EQ(s.getKey(0).tangentOut, 1.0f);
    EXPECT_EQ(s.getKey(1).tangentIn, 0.0f);
    EXPECT_EQ(s.getKey(1).tangentOut, 0.0f);
    EXPECT_EQ(s.getKey(2).tangentIn, -1.0f);
    EXPECT_EQ(s.getKey(2).tangentOut, 0.0f);
    // Hermite at u = 0.5 with tangents 1 and 0: 0.125 + 0.5.
    EXPECT_FLOAT_EQ(s.getValue(0.5f), 0.625f);
    // Segment 1 runs 1 to 0 with tangents 0 and -1: 0.5 * 1 + 0.125 * 0 + 0.5 * 0 - 0.125 * (-1) =
    // 0.625, mirroring the first segment.
    EXPECT_FLOAT_EQ(s.getValue(1.5f), 0.625f);
    for (int i = 0; i < s.getNumKeys(); ++i)
        EXPECT_FLOAT_EQ(s.getValue(s.getKey(i).time), s.getKey(i).value) << "through key " << i;

    // Uneven spacing: the slope is the mean of the two segment slopes, the tangents that
    // slope times each segment's length.
    Spline u = make(Spline::TYPE_SMOOTH, {{0.0f, 0.0f}, {1.0f, 2.0f}, {3.0f, 0.0f}});
    // Slopes are 2 and -1, their mean 0.5; times the segment lengths 1 and 2 that gives 0.5 in and
    // 1 out.
    EXPECT_FLOAT_EQ(u.getKey(1).tangentIn, 0.5f);
    EXPECT_FLOAT_EQ(u.getKey(1).tangentOut, 1.0f);
    // End keys take their segment's value change: 2 - 0 = 2 for key 0 and 0 - 2 = -2 for key 2.
    EXPECT_FLOAT_EQ(u.getKey(0).tangentOut, 2.0f);
    EXPECT_FLOAT_EQ(u.getKey(2).tangentIn, -2.0f);
}

TEST(SplineTest, RepeatingEndsTakeTheirTangentsFromTheWrappedNeighbour)
{
    // Identical: the key before the first is the second-last one, a period earlier.
    Spline hill = make(Spline::TYPE_SMOOTH, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}}, Spline::REPEAT_IDENTICAL,
                       Spline::REPEAT_IDENTICAL);
    // Before key 0 comes key 1, a period (2) earlier, at (-1, 1): slopes -1 and 1 average to 0,
    // and key 2 mirrors this.
    EXPECT_EQ(hill.getKey(0).tangentIn, 0.0f);
    EXPECT_EQ(hill.getKey(0).tangentOut, 0.0f);
    EXPECT_EQ(hill.getKey(2).tangentIn, 0.0f);
    EXPECT_EQ(hill.getKey(2).tangentOut, 0.0f);

    // Added: a ramp continues as a straight line.
    Spline ramp = make(Spline::TYPE_SMOOTH, {{0.0f, 0.0f}, {1.0f, 1.0f}, {3.0f, 2.0f}}, Spline::REPEAT_ADDED,
                       Spline::REPEAT_ADDED);
    // First key: previous value 1 - 2 one period back (dPrev 2); next value 1 (dNext 1).
    EXPECT_FLOAT_EQ(ramp.getKey(0).tangentIn, 1.5f);
    EXPECT_FLOAT_EQ(ramp.getKey(0).tangentOut, 0.75f);
    // Last key: previous value 1 (dPrev 2), next value 1 + 2 (dNext 1).
    EXPECT_FLOAT_EQ(ramp.getKey(2).tangentIn, 1.5f);
    EXPECT_FLOAT_EQ(ramp.getKey(2).tangentOut, 0.75f);

    // Changing a mode takes effect at the next key change.
    Spline s = make(Spline::TYPE_SMOOTH, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
    // Setting the mode alone keeps the old tangent 1; updating key 1 recomputes its neighbours
    // too, so key 0 picks up the wrapped tangent 0.
    s.setBefore(Spline::REPEAT_IDENTICAL);
    EXPECT_EQ(s.getKey(0).tangentOut, 1.0f);
    s.updateKey(1);
    EXPECT_EQ(s.getKey(0).tangentOut, 0.0f);
}

TEST(SplineTest, TangentsFollowTypeAndAutomaticFlag)
{
    // Not smooth: tangents stay as given.
    Spline linear(Spline::TYPE_LINEAR, true);
    // A linear spline keeps the tangents given in its keys.
    linear.addKey(Key(0.0f, 0.0f, 7.0f, 7.0f));
    linear.addKey(Key(1.0f, 1.0f, 7.0f, 7.0f));
    EXPECT_EQ(linear.getKey(0).tangentOut, 7.0f);

    // Changing the type does not recompute; the next key change does.
    linear.setType(Spline::TYPE_SMOOTH);
    EXPECT_EQ(linear.getKey(0).tangentOut, 7.0f);
    // Key 0 is recomputed as a smooth end key: its segment's value change 1 - 0 = 1.
    linear.updateKey(0);
    EXPECT_EQ(linear.getKey(0).tangentOut, 1.0f);

    // Hand-set tangents with automatic tangents off.
    Spline manual(Spline::TYPE_SMOOTH, false);
    manual.addKey(Key(0.0f, 0.0f, 0.0f, 3.0f));
    manual.addKey(Key(1.0f, 0.0f, -3.0f, 0.0f));
    EXPECT_EQ(manual.getKey(0).tangentOut, 3.0f);
    // Both values are 0, so only the tangent terms remain: 0.125 * 3 plus -0.125 * -3.
    EXPECT_FLOAT_EQ(manual.getValue(0.5f), 3.0f * 0.125f + 3.0f * 0.125f);

    Spline one = make(Spline::TYPE_SMOOTH, {});
    // A single smooth key has no segment to take a slope from, so the given 9s are replaced by 0.
    one.addKey(Key(1.0f, 4.0f, 9.0f, 9.0f));
    EXPECT_EQ(one.getKey(0).tangentIn, 0.0f);
    EXPECT_EQ(one.getKey(0).tangentOut, 0.0f);
}

TEST(SplineTest, FindSegment)
{
    Spline two = make(Spline::TYPE_LINEAR, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    // -1 means before the first key and -2 after the last; otherwise the index i of the segment
    // from key i to key i + 1.
    EXPECT_EQ(two.findSegment(-0.5f), -1);
    EXPECT_EQ(two.findSegment(0.0f), 0);
    // The last key's time belongs to the last segment rather than to the after case.
    EXPECT_EQ(two.findSegment(1.0f), 0);
    EXPECT_EQ(two.findSegment(1.5f), -2);

    Spline s = make(Spline::TYPE_LINEAR, {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, 0.0f}, {5.0f, 0.0f}});
    // At an interior key time either segment touching it may come back: 1.0 gives 0, 2.0 gives 2,
    // 4.0 gives 2.
    const std::pair<float, int> cases[] = {{-1.0f, -1}, {0.0f, 0},  {0.5f, 0}, {1.5f, 1}, {3.0f, 2}, {4.5f, 3},
                                           {5.0f, 3},   {5.1f, -2}, {1.0f, 0}, {2.0f, 2}, {4.0f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(s.findSegment(c.first), c.second) << "at " << c.first;
    // A single key has no segment, so its own time already counts as after and an earlier time as
    // before.
    EXPECT_EQ(make(Spline::TYPE_LINEAR, {{3.0f, 1.0f}}).findSegment(3.0f), -2);
    EXPECT_EQ(make(Spline::TYPE_LINEAR, {{3.0f, 1.0f}}).findSegment(2.0f), -1);
}

TEST(SplineTest, AddKeyKeepsTimeOrder)
{
    Spline s(Spline::TYPE_LINEAR, true);
    // addKey returns the index the key landed at after being inserted in time order.
    EXPECT_EQ(s.addKey(Key(1.0f, 1.0f)), 0);
    EXPECT_EQ(s.addKey(Key(3.0f, 3.0f)), 1);
    // Time 2 sorts between 1 and 3, so index 1.
    EXPECT_EQ(s.addKey(Key(2.0f, -2.0f)), 1);
    EXPECT_EQ(s.addKey(Key(0.0f, 9.0f)), 0) << "before all keys";
    EXPECT_EQ(s.addKey(Key(5.0f, 5.0f)), 4) << "after all keys";
    EXPECT_EQ(times(s), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 5.0f}));
    // Min and max are taken over the key values only: -2 and 9.
    EXPECT_EQ(s.getMin(), -2.0f);
    EXPECT_EQ(s.getMax(), 9.0f);
    EXPECT_EQ(s.getFirstTime(), 0.0f);
    EXPECT_EQ(s.getLastTime(), 5.0f);

    // A key at the first key's time goes right after it.
    EXPECT_EQ(s.addKey(Key(0.0f, 4.0f)), 1);
    EXPECT_EQ(s.getKey(0).value, 9.0f);
    EXPECT_EQ(s.getKey(1).value, 4.0f);
    // At the last key's time with several keys the search meets the last segment, so the
    // new key goes before the old last one.
    EXPECT_EQ(s.addKey(Key(5.0f, 6.0f)), 5);
    EXPECT_EQ(s.getKey(6).value, 5.0f);
}

TEST(SplineTest, RemoveKeyRecomputesRangeAndTangents)
{
    Spline s = make(Spline::TYPE_SMOOTH, {{0.0f, 0.0f}, {1.0f, 8.0f}, {2.0f, 0.0f}, {3.0f, -1.0f}});
    EXPECT_EQ(s.getMax(), 8.0f);
    // Removing the key of value 8 must recompute max from the rest, 0, 0 and -1, giving 0.
    s.removeKey(1);
    EXPECT_EQ(times(s), (std::vector<float>{0.0f, 2.0f, 3.0f}));
    EXPECT_EQ(s.getMax(), 0.0f);
    EXPECT_EQ(s.getMin(), -1.0f);
    EXPECT_EQ(s.getKey(0).tangentOut, 0.0f); // now towards the key (2, 0)
    s.removeKey(0);
    s.removeKey(0);
    s.removeKey(0);
    EXPECT_FALSE(s.hasKeys());
    // Once empty the curve is 0 everywhere.
    EXPECT_EQ(s.getValue(1.0f), 0.0f);
}

TEST(SplineTest, UpdateKeyResortsMovedKeys)
{
    Spline s = make(Spline::TYPE_LINEAR, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}});
    // getKey gives a writable key; a changed time breaks the order until updateKey moves the key
    // and returns its new index, here between times 1 and 2.
    s.getKey(0).time = 1.5f;
    EXPECT_EQ(s.updateKey(0), 1);
    EXPECT_EQ(times(s), (std::vector<float>{1.0f, 1.5f, 2.0f}));
    EXPECT_EQ(s.getKey(1).value, 0.0f);

    // The last key moved below all others goes to index 0.
    s.getKey(2).time = -1.0f;
    EXPECT_EQ(s.updateKey(2), 0);
    EXPECT_EQ(times(s), (std::vector<float>{-1.0f, 1.0f, 1.5f}));

    // Still in order: stays, with range and tangents recomputed.
    Spline smooth = make(Spline::TYPE_SMOOTH, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
    // Still sorted, so the key stays at index 1, but the range becomes 3 and key 0's out tangent
    // its segment's change 3 - 0 = 3.
    smooth.getKey(1).value = 3.0f;
    smooth.getKey(1).time = 1.2f;
    EXPECT_EQ(smooth.updateKey(1), 1);
    EXPECT_EQ(smooth.getMax(), 3.0f);
    EXPECT_FLOAT_EQ(smooth.getKey(0).tangentOut, 3.0f);
    EXPECT_FLOAT_EQ(smooth.getValue(1.2f), 3.0f);
}

TEST(SplineTest, SetKeysGivesTheCurveOfAddingTheKeysOneByOne)
{
    // The sets run from empty through one and two keys to five unevenly spaced keys.
    const std::vector<std::vector<Key>> keySets = {
        {},
        {Key(0.5f, 3.0f)},
        {Key(0.0f, 0.0f), Key(1.0f, 2.0f)},
        {Key(0.0f, 1.0f), Key(0.2f, -4.0f), Key(0.3f, 0.5f), Key(0.7f, 9.0f), Key(1.0f, 2.0f)},
    };
    for (int type : kTypes)
        for (int mode : kModes)
            for (const std::vector<Key>& keys : keySets) {
                Spline added(type, true);
                Spline set(type, true);
                for (Spline* s : {&added, &set}) {
                    s->setBefore(mode);
                    s->setAfter(mode);
                }
                // Stale keys and range go.
                set.addKey(Key(5.0f, 100.0f));
                for (const Key& key : keys)
                    added.addKey(key);
                // setKeys must give the same tangents, range and values, bit for bit, as adding
                // the same keys one at a time.
                set.setKeys(keys);
                ASSERT_EQ(set.getNumKeys(), added.getNumKeys());
                for (int i = 0; i < set.getNumKeys(); ++i) {
                    EXPECT_EQ(set.getKey(i).time, added.getKey(i).time);
                    EXPECT_EQ(set.getKey(i).value, added.getKey(i).value);
                    EXPECT_EQ(set.getKey(i).tangentIn, added.getKey(i).tangentIn);
                    EXPECT_EQ(set.getKey(i).tangentOut, added.getKey(i).tangentOut);
                }
                EXPECT_EQ(set.getMin(), added.getMin());
                EXPECT_EQ(set.getMax(), added.getMax());
                // Sampling runs beyond the span 0..1 so the repeat modes are compared too.
                for (float t = -1.5f; t < 2.5f; t += 0.05f)
                    EXPECT_EQ(set.getValue(t), added.getValue(t)) << type << " " << mode << " " << t;
            }
}

TEST(SplineTest, KeyIndicesOutsideTheKeysThrowAndChangeNothing)
{
    Spline s = make(Spline::TYPE_LINEAR, {{0.0f, 0.0f}, {1.0f, 10.0f}});
    const Spline& constant = s;
    for (int index : {-1, 2, 1000}) {
        // Every index outside 0..count-1 throws zolvane::Exception from the mutable and const
        // getKey, updateKey and removeKey alike.
        EXPECT_THROW(s.getKey(index), zolvane::Exception) << index;
        EXPECT_THROW(constant.getKey(index), zolvane::Exception) << index;
        EXPECT_THROW(s.updateKey(index), zolvane::Exception) << index;
        EXPECT_THROW(s.removeKey(index), zolvane::Exception) << index;
    }
    // A failed call leaves keys and curve unchanged.
    EXPECT_EQ(times(s), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(s.getValue(0.25f), 2.5f);
    try {
        Spline().removeKey(0);
        ADD_FAILURE() << "no exception";
    } catch (const zolvane::Exception& e) {
        // The message names the method, the index and the key count.
        EXPECT_STREQ(e.what(), "SplineBase::removeKey; key 0 outside the 0 keys");
    }
}

TEST(SplineTest, ClearKeepsRepeatModes)
{
    Spline s = make(Spline::TYPE_SMOOTH, {{0.0f, 1.0f}, {1.0f, 2.0f}}, Spline::REPEAT_ADDED, Spline::REPEAT_IDENTICAL);
    // clear drops the keys, zeroes the range and resets the type to square, but keeps both repeat
    // modes.
    s.clear();
    EXPECT_FALSE(s.hasKeys());
    EXPECT_EQ(s.getType(), Spline::TYPE_SQUARE);
    EXPECT_EQ(s.getBefore(), Spline::REPEAT_ADDED);
    EXPECT_EQ(s.getAfter(), Spline::REPEAT_IDENTICAL);
    EXPECT_EQ(s.getMin(), 0.0f);
    EXPECT_EQ(s.getMax(), 0.0f);
}

TEST(SplineDegenerateTest, NaNTimeGivesTheFirstValue)
{
    for (int type : kTypes) {
        for (int before : kModes) {
            for (int after : kModes) {
                Spline two = make(type, {{0.0f, 3.0f}, {1.0f, 10.0f}}, before, after);
                Spline many = make(type, {{0.0f, 3.0f}, {1.0f, 10.0f}, {2.0f, -4.0f}, {3.0f, 1.0f}}, before, after);
                // A NaN time reads as the first key's value for every type and mode.
                EXPECT_EQ(two.getValue(kNaN), 3.0f);
                EXPECT_EQ(many.getValue(kNaN), 3.0f);
                // Infinite times wrap to NaN in the repeat modes; they must stay finite too.
                EXPECT_TRUE(std::isfinite(many.getValue(kInf)));
                EXPECT_TRUE(std::isfinite(many.getValue(-kInf)));
            }
        }
    }
}

TEST(SplineDegenerateTest, KeysAtOneTimeGiveFiniteValuesAndTangents)
{
    for (int type : kTypes) {
        for (int before : kModes) {
            for (int after : kModes) {
                // Three keys share time 1, making zero-length segments between them.
                Spline s = make(type, {{0.0f, 0.0f}, {1.0f, 5.0f}, {1.0f, 10.0f}, {1.0f, 7.0f}, {2.0f, 0.0f}}, before,
                                after);
                for (int i = 0; i < s.getNumKeys(); ++i) {
                    EXPECT_TRUE(std::isfinite(s.getKey(i).tangentIn)) << i;
                    EXPECT_TRUE(std::isfinite(s.getKey(i).tangentOut)) << i;
                }
                for (float t = -3.0f; t <= 5.0f; t += 0.125f)
                    EXPECT_TRUE(std::isfinite(s.getValue(t))) << type << before << after << " at " << t;
            }
        }
    }
    // Either side of the jump the curve follows its own segment; a smooth key beside a
    // zero-length segment takes the other segment's slope, like an end key.
    Spline jump(Spline::TYPE_SMOOTH, true);
    jump.addKey(Key(0.0f, 0.0f));
    jump.addKey(Key(1.0f, 10.0f));
    jump.addKey(Key(2.0f, 0.0f));
    // The new key at time 1 goes after the existing (1, 10), at index 2.
    EXPECT_EQ(jump.addKey(Key(1.0f, 5.0f)), 2);
    // Key 1 takes the slope of segment 0, value change 10 over length 1, and gets 0 toward the
    // zero-length side; key 2 gets -5 from segment 2.
    EXPECT_FLOAT_EQ(jump.getKey(1).tangentIn, 10.0f);
    EXPECT_FLOAT_EQ(jump.getKey(1).tangentOut, 0.0f);
    EXPECT_FLOAT_EQ(jump.getKey(2).tangentIn, 0.0f);
    EXPECT_FLOAT_EQ(jump.getKey(2).tangentOut, -5.0f);
    // Segment 0 from 0 to 10 with tangents 10 and 10 is a straight line, so the midpoint is 5;
    // segment 2 from 5 to 0 gives 2.5 likewise.
    EXPECT_FLOAT_EQ(jump.getValue(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(jump.getValue(1.5f), 2.5f);
    EXPECT_FLOAT_EQ(jump.getValue(1.0f), 10.0f) << "the zero-length segment holds its first key";
}

TEST(SplineDegenerateTest, RepeatOverAZeroLengthSpanHoldsTheEndValues)
{
    for (int type : kTypes) {
        for (int mode : {Spline::REPEAT_IDENTICAL, Spline::REPEAT_ADDED}) {
            // All keys at time 2 leave a zero-length period, so no wrapping is possible and each
            // side holds its end value.
            Spline s = make(type, {{2.0f, 1.0f}, {2.0f, 4.0f}, {2.0f, 6.0f}}, mode, mode);
            const float first = s.getKey(0).value;
            const float last = s.getKey(s.getNumKeys() - 1).value;
            EXPECT_EQ(s.getValue(1.0f), first);
            EXPECT_EQ(s.getValue(-50.0f), first);
            EXPECT_EQ(s.getValue(3.0f), last);
            EXPECT_EQ(s.getValue(1e9f), last);
            EXPECT_TRUE(std::isfinite(s.getValue(2.0f)));
        }
    }
}

TEST(SplineDegenerateTest, KeysWrittenOutOfOrderAreNeverReadPastTheEnd)
{
    // A caller that writes a time through getKey and forgets updateKey breaks the order;
    // the lookups must still stay inside the keys.
    for (int type : kTypes) {
        // Times 9 and -9 put keys 1 and 3 out of order on purpose.
        Spline s = make(type, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 3.0f}, {4.0f, 4.0f}});
        s.getKey(1).time = 9.0f;
        s.getKey(3).time = -9.0f;
        Spline nanLast = make(type, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}});
        // A NaN last time breaks every comparison against the end of the span.
        nanLast.getKey(2).time = kNaN;
        for (float t = -1.0f; t <= 5.0f; t += 0.25f) {
            for (const Spline* c : {&s, &nanLast}) {
                // The code must be -1, -2 or a segment index from 0 to count - 2, the last index
                // that still has a following key.
                int segment = c->findSegment(t);
                EXPECT_TRUE(segment == -1 || segment == -2 || (segment >= 0 && segment <= c->getNumKeys() - 2))
                    << segment;
                // The value itself is ignored; the call only has to stay inside the keys.
                c->getValue(t);
            }
        }
    }
}
