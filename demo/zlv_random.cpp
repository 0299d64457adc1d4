/*
 * A 32-bit linear congruential generator: each step sets the state to state · 69069 + 5, wrapping
 * modulo 2^32, and every draw takes one step. The floats, integers and vectors are all made from
 * next.
 */
#include "zlv_random.h"

#include <cmath>
#include <ctime>

Random::Random(uint32_t seed)
{
    this->seed(seed);
}

void Random::seed(uint32_t s)
{
    // Seeding steps twice past the seed, so the first draw returns the third state after it.
    mState = s != 0 ? s : static_cast<uint32_t>(std::clock());
    next();
    next();
}

uint32_t Random::next()
{
    mState = mState * 69069u + 5u;
    return mState;
}

float Random::getUnit()
{
    // The state divided by 2^32 − 1, so both 0 and 1 can come out.
    return static_cast<float>(next()) / static_cast<float>(getMax());
}

float Random::getFloat(float min, float max)
{
    const float span = max - min;
    return min + getUnit() * span;
}

uint32_t Random::getInt(uint32_t min, uint32_t max)
{
    // With min 0 and max 29 this is next() % 30.
    return min + next() % (max - min + 1u);
}

kelmora::Vector3f Random::getVector(float min, float max)
{
    const float z = getFloat(min, max);
    const float y = getFloat(min, max);
    const float x = getFloat(min, max);
    return kelmora::Vector3f(x, y, z);
}

kelmora::Vector3f Random::getUnitVector()
{
    const float u = getFloat(0.0f, 1.0f);
    const float v = getFloat(0.0f, 1.0f);
    const float z = 2.0f * v - 1.0f;
    // fmax keeps rounding from putting a tiny negative under the root when z is ±1.
    const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    const float angle = 6.2831855f * u;
    return kelmora::Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}
