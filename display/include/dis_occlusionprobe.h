// Finds out, before they are drawn, which parts of a scene would leave no pixel. Each part's
// box stands in for it as a flat rectangle over the box's whole screen extent (widened by a
// margin for wide lines), at the depth of the box's nearest corner, tested against the depth
// buffer as it is with an occlusion query, nothing written. Every fragment of the part would lie
// within that rectangle and at least as deep: where the rectangle passes no sample, the part
// would fail the depth test everywhere, so leaving it out changes no pixel. A box reaching to
// or behind the near plane is never hidden.
#pragma once

#include <vector>

#include "km_matrix.h"
#include "km_vector3.h"

namespace zolvane::display {

class DisplayGL;
class OcclusionQueries;

class OcclusionProbe {
public:
    struct Box {
        kelmora::Vector3T<float> lo;
        kelmora::Vector3T<float> hi;
    };

    // The stand-in of a box in normalized device coordinates; testable is false when the box
    // reaches to or behind the near plane (it may then cover any pixel at any depth).
    struct Proxy {
        bool testable = false;
        float left = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        float top = 0.0f;
        float depth = 0.0f;
    };

    // The rectangle is widened by marginPixels on every side of a viewport of that size, and
    // brought nearer by a little more than the depth buffer's rounding.
    static Proxy makeProxy(const kelmora::Matrix4f& projection, const kelmora::Matrix4f& modelView, const Box& box,
                           int viewportWidth, int viewportHeight, float marginPixels);

    OcclusionProbe() = default;
    // Releases the queries: before the display goes.
    ~OcclusionProbe();
    OcclusionProbe(const OcclusionProbe&) = delete;
    OcclusionProbe& operator=(const OcclusionProbe&) = delete;

    // For each box (model coordinates of the model-view), whether it may show over what the
    // bound target's depth buffer holds now. Waits for the GL to draw what came before. Without
    // occlusion queries every box may show. Leaves no shader bound, and the colour and depth
    // writes and the matrices as it found them.
    std::vector<bool> mayShow(DisplayGL* display, const kelmora::Matrix4f& projection,
                              const kelmora::Matrix4f& modelView, const std::vector<Box>& boxes, float marginPixels);

    // Gives the queries back to the display that made them.
    void release();

private:
    // A resource of the display, made at the first probe.
    OcclusionQueries* mQueries = nullptr;
};

} // namespace zolvane::display
