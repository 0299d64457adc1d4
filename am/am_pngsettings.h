// The PNG encoder's zlib level and row filters, chosen for frame dumping: far faster than
// libpng's defaults with files only slightly larger (measured by bench_framedump).
#pragma once

#include <png.h>

namespace am {

constexpr int kPngCompressionLevel = 6;
constexpr int kPngFilters = PNG_ALL_FILTERS;

} // namespace am
