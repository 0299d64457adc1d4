// The demo's scene meshes: a vaulted hall, a rolling ground and a slightly flattened ball.
#pragma once

#include "q3d_mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace zolvane::demoscenes {

// A barrel-vaulted hall on a plinth: 1 wide (x), 2 long (z), 1.8 high, arched gables facing
// +z and -z, four ribs over the vault. Flat sides, smooth vault.
std::unique_ptr<q3d::Mesh> makeHall(const std::string& name);

// A square ground of cells x cells quads, size wide, in the x-z plane: a flat valley along
// the z axis (just below y = 0) between rolling hills.
std::unique_ptr<q3d::Mesh> makeGround(const std::string& name, int cells, float size);

// A sphere of the radius, flattened along y, poles on the y axis.
std::unique_ptr<q3d::Mesh> makeBall(const std::string& name, int subdivisions, float radius);

// One scene file: the meshes and a scene "main" with one instance of each.
std::vector<char> sceneFile(const std::vector<const q3d::Mesh*>& meshes);

} // namespace zolvane::demoscenes
