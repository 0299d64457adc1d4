// Bounding boxes and bone weights computed from a mesh.
#pragma once

#include "q3d_mesh.h"

#include <cstdint>

namespace zolvane::q3d {

// The four strongest influences on one position, strongest first, weights summing to 1;
// empty slots repeat slot 0's bone with weight 0.
struct BoneVertex {
    int32_t bone[4];
    float weight[4];
};

class MeshUtil {
public:
    // Sets the box of every submesh that has faces and the mesh's box, their union.
    static void computeBoundingBoxes(Mesh* mesh);
    // result holds one record per position of the mesh.
    static void findBoneWeights(const Mesh* mesh, BoneVertex* result);
    // Goes through the submeshes until one names at most limit bones over its face corners;
    // throws when none does.
    static void limitBonesPerSubmesh(Mesh* mesh, const BoneVertex* boneVertices, int limit);
};

} // namespace zolvane::q3d
