// The view volume of a projection and a model-view, for leaving out geometry that lies
// wholly outside it: such geometry is clipped away entirely and draws no pixel, so the
// picture stays the same.
#pragma once

#include "km_matrix.h"
#include "km_vector3.h"

namespace zolvane::display {

class ClipVolume {
public:
    // The clip space of a vertex shader that computes projection x model-view x position.
    ClipVolume(const kelmora::Matrix4f& projection, const kelmora::Matrix4f& modelView);

    // True when the box (model coordinates) lies beyond one of the six clip planes. Boxes
    // within the rounding of the GL's own transform of a plane count as inside.
    bool excludes(const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize) const;

private:
    // A point p is inside a plane when value . (p, 1) >= 0; magnitude bounds the size of the
    // terms the GL adds up for it.
    struct Plane {
        float value[4];
        float magnitude[4];
    };
    Plane mPlanes[6];
};

} // namespace zolvane::display
