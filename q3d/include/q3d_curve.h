// One animation channel of a scene file: keys with Bezier handles on a time axis.
#pragma once

#include "cl_readbuffer.h"
#include "cl_writebuffer.h"

#include <cstdint>
#include <vector>

namespace zolvane::q3d {

struct CurveKey {
    float leftTime = 0;
    float leftValue = 0;
    float time = 0;
    float value = 0;
    float rightTime = 0;
    float rightValue = 0;
};

class Curve {
public:
    enum Interpolation : int32_t {
        INTERPOLATION_CONSTANT = 0,
        INTERPOLATION_LINEAR = 1,
        INTERPOLATION_BEZIER = 2,
    };
    enum Extrapolation : int32_t {
        EXTRAPOLATION_CONSTANT = 0,
        EXTRAPOLATION_LINEAR = 1,
        EXTRAPOLATION_CYCLIC = 2,
        EXTRAPOLATION_CYCLIC_OFFSET = 3,
    };

    Curve();

    void reset();
    // Reads the payload of an open 0xFBx0 chunk; Bezier handles are shortened so that
    // every segment stays a function of time.
    void loadChunk(chunklib::ReadBuffer& reader);
    // Writes nothing at all without keys.
    void writeChunk(chunklib::WriteBuffer& writer, uint16_t id) const;

    float evaluate(float t) const;
    // The last key's time, 0 without keys.
    float getEndTime() const;
    bool isConstant() const;

    float getDefault() const { return mDefault; }
    void setDefault(float value) { mDefault = value; }
    int32_t getInterpolation() const { return mInterpolation; }
    void setInterpolation(int32_t mode) { mInterpolation = mode; }
    int32_t getExtrapolation() const { return mExtrapolation; }
    void setExtrapolation(int32_t mode) { mExtrapolation = mode; }
    int getNumKeys() const { return static_cast<int>(mKeys.size()); }
    const CurveKey& getKey(int index) const { return mKeys[index]; }
    const std::vector<CurveKey>& getKeys() const { return mKeys; }
    // Keys in time order; the handles are taken as given.
    void setKeys(const std::vector<CurveKey>& keys);

    // Parameters u of the cubic Bezier time q0..q3 where it equals x, packed into roots
    // in the order found; only roots in [-1e-10, 1.000001] count. Returns their number.
    static int solveForTime(double x, double q0, double q1, double q2, double q3, double roots[3]);

private:
    void correctHandles();
    int findSegment(float x) const;

    float mDefault;
    int32_t mInterpolation;
    int32_t mExtrapolation;
    std::vector<CurveKey> mKeys;
    mutable int32_t mCachedSegment;
};

} // namespace zolvane::q3d
