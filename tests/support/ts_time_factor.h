// The time factor of the tests: every deadline and budget of a test is written for a quiet
// machine of 8 cores and a Release build, and multiplied by ZOLVANE_TEST_TIME_FACTOR, which
// ctest gives every test from the machine it runs on (tests/support/ts_time_factor.cmake).
#pragma once

#include <chrono>

namespace zolvane::test {

// The factor; 1 when the variable is not set (a test run outside ctest). Throws an Exception
// when it holds no number above 0.
double timeFactor();

// The bound times the factor.
std::chrono::steady_clock::duration scaled(std::chrono::duration<double> bound);

// The moment the bound, times the factor, from now.
std::chrono::steady_clock::time_point deadlineIn(std::chrono::duration<double> bound);

} // namespace zolvane::test
