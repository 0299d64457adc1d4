// Reading the image-driven effects' pictures: pixels are 32-bit BGRA values, so the red
// channel of a value v is (v >> 16) & 255.
#pragma once

#include <cstdint>

#include "am_image.h"
#include "zlv_names.h"

// Red of the pixel at index (row * width + column).
inline int redChannel(const am::ImageObject& image, int64_t index)
{
    return image.getData()[index * 4 + 2];
}
