/*
 * Resizes BGRA pixels by area averaging: each target pixel is the mean of the source pixels its
 * footprint covers, weighted by the covered fraction. footprints computes these once per axis;
 * scalePixels filters along the rows into floats of target width and source height, then down the
 * columns into the target bytes.
 */
#include "am_imagescale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zolvane::am {

namespace {

// The source pixels one target pixel covers along one axis, with the share of each.
struct Footprint {
    int32_t first = 0;
    std::vector<float> weights;
};

// Weights are divided by scale so each footprint sums to 1. From 4 to 3 (scale 1.333), pixel 0
// spans 0 to 1.333, giving source 0 weight 0.75 and source 1 weight 0.25. From 2 to 4 (scale 0.5),
// pixel 1 spans 0.5 to 1, giving source 0 weight 1.
std::vector<Footprint> footprints(int32_t from, int32_t to)
{
    std::vector<Footprint> result(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    for (int32_t t = 0; t < to; ++t) {
        const double begin = t * scale;
        const double end = (t + 1) * scale;
        Footprint& footprint = result[static_cast<size_t>(t)];
        // min and clamp keep both ends inside the source when rounding pushes begin or end past
        // it.
        footprint.first = std::min(from - 1, static_cast<int32_t>(std::floor(begin)));
        const int32_t last = std::clamp(static_cast<int32_t>(std::ceil(end)) - 1, footprint.first, from - 1);
        for (int32_t s = footprint.first; s <= last; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
            // A rounding error cannot give a negative share.
            footprint.weights.push_back(static_cast<float>(std::max(covered, 0.0) / scale));
        }
    }
    return result;
}

} // namespace

void scalePixels(const unsigned char* from, int32_t fromWidth, int32_t fromHeight, unsigned char* to, int32_t toWidth,
                 int32_t toHeight)
{
    // An empty target is left untouched.
    if (toWidth <= 0 || toHeight <= 0)
        return;
    const size_t targetBytes = static_cast<size_t>(toWidth) * static_cast<size_t>(toHeight) * 4;
    if (from == nullptr || fromWidth <= 0 || fromHeight <= 0) {
        for (size_t i = 0; i < targetBytes; ++i)
            to[i] = i % 4 == 3 ? 255 : 0;
        return;
    }
    const std::vector<Footprint> columns = footprints(fromWidth, toWidth);
    const std::vector<Footprint> rows = footprints(fromHeight, toHeight);

    // Along the rows first, into floats of the target's width and the source's height.
    std::vector<float> narrowed(static_cast<size_t>(toWidth) * static_cast<size_t>(fromHeight) * 4);
    for (int32_t y = 0; y < fromHeight; ++y) {
        const unsigned char* row = from + static_cast<size_t>(y) * static_cast<size_t>(fromWidth) * 4;
        float* out = narrowed.data() + static_cast<size_t>(y) * static_cast<size_t>(toWidth) * 4;
        for (int32_t x = 0; x < toWidth; ++x) {
            const Footprint& footprint = columns[static_cast<size_t>(x)];
            float sum[4] = {};
            for (size_t k = 0; k < footprint.weights.size(); ++k) {
                const unsigned char* pixel = row + (static_cast<size_t>(footprint.first) + k) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += footprint.weights[k] * pixel[c];
            }
            std::copy(sum, sum + 4, out + static_cast<size_t>(x) * 4);
        }
    }
    // Then down the columns into the target.
    const size_t stride = static_cast<size_t>(toWidth) * 4;
    for (int32_t y = 0; y < toHeight; ++y) {
        const Footprint& footprint = rows[static_cast<size_t>(y)];
        unsigned char* out = to + static_cast<size_t>(y) * stride;
        for (size_t i = 0; i < stride; ++i) {
            float sum = 0.0f;
            for (size_t k = 0; k < footprint.weights.size(); ++k)
                sum += footprint.weights[k] * narrowed[(static_cast<size_t>(footprint.first) + k) * stride + i];
            // Rounded and clamped because float sums can land slightly outside 0 to 255.
            out[i] = static_cast<unsigned char>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
}

} // namespace zolvane::am
