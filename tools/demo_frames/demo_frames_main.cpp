// demo_frames <folder> [count [width height]]: renders frames of the programme anew into
// <folder>/<width>x<height>/frame.NNNNNN.png (under Xvfb), for the benchmarks to read.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "demo_frames.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: demo_frames <folder> [count [width height]]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 12;
    const int width = argc > 4 ? std::atoi(argv[3]) : 1280;
    const int height = argc > 4 ? std::atoi(argv[4]) : 720;
    if (count <= 0 || width <= 0 || height <= 0 || height % 2 != 0) {
        std::fprintf(stderr, "demo_frames: count, width and height must be positive, the height even\n");
        return 2;
    }
    std::filesystem::remove_all(std::filesystem::path(argv[1]) /
                                (std::to_string(width) + "x" + std::to_string(height)));
    zolvane::tools::cachedDemoFrames(ZOLVANE_DATA_DIR, argv[1], width, height, count);
    return 0;
}
