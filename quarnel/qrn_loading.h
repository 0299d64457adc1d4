// The loading phase's progress reporter and the cancellation that closing the window causes.
#pragma once

#include <exception>

#include "qrn_effect.h"

namespace zolvane::display {
class DisplayGL;
}

namespace zolvane::quarnel {

class Quarnel;

// Thrown by the reporter when the window closed during an effect's set-up; only the loading
// phase catches it.
class UserCancelledException : public std::exception {
public:
    const char* what() const noexcept override { return "loading cancelled"; }
};

// Maps an effect's own progress onto its share [from, to] of the bar and redraws the loading
// screen at most once per second of display time.
class SetupEffectProgressUpdate : public EffectProgressUpdate {
public:
    SetupEffectProgressUpdate(display::DisplayGL* display, Quarnel* engine, float from, float to);

    void update(float fraction) override;

    float getFrom() const { return mFrom; }
    float getTo() const { return mTo; }

private:
    display::DisplayGL* mDisplay;
    Quarnel* mEngine;
    float mFrom;
    float mTo;
    float mLastRedraw;
};

// How much of ring 0 (left), 1 (middle) or 2 (right) is lit at a progress of 0..1: the left
// ring fills in the first third, the right one in the second, the middle one in the last.
float loadingRingFill(int ring, float progress);

} // namespace zolvane::quarnel
