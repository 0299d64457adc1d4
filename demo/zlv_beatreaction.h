// A beat reaction: a value set on the frame of a beat that falls by 3 per second of frame
// time down to 0.
#pragma once

#include <algorithm>

// A step back in time (a seek while no music plays gives one) leaves the value as it is
// instead of raising it.
inline float fadeBeatReaction(float value, float timeStep)
{
    return std::max(value - 3.0f * std::max(timeStep, 0.0f), 0.0f);
}
