#include "qrn_music.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zolvane::quarnel {

float MusicClock::follow(float stopwatch, float music, double now)
{
    const double elapsed = now - mFollowedAt;
    const bool first = !mFollowed;
    mFollowed = true;
    mFollowedAt = now;
    const float difference = music - stopwatch;
    // Also catches NaN: a clock without a last reading, or one that went back, takes the music.
    if (first || !(elapsed >= 0.0) || !(std::fabs(difference) < kJumpSeconds))
        return music;
    const double share = std::min(1.0, elapsed / static_cast<double>(kSlewSeconds));
    return std::min(stopwatch + static_cast<float>(share * static_cast<double>(difference)), music + kLeadSeconds);
}

double MusicClock::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace zolvane::quarnel
