// A row of thirty vaulted halls receding along z.
#pragma once

#include "zlv_meshscene.h"

class City : public MeshScene {
public:
    City();
    ~City() override;

    // Copy i at (0, -0.1, 10 i - 150), scaled (3, 1.5, 1.5).
    static std::vector<MeshPlacement> makePlacements();
};
