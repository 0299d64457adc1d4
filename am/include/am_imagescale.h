// Scaling BGRA pixels to another size.
#pragma once

#include <cstdint>

namespace zolvane::am {

// Each target pixel is the average of the source area it covers (a box filter), so a much
// smaller target still takes every source pixel into account, and a larger one repeats them.
// Rows are packed (width * 4 bytes). A source without pixels gives a black, opaque target.
void scalePixels(const unsigned char* from, int32_t fromWidth, int32_t fromHeight, unsigned char* to, int32_t toWidth,
                 int32_t toHeight);

} // namespace zolvane::am
