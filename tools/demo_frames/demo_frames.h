// A handful of frames of the real programme, evenly spread over it, for the benchmarks that
// encode frames. Rendering needs a display: run under Xvfb.
#pragma once

#include <string>
#include <vector>

namespace zolvane::tools {

struct DemoFrame {
    int width = 0;
    int height = 0;
    // BGRA, rows top-down, as the engine captures them.
    std::vector<unsigned char> bgra;
};

// Plays the programme from dataDir at a fixed step in a width x height window and keeps
// `count` frames spread over its first minute.
std::vector<DemoFrame> renderDemoFrames(const std::string& dataDir, int width, int height, int count);

// The frames an earlier call saved in cacheDir (PNG files), else renders and saves them.
std::vector<DemoFrame> cachedDemoFrames(const std::string& dataDir, const std::string& cacheDir, int width, int height,
                                        int count);

// The same with the data folder and the build tree's cache of this build.
std::vector<DemoFrame> benchDemoFrames(int width, int height, int count);

} // namespace zolvane::tools
