// The effects' pseudo-random numbers: a 32-bit linear congruential generator, so that an
// effect seeded with a constant looks the same on every run. A seed of 0 takes the
// processor time instead.
#pragma once

#include <cstdint>

#include "km_vector3.h"
#include "zlv_names.h"

class Random {
public:
    explicit Random(uint32_t seed);

    void seed(uint32_t s);
    uint32_t next();
    static uint32_t getMax() { return 4294967295u; }

    // In [0, 1]; 1 for the largest states.
    float getUnit();
    float getFloat(float min, float max);
    // Both bounds included; max >= min and a span below the whole 32-bit range.
    uint32_t getInt(uint32_t min, uint32_t max);
    // Three draws: z first, then y, then x.
    kelmora::Vector3f getVector(float min, float max);
    // Uniform on the unit sphere, two draws.
    kelmora::Vector3f getUnitVector();

    uint32_t getState() const { return mState; }

private:
    uint32_t mState = 0;
};
