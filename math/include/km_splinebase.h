// Key-framed curve: a value over time given by sorted keys, interpolated as steps,
// lines or cubic Hermite segments, and continued before and after the keys as a
// constant, a repetition, or a repetition shifted by the span's rise per period.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "zlv_system.h"

namespace zolvane {
namespace kelmora {

// Tangents are in value units per segment: already multiplied by the length of the
// adjacent segment.
template <class T>
class SplineBaseKey {
public:
    float time;
    T value;
    T tangentIn;
    T tangentOut;

    SplineBaseKey() : time(0.0f), value(0), tangentIn(0), tangentOut(0) {}
    SplineBaseKey(float time_, T value_, T tangentIn_ = T(0), T tangentOut_ = T(0))
        : time(time_), value(value_), tangentIn(tangentIn_), tangentOut(tangentOut_)
    {
    }

    SplineBaseKey operator+(const SplineBaseKey& o) const
    {
        return SplineBaseKey(time + o.time, value + o.value, tangentIn + o.tangentIn, tangentOut + o.tangentOut);
    }

    SplineBaseKey operator*(float s) const { return SplineBaseKey(time * s, value * s, tangentIn * s, tangentOut * s); }
};

template <class VALUETYPE, class KEYTYPE>
class SplineBase {
public:
    enum { TYPE_SQUARE = 0, TYPE_LINEAR = 1, TYPE_SMOOTH = 2 };
    enum { REPEAT_NONE = 0, REPEAT_IDENTICAL = 1, REPEAT_ADDED = 2 };

    explicit SplineBase(int32_t type = TYPE_SMOOTH, bool autoTangents = true)
        : mBefore(REPEAT_NONE), mAfter(REPEAT_NONE)
    {
        clear();
        mType = type;
        mAutoTangents = autoTangents;
    }

    // Keeps the repeat modes.
    void clear()
    {
        mKeys.clear();
        mMin = mMax = VALUETYPE(0);
        mLastSegment = -1;
        mAutoTangents = true;
        mType = TYPE_SQUARE;
    }

    // The tangents follow at the next change of the keys.
    void setType(int32_t type) { mType = type; }
    int32_t getType() const { return mType; }
    void setBefore(int32_t mode) { mBefore = mode; }
    int32_t getBefore() const { return mBefore; }
    void setAfter(int32_t mode) { mAfter = mode; }
    int32_t getAfter() const { return mAfter; }

    // Smallest and largest key value as of the last change of the keys.
    VALUETYPE getMin() const { return mMin; }
    VALUETYPE getMax() const { return mMax; }

    int getNumKeys() const { return (int)mKeys.size(); }
    bool hasKeys() const { return !mKeys.empty(); }

    // After writing a key's time or value, call updateKey.
    KEYTYPE& getKey(int index)
    {
        checkIndex("getKey", index);
        return mKeys[index];
    }

    const KEYTYPE& getKey(int index) const
    {
        checkIndex("getKey", index);
        return mKeys[index];
    }

    float getFirstTime() const { return mKeys.empty() ? 0.0f : mKeys.front().time; }
    float getLastTime() const { return mKeys.empty() ? 0.0f : mKeys.back().time; }

    // Inserts a copy in time order; a key at the time of existing keys goes after the
    // first of them that the search meets. Returns its index.
    int addKey(const KEYTYPE& key)
    {
        int segment = findSegment(key.time);
        mLastSegment = -1;
        if (mKeys.empty())
            mMin = mMax = key.value;
        int index;
        if (segment == -1)
            index = 0;
        else if (segment < 0)
            index = (int)mKeys.size();
        else
            index = segment + 1;
        mKeys.insert(mKeys.begin() + index, key);
        computeTangents();
        return index;
    }

    // Replaces every key by keys already sorted by time and computes range and tangents once:
    // loading many keys costs one pass instead of one per key.
    void setKeys(std::vector<KEYTYPE> keys)
    {
        mKeys = std::move(keys);
        mLastSegment = -1;
        if (mKeys.empty())
            mMin = mMax = VALUETYPE(0);
        computeTangents();
    }

    void removeKey(int index)
    {
        checkIndex("removeKey", index);
        mKeys.erase(mKeys.begin() + index);
        mLastSegment = -1;
        if (!mKeys.empty())
            computeTangents();
    }

    // Re-sorts key index after the caller changed it in place; returns its new index.
    int updateKey(int index)
    {
        checkIndex("updateKey", index);
        mLastSegment = -1;
        int n = (int)mKeys.size();
        bool afterPrevious = index == 0 || mKeys[index].time >= mKeys[index - 1].time;
        bool beforeNext = index == n - 1 || mKeys[index + 1].time >= mKeys[index].time;
        if (afterPrevious && beforeNext) {
            computeTangents();
            return index;
        }
        KEYTYPE key = mKeys[index];
        removeKey(index);
        return addKey(key);
    }

    VALUETYPE getValue(float time) const
    {
        if (mKeys.empty())
            return VALUETYPE(0);
        const KEYTYPE& firstKey = mKeys.front();
        const KEYTYPE& lastKey = mKeys.back();
        float first = firstKey.time;
        float last = lastKey.time;
        float period = last - first;
        VALUETYPE offset = VALUETYPE(0);
        // A span of no length cannot repeat; the end keys' values hold instead.
        if (period > 0.0f) {
            if (isRepeating(mAfter) && time > last) {
                float m = std::floor((time - last) / period) + 1.0f;
                time = time - period * m;
                if (mAfter == REPEAT_ADDED)
                    offset = m * (lastKey.value - firstKey.value);
            } else if (isRepeating(mBefore) && time < first) {
                float m = std::floor((first - time) / period) + 1.0f;
                time = time + period * m;
                if (mBefore == REPEAT_ADDED)
                    offset = m * (firstKey.value - lastKey.value);
            }
        }
        int segment = findSegment(time);
        if (segment == -1)
            return firstKey.value;
        if (segment < 0)
            return lastKey.value;
        const KEYTYPE& a = mKeys[segment];
        const KEYTYPE& b = mKeys[segment + 1];
        float length = b.time - a.time;
        // Keys at one time make a segment of no length: its first key's value holds.
        float u = length > 0.0f ? (time - a.time) / length : 0.0f;
        switch (mType) {
        case TYPE_LINEAR:
            return a.value * (1.0f - u) + b.value * u + offset;
        case TYPE_SMOOTH: {
            float u2 = u * u;
            float u3 = u * u2;
            return a.value * (2.0f * u3 - 3.0f * u2 + 1.0f) + a.tangentOut * (u3 - 2.0f * u2 + u) +
                   b.value * (3.0f * u2 - 2.0f * u3) + b.tangentIn * (u3 - u2) + offset;
        }
        default:
            return a.value + offset;
        }
    }

    // -3 without keys, -1 before the first key (NaN counts as before), -2 after the last
    // key or with one key, else the index of the segment's first key. A time equal to an
    // inner key's time may fall into either adjacent segment.
    int findSegment(float time) const
    {
        int n = (int)mKeys.size();
        if (n == 0)
            return -3;
        if (!(time >= mKeys[0].time))
            return -1;
        if (n == 1 || time > mKeys[n - 1].time)
            return -2;
        if (n == 2) {
            mLastSegment = 0;
            return 0;
        }
        // The checks above keep mid + 1 inside the keys: mid reaches n - 1 only when the
        // time exceeds the last key's, which returned already.
        int lo = 0;
        int hi = n - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (mKeys[mid].time <= time) {
                if (time <= mKeys[mid + 1].time) {
                    mLastSegment = mid;
                    return mid;
                }
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // Only keys whose times were written out of order (or NaN) get here.
        return -1;
    }

    // Range of the values and, for smooth curves with automatic tangents, every key's
    // tangents from the slopes of its neighbouring segments.
    void computeTangents()
    {
        if (mKeys.empty())
            return;
        mMin = mMax = mKeys[0].value;
        for (const KEYTYPE& key : mKeys)
            updateRange(key.value);
        if (!mAutoTangents || mType != TYPE_SMOOTH)
            return;
        int n = (int)mKeys.size();
        if (n == 1) {
            mKeys[0].tangentIn = mKeys[0].tangentOut = VALUETYPE(0);
            return;
        }
        const VALUETYPE rise = mKeys[n - 1].value - mKeys[0].value;
        for (int i = 0; i < n; ++i) {
            KEYTYPE& key = mKeys[i];
            if (i > 0 && i < n - 1) {
                setTangents(key, mKeys[i - 1].value, key.time - mKeys[i - 1].time, mKeys[i + 1].value,
                            mKeys[i + 1].time - key.time);
            } else if (i == 0) {
                if (isRepeating(mBefore)) {
                    // The key before is key n-2 one period earlier.
                    VALUETYPE shift = mBefore == REPEAT_ADDED ? rise : VALUETYPE(0);
                    setTangents(key, mKeys[n - 2].value - shift, mKeys[n - 1].time - mKeys[n - 2].time, mKeys[1].value,
                                mKeys[1].time - mKeys[0].time);
                } else {
                    key.tangentIn = VALUETYPE(0);
                    key.tangentOut = mKeys[1].value - key.value;
                }
            } else {
                if (isRepeating(mAfter)) {
                    // The key after is key 1 one period later.
                    VALUETYPE shift = mAfter == REPEAT_ADDED ? rise : VALUETYPE(0);
                    setTangents(key, mKeys[n - 2].value, mKeys[n - 1].time - mKeys[n - 2].time, mKeys[1].value + shift,
                                mKeys[1].time - mKeys[0].time);
                } else {
                    key.tangentIn = key.value - mKeys[n - 2].value;
                    key.tangentOut = VALUETYPE(0);
                }
            }
        }
    }

    void updateRange(VALUETYPE value)
    {
        if (mMin > value)
            mMin = value;
        if (value > mMax)
            mMax = value;
    }

private:
    void checkIndex(const char* operation, int index) const
    {
        if (index < 0 || index >= (int)mKeys.size())
            throw Exception("SplineBase::%s; key %d outside the %d keys", operation, index, (int)mKeys.size());
    }

    static bool isRepeating(int32_t mode) { return mode == REPEAT_IDENTICAL || mode == REPEAT_ADDED; }

    // The slope at a key is the mean of the slopes of its two segments. A segment of no
    // length (keys at one time) has no slope and is left out: the key then takes the
    // other segment's slope, as an end key would.
    static void setTangents(KEYTYPE& key, VALUETYPE previous, float toPrevious, VALUETYPE next, float toNext)
    {
        const VALUETYPE v = key.value;
        const bool hasPrevious = toPrevious > 0.0f;
        const bool hasNext = toNext > 0.0f;
        VALUETYPE slope = VALUETYPE(0);
        if (hasPrevious && hasNext)
            slope = 0.5f * (v - previous) / toPrevious + 0.5f * (next - v) / toNext;
        else if (hasPrevious)
            slope = (v - previous) / toPrevious;
        else if (hasNext)
            slope = (next - v) / toNext;
        key.tangentIn = hasPrevious ? slope * toPrevious : VALUETYPE(0);
        key.tangentOut = hasNext ? slope * toNext : VALUETYPE(0);
    }

    mutable int32_t mLastSegment;
    VALUETYPE mMin;
    VALUETYPE mMax;
    int32_t mType;
    int32_t mBefore;
    int32_t mAfter;
    std::vector<KEYTYPE> mKeys;
    bool mAutoTangents;
};

} // namespace kelmora
} // namespace zolvane
