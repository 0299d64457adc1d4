// Small original meshes for scene files: a box, a grid plane and a subdivided sphere,
// each with one UV layer and one submesh.
#pragma once

#include "q3d_mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zolvane::q3dgen {

// A mesh of the given vertices (each pointing into positions), their UVs as the one layer
// "uv0", and one submesh of the triangles (three vertex indices each), boxes computed.
std::unique_ptr<q3d::Mesh> buildMesh(const std::string& name, const std::vector<q3d::Vector3>& positions,
                                     const std::vector<q3d::Vertex>& vertices, const std::vector<q3d::UVElement>& uvs,
                                     const std::vector<uint32_t>& triangles);

// A cube of edge size around the origin: 8 shared corners, 4 vertices per side with the
// side's normal, 12 triangles.
std::unique_ptr<q3d::Mesh> makeBox(const std::string& name, float size);

// A square of cells x cells quads in the x-z plane facing +y, (cells + 1)^2 vertices.
std::unique_ptr<q3d::Mesh> makeGrid(const std::string& name, int cells, float size);

// An icosahedron subdivided the given number of times and pushed out to the radius.
std::unique_ptr<q3d::Mesh> makeSphere(const std::string& name, int subdivisions, float radius);

} // namespace zolvane::q3dgen
