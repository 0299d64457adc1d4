/*
 * A MeshScene drawing the "Plane" mesh of terrain/terrain.q3d once, at (0, −0.1, −122.5), scaled
 * 3.5.
 */
#include "zlv_terrain.h"

Terrain::Terrain() : MeshScene("terrain/terrain.q3d", "Plane", makePlacements())
{
}

Terrain::~Terrain() = default;

std::vector<MeshPlacement> Terrain::makePlacements()
{
    return {{kelmora::Vector3f(0.0f, -0.1f, -122.5f), kelmora::Vector3f(1, 1, 1) * 3.5f}};
}
