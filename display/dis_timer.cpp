/*
 * Counts seconds as a float since construction or the last setTime, using getClockTime. pause
 * freezes the reported value, and sleep blocks the thread.
 */
#include "dis_timer.h"

#include <chrono>
#include <thread>

namespace zolvane::display {

Timer::Timer() : mPaused(false), mStart(static_cast<float>(getClockTime())), mFrozen(0.0f)
{
}

float Timer::getTime() const
{
    if (mPaused)
        return mFrozen;
    return static_cast<float>(getClockTime()) - mStart;
}

void Timer::setTime(float t)
{
    // Moves the start so that getTime returns t now.
    mStart = static_cast<float>(getClockTime()) - t;
}

void Timer::pause()
{
    mFrozen = getTime();
    mPaused = true;
}

void Timer::sleep(double seconds)
{
    if (seconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace zolvane::display
