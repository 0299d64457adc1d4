// Degree to radian conversion; the library itself works in radians only.
#pragma once

namespace zolvane {
namespace kelmora {

constexpr float kPi = 3.14159265358979323846f;

inline float degToRad(float degrees)
{
    return degrees * 0.017453292f;
}

inline double degToRad(double degrees)
{
    return degrees * 0.017453292519943295;
}

} // namespace kelmora
} // namespace zolvane
