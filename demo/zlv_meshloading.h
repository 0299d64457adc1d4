// The vertex layouts of the demo's meshes and the loading of scene files into GPU meshes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "zlv_names.h"

namespace zolvane::display {
class DisplayGL;
class VertexDef;
} // namespace zolvane::display

namespace zolvane::brunda {
class Mesh;
}

// 24 bytes: prefix + "position" (3 floats at 0), prefix + "normal" (3 floats at 12).
display::VertexDef* createVertexDef(const std::string& prefix);
// 32 bytes: as createVertexDef, then prefix + "uv0" (2 floats at 24).
display::VertexDef* createTexturedVertexDef(const std::string& prefix);

// Every mesh of the scene file, keyed by its name; a later mesh of a name replaces (and
// deletes) the earlier one. The meshes belong to the caller. Throws zolvane::Exception for
// a missing file, a file without scenes and whatever the scene reader refuses.
void loadMeshFromQ3D(display::DisplayGL* display, const std::string& file, const display::VertexDef* def,
                     std::map<std::string, brunda::Mesh*>& meshes);
// The meshes called name (every mesh when name is empty), appended in file order.
void loadMeshFromQ3D(display::DisplayGL* display, const std::string& file, const display::VertexDef* def,
                     std::vector<brunda::Mesh*>& meshes, const std::string& name);
