/*
 * Places thirty copies of the mesh 10 units apart along z, from -150 to 140, each scaled (3, 1.5,
 * 1.5).
 */
#include "zlv_city.h"

City::City() : MeshScene("city/objects.q3d", "Valv", makePlacements())
{
}

City::~City() = default;

std::vector<MeshPlacement> City::makePlacements()
{
    std::vector<MeshPlacement> placements;
    for (int i = 0; i < 30; ++i)
        placements.push_back({kelmora::Vector3f(0.0f, -0.1f, 10.0f * i - 150.0f), kelmora::Vector3f(2, 1, 1) * 1.5f});
    return placements;
}
