/*
 * Parses ZOLVANE_TEST_TIME_FACTOR anew on every call and scales durations by it: scaled multiplies
 * a bound and casts it to the steady clock's tick, and deadlineIn adds that to now.
 */
#include "ts_time_factor.h"

#include "zlv_system.h"

#include <cmath>
#include <cstdlib>

namespace zolvane::test {

double timeFactor()
{
    const char* text = std::getenv("ZOLVANE_TEST_TIME_FACTOR");
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    // Text strtod cannot parse to its end, such as "2x" or "abc", leaves end on a character and
    // throws.
    if (*end != '\0' || !std::isfinite(factor) || factor <= 0.0)
        throw Exception("timeFactor; ZOLVANE_TEST_TIME_FACTOR is no number above 0 (%s)", text);
    return factor;
}

std::chrono::steady_clock::duration scaled(std::chrono::duration<double> bound)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(bound * timeFactor());
}

std::chrono::steady_clock::time_point deadlineIn(std::chrono::duration<double> bound)
{
    return std::chrono::steady_clock::now() + scaled(bound);
}

} // namespace zolvane::test
