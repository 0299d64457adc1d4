// Plain libpng writing of BGRA frames straight to a file, as a program without the frame
// dumper would write them: the baseline of the dump benchmarks.
#pragma once

#include <string>

namespace zolvane::bench {

// level and filters -1 keep libpng's defaults. False when the file cannot be written.
bool writePngRaw(const std::string& name, const unsigned char* bgra, int width, int height, int level, int filters);

} // namespace zolvane::bench
