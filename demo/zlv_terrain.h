// One large rolling ground mesh under the scenes.
#pragma once

#include "zlv_meshscene.h"

class Terrain : public MeshScene {
public:
    Terrain();
    ~Terrain() override;

    // One copy at (0, -0.1, -122.5), scaled 3.5.
    static std::vector<MeshPlacement> makePlacements();
};
