#include "dis_clipvolume.h"

#include <cmath>

namespace zolvane::display {

namespace {

// A box counts as outside only when it is beyond the plane by more than this share of the
// magnitudes that enter the GL's computation of the plane's value (it transforms in single
// precision too, in two steps and its own order); its rounding stays far below this.
constexpr float kMargin = 1.0e-4f;

kelmora::Matrix4f absolute(const kelmora::Matrix4f& matrix)
{
    kelmora::Matrix4f result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = std::fabs(matrix.m[i]);
    return result;
}

} // namespace

ClipVolume::ClipVolume(const kelmora::Matrix4f& projection, const kelmora::Matrix4f& modelView)
{
    kelmora::Matrix4f clip = modelView;
    clip.preMultiply(projection);
    // Bounds the magnitude of every intermediate term of projection x (model-view x p).
    kelmora::Matrix4f bound = absolute(modelView);
    bound.preMultiply(absolute(projection));
    // Inside means -w <= x, y, z <= w: w + x, w - x, w + y, w - y, w + z, w - z >= 0.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const float sign = side == 0 ? 1.0f : -1.0f;
            Plane& plane = mPlanes[2 * axis + side];
            for (int c = 0; c < 4; ++c) {
                // Row r, column c of a matrix: m[4c + r].
                plane.value[c] = clip.m[4 * c + 3] + sign * clip.m[4 * c + axis];
                plane.magnitude[c] = bound.m[4 * c + 3] + bound.m[4 * c + axis];
            }
        }
    }
}

bool ClipVolume::excludes(const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize) const
{
    const float h[3] = {std::fabs(halfSize.x), std::fabs(halfSize.y), std::fabs(halfSize.z)};
    const float p[3] = {centre.x, centre.y, centre.z};
    for (const Plane& plane : mPlanes) {
        // The box's corner furthest inside the plane.
        float value = plane.value[3];
        float magnitude = plane.magnitude[3];
        for (int i = 0; i < 3; ++i) {
            value += plane.value[i] * p[i] + std::fabs(plane.value[i]) * h[i];
            magnitude += plane.magnitude[i] * (std::fabs(p[i]) + h[i]);
        }
        if (value < -kMargin * magnitude)
            return true;
    }
    return false;
}

} // namespace zolvane::display
