/*
 * Helpers for a loaded mesh. They build bounding boxes from the positions its faces reach, find up
 * to four bone weights per position from the vertex groups, and check how many bones a submesh
 * uses. findBoneWeights fills one record per position and uses the vertex group's index as the
 * bone number. limitBonesPerSubmesh reads those records through the vertex at each face corner.
 */
#include "q3d_meshutil.h"

#include "zlv_system.h"

#include <algorithm>
#include <set>

namespace zolvane::q3d {

void MeshUtil::computeBoundingBoxes(Mesh* mesh)
{
    const NamedArray<Vertex>& vertices = mesh->getVertices();
    const NamedArray<Vector3>& positions = mesh->getPositions();
    // Maps a face corner, which is a vertex index, to that vertex's position.
    auto position = [&](uint32_t vertex) -> const Vector3& { return positions[vertices[vertex].positionIndex]; };

    BoundingBox meshBox;
    for (int i = 0; i < mesh->getNumSubmeshes(); ++i) {
        Submesh* submesh = mesh->getSubmesh(i);
        const NamedArray<Face>& faces = submesh->getFaces();
        // A submesh without faces gets no box here and adds nothing to the mesh's box.
        if (faces.getNumElements() == 0)
            continue;
        // Extending by every corner, with std::min and std::max in place of the branches
        // (they keep the box's value against a NaN just the same).
        const Vector3 start = position(faces[0].index[0]);
        float minX = start.x, minY = start.y, minZ = start.z;
        float maxX = start.x, maxY = start.y, maxZ = start.z;
        for (int f = 0; f < faces.getNumElements(); ++f)
            for (uint32_t index : faces[f].index) {
                const Vector3& p = position(index);
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                minZ = std::min(minZ, p.z);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
                maxZ = std::max(maxZ, p.z);
            }
        BoundingBox box(Vector3(minX, minY, minZ), Vector3(maxX, maxY, maxZ));
        submesh->setBoundingBox(box);
        meshBox.extend(box);
    }
    mesh->setBoundingBox(meshBox);
}

void MeshUtil::findBoneWeights(const Mesh* mesh, BoneVertex* result)
{
    if (!mesh)
        throw Exception("MeshUtil::findBoneWeights; no mesh given");
    const int count = mesh->getPositions().getNumElements();
    // A mesh without positions needs no records (an empty array may hand over none).
    if (!result && count > 0)
        throw Exception("MeshUtil::findBoneWeights; no records given for %d positions (%s)", count,
                        mesh->getName().c_str());
    for (int p = 0; p < count; ++p)
        for (int s = 0; s < 4; ++s) {
            result[p].bone[s] = -1;
            result[p].weight[s] = 0;
        }

    for (int g = 0; g < mesh->getNumVertexGroups(); ++g) {
        const NamedArray<VertexWeight>& weights = mesh->getVertexGroup(g)->getWeights();
        for (int i = 0; i < weights.getNumElements(); ++i) {
            const int p = weights[i].positionIndex;
            const float w = weights[i].weight;
            // Weights below 0.00001, negative ones included, and positions outside the mesh are
            // skipped.
            if (static_cast<double>(w) < 0.00001 || p < 0 || p >= count)
                continue;
            BoneVertex& record = result[p];
            int slot = 0;
            // Finds the first slot that is empty or holds a smaller weight, so the four slots stay
            // sorted from heaviest down. A weight equal to existing ones lands after them, and if
            // all four slots hold weights at least as large, the new one is dropped.
            while (slot < 4 && record.bone[slot] != -1 && !(record.weight[slot] < w))
                ++slot;
            if (slot == 4)
                continue;
            // Example: weights 0.5 and 0.3 in slots 0 and 1 with w = 0.4 give slot 1. 0.3 moves
            // down to slot 2, and 0.4 takes slot 1.
            for (int s = 3; s > slot; --s) {
                record.bone[s] = record.bone[s - 1];
                record.weight[s] = record.weight[s - 1];
            }
            record.bone[slot] = g;
            record.weight[slot] = w;
        }
    }

    for (int p = 0; p < count; ++p) {
        BoneVertex& record = result[p];
        float sum = 0;
        for (int s = 0; s < 4; ++s)
            if (record.bone[s] != -1)
                sum += record.weight[s];
        // Normalising example: weights 0.5, 0.4 and 0.3 sum to 1.2 and become about 0.417, 0.333
        // and 0.25.
        for (int s = 0; s < 4; ++s)
            if (record.bone[s] != -1)
                record.weight[s] /= sum;
        // A position with no bones gets bone 0 at weight 0 in every slot. Otherwise each empty
        // slot repeats the heaviest bone at weight 0, so every slot holds a real bone index.
        if (record.bone[0] == -1) {
            for (int s = 0; s < 4; ++s) {
                record.bone[s] = 0;
                record.weight[s] = 0;
            }
        } else {
            for (int s = 1; s < 4; ++s)
                if (record.bone[s] == -1) {
                    record.bone[s] = record.bone[0];
                    record.weight[s] = 0;
                }
        }
    }
}

void MeshUtil::limitBonesPerSubmesh(Mesh* mesh, const BoneVertex* boneVertices, int limit)
{
    // When there are no more vertex groups than the limit, no submesh can use more bones than the
    // limit.
    if (mesh->getNumVertexGroups() <= limit)
        return;
    const NamedArray<Vertex>& vertices = mesh->getVertices();
    for (int i = 0; i < mesh->getNumSubmeshes(); ++i) {
        const NamedArray<Face>& faces = mesh->getSubmesh(i)->getFaces();
        std::set<int32_t> bones;
        for (int f = 0; f < faces.getNumElements(); ++f)
            for (uint32_t corner : faces[f].index) {
                const BoneVertex& record = boneVertices[vertices[corner].positionIndex];
                for (int32_t boneIndex : record.bone) {
                    // Records filled by findBoneWeights never keep -1 in any slot, so a -1 here
                    // means the records did not come from it.
                    if (boneIndex == -1)
                        throw Exception("MeshUtil::limitBonesPerSubmesh; position %d has an empty bone slot (%s)",
                                        vertices[corner].positionIndex, mesh->getName().c_str());
                    bones.insert(boneIndex);
                }
            }
        if (static_cast<int>(bones.size()) <= limit)
            return;
    }
    // Splitting submeshes to fit is not provided: the mesh's data cannot be used as is.
    throw Exception("MeshUtil::limitBonesPerSubmesh; no submesh uses at most %d bones (%s)", limit,
                    mesh->getName().c_str());
}

} // namespace zolvane::q3d
