// The effect the engine's own runs draw: a moving gradient over the whole window and, in the
// top-left corner, a block whose colour spells the local time in hundredths of a second
// (red the low byte, green the high byte), so that a captured frame tells when it was drawn.
// A value track dims the gradient, a colour track tints it and a beat track flashes it, so
// that runs edit and save real tracks.
#pragma once

#include <functional>
#include <vector>

#include "qrn_color.h"
#include "qrn_effect.h"
#include "qrn_spline.h"
#include "qrn_trigger.h"

namespace zolvane::test {

class EngineTestEffect : public quarnel::Effect {
public:
    static constexpr int kTimeCodeSize = 16;

    EngineTestEffect();

    void setup() override;
    void renderPass(float time, float step, float fraction, int pass) override;

    // The time a time-code colour spells.
    static int timeCode(float time);
    static float decodeTimeCode(unsigned char red, unsigned char green);

    // Local times of the update-pass calls, in order.
    std::vector<float> frameTimes;
    int setups = 0;
    // Runs after each drawn frame's composite pass with the number of frames drawn so far.
    std::function<void(int)> afterFrame;

    quarnel::Spline level;
    quarnel::Color tint;
    quarnel::Trigger beat;

private:
    float mFlash = 0.0f;
};

} // namespace zolvane::test
