/*
 * Implements one animated float: keys with left and right handles, a way to interpolate between
 * keys (constant, linear or Bezier) and a way to extrapolate beyond them (constant, linear, cyclic
 * or cyclic with offset). Loading reads two mode bytes and then 24-byte keys, and for Bezier it
 * shortens handles that reach past their segment. Evaluating maps a time outside the keys by the
 * extrapolation mode, finds the segment holding it, and interpolates; for Bezier it first solves
 * the time cubic for the curve parameter. mCachedSegment is changed even by const evaluation and
 * is reset whenever the keys change.
 */
#include "q3d_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zolvane::q3d {

namespace {

// Six 4-byte floats per key.
constexpr uint32_t kKeyBytes = 24;

double cbrtSigned(double v)
{
    // This branch avoids taking the log of 0. Example: -8 gives -exp(log 8 / 3) = -2.
    if (v == 0)
        return 0;
    if (v < 0)
        return -std::exp(std::log(-v) / 3);
    return std::exp(std::log(v) / 3);
}

float bezier(float u, float p0, float p1, float p2, float p3)
{
    float r = 1 - u;
    // At u = 0 this gives p0 and at u = 1 it gives p3.
    return r * r * r * p0 + 3 * u * r * r * p1 + 3 * u * u * r * p2 + u * u * u * p3;
}

} // namespace

Curve::Curve()
{
    reset();
}

void Curve::reset()
{
    mDefault = 0;
    mInterpolation = INTERPOLATION_CONSTANT;
    mExtrapolation = EXTRAPOLATION_CONSTANT;
    mKeys.clear();
    mCachedSegment = -1;
}

void Curve::setKeys(const std::vector<CurveKey>& keys)
{
    mKeys = keys;
    mCachedSegment = -1;
}

void Curve::loadChunk(chunklib::ReadBuffer& reader)
{
    uint8_t interpolation = static_cast<uint8_t>(mInterpolation);
    uint8_t extrapolation = static_cast<uint8_t>(mExtrapolation);
    // If the chunk ends first, the current modes are kept.
    reader.load(&interpolation);
    reader.load(&extrapolation);
    mInterpolation = interpolation;
    mExtrapolation = extrapolation;

    // Counted from what is really left, so a lying length cannot allocate beyond the block.
    mKeys.assign(reader.getBytesLeft() / kKeyBytes, CurveKey());
    for (CurveKey& key : mKeys) {
        reader.load(&key.leftTime);
        reader.load(&key.leftValue);
        reader.load(&key.time);
        reader.load(&key.value);
        reader.load(&key.rightTime);
        reader.load(&key.rightValue);
    }
    mCachedSegment = -1;
    if (mInterpolation == INTERPOLATION_BEZIER)
        correctHandles();
}

void Curve::correctHandles()
{
    for (size_t k = 0; k + 1 < mKeys.size(); ++k) {
        CurveKey& a = mKeys[k];
        CurveKey& b = mKeys[k + 1];
        float h1Time = a.time - a.rightTime;
        float h1Value = a.value - a.rightValue;
        float h2Time = b.time - b.leftTime;
        float h2Value = b.value - b.leftValue;
        float span = b.time - a.time;
        // Example: a key at time 0 with rightTime 3 and a key at 4 with leftTime 1 give sum 6 >
        // span 4, so f = 2/3 and both handles move to time 2. Each value offset is scaled by the
        // same factor.
        float sum = std::fabs(h1Time) + std::fabs(h2Time);
        if (sum != 0 && sum > span) {
            float f = span / sum;
            a.rightTime = a.time - f * h1Time;
            a.rightValue = a.value - f * h1Value;
            b.leftTime = b.time - f * h2Time;
            b.leftValue = b.value - f * h2Value;
        }
    }
}

void Curve::writeChunk(chunklib::WriteBuffer& writer, uint16_t id) const
{
    // A curve with no keys writes no chunk at all, so a later load keeps the defaults.
    if (mKeys.empty())
        return;
    writer.openChunk(id);
    uint8_t interpolation = static_cast<uint8_t>(mInterpolation);
    uint8_t extrapolation = static_cast<uint8_t>(mExtrapolation);
    writer.store(&interpolation);
    writer.store(&extrapolation);
    for (const CurveKey& key : mKeys) {
        writer.store(&key.leftTime);
        writer.store(&key.leftValue);
        writer.store(&key.time);
        writer.store(&key.value);
        writer.store(&key.rightTime);
        writer.store(&key.rightValue);
    }
    writer.closeChunk();
}

float Curve::getEndTime() const
{
    // This is the time of the last key as stored.
    return mKeys.empty() ? 0.0f : mKeys.back().time;
}

bool Curve::isConstant() const
{
    // A single key with non-constant extrapolation can still change over time.
    return mKeys.empty() || (mKeys.size() == 1 && mExtrapolation == EXTRAPOLATION_CONSTANT);
}

int Curve::findSegment(float x) const
{
    const int n = static_cast<int>(mKeys.size());
    // With two keys there is only segment 0. Callers need at least two keys.
    if (n == 2)
        return 0;
    int c = mCachedSegment;
    if (c >= 0 && c + 1 < n) {
        if (mKeys[c].time <= x && x < mKeys[c + 1].time)
            return c;
        // Checking the next segment keeps forward playback from searching.
        if (c + 2 < n && mKeys[c + 1].time <= x && x < mKeys[c + 2].time) {
            mCachedSegment = c + 1;
            return c + 1;
        }
    }
    mCachedSegment = -1;
    // Segment i covers key i's time up to, but not including, key i+1's time. Example: times 0, 1,
    // 2, 3 and x = 2.5 probe mid 1 and then mid 2, which is returned. If x is outside every
    // segment, the last segment probed is returned.
    int lo = 0;
    int hi = n - 2;
    int mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        mCachedSegment = mid;
        if (x < mKeys[mid].time)
            hi = mid - 1;
        else if (x >= mKeys[mid + 1].time)
            lo = mid + 1;
        else
            break;
    }
    return mid;
}

float Curve::evaluate(float t) const
{
    const size_t n = mKeys.size();
    if (n == 0)
        return mDefault;
    const CurveKey& first = mKeys.front();
    const CurveKey& last = mKeys.back();
    const float t0 = first.time;
    const float tn = last.time;
    const float span = tn - t0;
    float offset = 0;
    float x = t;

    // Keys that all share one time have no period: they hold their value, like constant
    // extrapolation, instead of dividing by zero.
    if (t < t0 || t >= tn) {
        const bool before = t < t0;
        const CurveKey& end = before ? first : last;
        const float endTime = before ? t0 : tn;
        switch (mExtrapolation) {
        case EXTRAPOLATION_CONSTANT:
            return end.value;
        case EXTRAPOLATION_LINEAR: {
            if (mInterpolation == INTERPOLATION_CONSTANT)
                return end.value;
            float handleTime = before ? end.leftTime : end.rightTime;
            float handleValue = before ? end.leftValue : end.rightValue;
            if (handleTime == endTime)
                return end.value;
            // Example: last key (2, 5) with right handle (3, 7) and t = 4 give f = 2 and 5 × (-1)
            // + 2 × 7 = 9.
            float f = (t - endTime) / (handleTime - endTime);
            return end.value * (1 - f) + f * handleValue;
        }
        case EXTRAPOLATION_CYCLIC:
            if (n == 1)
                return first.value;
            if (span == 0)
                return end.value;
            // Example: t0 = 0, span 2. t = -0.5 maps to 2 - 0.5 = 1.5, and t = 5 maps to fmod(5,
            // 2) = 1.
            x = before ? t0 + span + std::fmod(t - t0, span) : t0 + std::fmod(t - t0, span);
            break;
        case EXTRAPOLATION_CYCLIC_OFFSET: {
            if (n == 1)
                return first.value;
            if (span == 0)
                return end.value;
            // Kept in floating point: a far time must not overflow an integer.
            double c = std::floor(static_cast<double>(t - t0) / span);
            x = static_cast<float>(t - c * span);
            // Example: keys (0, 0) and (2, 1) with t = 5 give c = 2, x = 1 and offset 2. With t =
            // -1 they give c = -1, x = 1 and offset -1.
            offset = static_cast<float>(c * (last.value - first.value));
            break;
        }
        default:
            break;
        }
    }

    if (n == 1)
        return first.value;
    const int i = findSegment(x);
    const CurveKey& s = mKeys[i];
    const CurveKey& e = mKeys[i + 1];
    // This only prints a message, and evaluation continues with segment i.
    if (x < s.time || x >= e.time)
        std::printf("error (%f,%f),%f!\n", s.time, e.time, x);

    switch (mInterpolation) {
    case INTERPOLATION_BEZIER: {
        double roots[3];
        // The time curve is solved for the parameter, and the first accepted root is used on the
        // value curve.
        if (solveForTime(x, s.time, s.rightTime, e.leftTime, e.time, roots) > 0)
            return offset + bezier(static_cast<float>(roots[0]), s.value, s.rightValue, e.leftValue, e.value);
        std::printf("error, solveForTime returned zero\n");
        return offset + s.value;
    }
    case INTERPOLATION_LINEAR: {
        if (e.time == s.time)
            return offset + s.value;
        // Example: keys (0, 10) and (4, 20) at x = 1 give w = 0.25 and 12.5.
        float w = (x - s.time) / (e.time - s.time);
        return offset + s.value * (1 - w) + w * e.value;
    }
    default:
        // Constant interpolation holds the value of the segment's first key until the next key.
        return offset + s.value;
    }
}

int Curve::solveForTime(double x, double q0, double q1, double q2, double q3, double roots[3])
{
    double candidates[3];
    int found = 0;
    // These are the coefficients of c3 u³ + c2 u² + c1 u + c0 = 0, the Bezier time at parameter u
    // minus x. Example: handles at 0, 1/3, 2/3 and 1 make c2 and c3 zero, so u = x.
    const double c0 = q0 - x;
    const double c1 = 3 * (q1 - q0);
    const double c2 = 3 * (q0 - 2 * q1 + q2);
    const double c3 = q3 - q0 + 3 * (q1 - q2);

    if (c3 != 0) {
        // Dividing by c3 and shifting by a leaves the depressed cubic with coefficients p and q.
        // The sign of d selects one real root, a repeated root or three real roots.
        const double a = c2 / c3 / 3;
        const double b = c1 / c3;
        const double c = c0 / c3;
        const double p = b / 3 - a * a;
        const double q = (2 * a * a * a - a * b + c) / 2;
        const double d = q * q + p * p * p;
        if (d > 0) {
            double t = std::sqrt(d);
            candidates[found++] = cbrtSigned(-q - t) + cbrtSigned(-q + t) - a;
        } else if (d == 0) {
            double t = cbrtSigned(-q);
            candidates[found++] = 2 * t - a;
            candidates[found++] = -t - a;
        } else {
            // Rounding can push the ratio a hair outside acos's domain.
            double ratio = std::clamp(-q / std::sqrt(-p * p * p), -1.0, 1.0);
            double phi = std::acos(ratio);
            double t = std::sqrt(-p);
            double m = std::cos(phi / 3);
            double k = std::sqrt(std::max(0.0, 3 - 3 * m * m));
            candidates[found++] = 2 * t * m - a;
            candidates[found++] = -t * (m + k) - a;
            candidates[found++] = -t * (m - k) - a;
        }
    } else if (c2 != 0) {
        double disc = c1 * c1 - 4 * c2 * c0;
        if (disc > 0) {
            candidates[found++] = (-c1 - std::sqrt(disc)) / (2 * c2);
            candidates[found++] = (std::sqrt(disc) - c1) / (2 * c2);
        } else if (disc == 0) {
            candidates[found++] = -c1 / (2 * c2);
        }
    } else if (c1 != 0) {
        candidates[found++] = -c0 / c1;
    } else {
        // When every coefficient is zero, every u fits, and 0 is reported.
        if (c0 == 0) {
            roots[0] = 0;
            return 1;
        }
        return 0;
    }

    int accepted = 0;
    for (int i = 0; i < found; ++i)
        if (candidates[i] >= -1e-10 && candidates[i] <= 1.000001)
            roots[accepted++] = candidates[i];
    return accepted;
}

} // namespace zolvane::q3d
