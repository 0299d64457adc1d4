// Stopwatch over the display's clock.
#pragma once

namespace zolvane::display {

// Seconds since the windowing library was initialised (0 before that).
double getClockTime();

class Timer {
public:
    Timer();

    // The frozen time while paused, otherwise the time since the start.
    float getTime() const;
    // Moves the start so that getTime answers t now; pausing is not touched.
    void setTime(float t);
    // Freezes the current time. There is no resume.
    void pause();
    bool isPaused() const { return mPaused; }

    static void sleep(double seconds);

private:
    bool mPaused;
    float mStart;
    float mFrozen;
};

} // namespace zolvane::display
