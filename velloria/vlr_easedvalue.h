// A float that moves to a new target over a short time along a sine ease-out curve.
#pragma once

namespace zolvane::velloria {

class EasedValue {
public:
    // duration = 1 / speed; nothing for a speed that is not positive.
    void setSpeed(float speed);
    // immediate: the value jumps; otherwise the animation starts at the next evaluation.
    void set(float value, bool immediate);
    // now in seconds; final returns the target at once.
    float evaluate(float now, bool final);
    void setDisabled(bool disabled) { mDisabled = disabled; }

    float getTarget() const { return mTarget; }
    float getDuration() const { return mDuration; }

private:
    float mDuration = 0.3f;
    float mStart = 0.0f;
    float mTarget = 0.0f;
    float mCurrent = 0.0f;
    float mFirstEvaluationTime = 0.0f;
    float mStartTime = -10.0f; // negative: set by the next evaluation
    bool mFirstEvaluationSeen = false;
    bool mDisabled = false;
};

} // namespace zolvane::velloria
