// Whole scene files made of the generated shapes, written with the scene format's writer.
#pragma once

#include "q3d_mesh.h"

#include <string>
#include <vector>

namespace zolvane::q3dgen {

// A file holding just these meshes.
std::vector<char> meshFile(const std::vector<const q3d::Mesh*>& meshes);

// A box with a material, a string entry and a scene of one node of every writable kind,
// with keyed curves of every interpolation and extrapolation mode.
std::vector<char> sceneFile();

// A grid with two vertex groups and a scene holding an armature of two bones.
std::vector<char> rigFile();

// Writes box.q3d, plane.q3d, sphere.q3d, scene.q3d and rig.q3d into the directory (which
// must exist); returns false when a file could not be written.
bool writeSamples(const std::string& directory);

} // namespace zolvane::q3dgen
