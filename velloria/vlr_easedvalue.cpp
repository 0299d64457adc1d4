/*
 * Moves from the value reached so far to a new target over mDuration seconds, along
 * sin(progress·π/2), which is fast at first and slow near the target. The first evaluate after set
 * starts the clock.
 */
#include "vlr_easedvalue.h"

#include <cmath>

namespace zolvane::velloria {

void EasedValue::setSpeed(float speed)
{
    if (speed > 0.0f)
        mDuration = 1.0f / speed;
}

void EasedValue::set(float value, bool immediate)
{
    mStart = mCurrent;
    mTarget = value;
    if (immediate) {
        mStartTime = mFirstEvaluationTime;
        mStart = mTarget = mCurrent = value;
    } else {
        mStartTime = -10.0f;
    }
}

float EasedValue::evaluate(float now, bool final)
{
    if (mStartTime < 0.0f)
        mStartTime = now;
    if (now > mStartTime + mDuration || final || mDisabled)
        return mTarget;
    if (!mFirstEvaluationSeen) {
        mFirstEvaluationTime = now;
        mFirstEvaluationSeen = true;
    }
    // Example: from 0 to 10 with a duration of 0.3, at 0.15 s progress is 0.5 and the value is
    // sin(π/4)·10 ≈ 7.07.
    const float progress = (now - mStartTime) / mDuration;
    const float value = mStart + std::sin(progress * 3.14159265358979323846f / 2.0f) * (mTarget - mStart);
    mCurrent = value;
    return value;
}

} // namespace zolvane::velloria
