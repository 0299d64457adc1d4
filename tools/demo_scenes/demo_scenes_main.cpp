// Writes the demo's scene files into the data folder named on the command line.
#include "demo_scenes_shapes.h"

#include <cstdio>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::vector<char>& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = std::fclose(out) == 0 && written;
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace zolvane::demoscenes;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data directory>\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1];
    auto hall = makeHall("Valv");
    // Terrain scales the ground by 3.5 about z = -122.5: 200 wide it reaches z = 227.5, past
    // the last hall (z = 140) and the water camera's start (z = 150), at the same 2.5 per cell.
    auto ground = makeGround("Plane", 80, 200.0f);
    auto ball = makeBall("Sphere", 4, 20.0f);
    const std::pair<std::string, std::vector<char>> files[] = {
        {data + "/city/objects.q3d", sceneFile({hall.get()})},
        {data + "/terrain/terrain.q3d", sceneFile({ground.get()})},
        {data + "/water/sphereish.q3d", sceneFile({ball.get()})},
    };
    int failures = 0;
    for (const auto& file : files) {
        if (!writeFile(file.first, file.second)) {
            std::fprintf(stderr, "demo_scenes: could not write %s\n", file.first.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
