// The geometry of a scene file: an indexed triangle mesh split into submeshes.
#pragma once

#include "q3d_submesh.h"
#include "q3d_typedef.h"

#include <memory>
#include <string>
#include <vector>

namespace zolvane::q3d {

// One element per vertex; the name is stored in the file.
using UVLayer = NamedArray<UVElement>;

// Weights of positions for one bone: group i belongs to bone i.
class VertexGroup {
public:
    VertexGroup();
    ~VertexGroup();

    // Empties the weights.
    void clear();
    // Reads an open 0xFF40 chunk.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const NamedArray<VertexWeight>& getWeights() const { return mWeights; }
    NamedArray<VertexWeight>& getWeights() { return mWeights; }

private:
    std::string mName;
    NamedArray<VertexWeight> mWeights;
};

// Vertices carry a normal and point into the shared positions; faces point into the
// vertices. A loaded mesh is checked to keep both kinds of index inside their arrays.
class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    void clear();
    // Reads an open 0x2000 chunk; throws when an index points outside its array.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    const NamedArray<Vertex>& getVertices() const { return mVertices; }
    NamedArray<Vertex>& getVertices() { return mVertices; }
    const NamedArray<Vector3>& getPositions() const { return mPositions; }
    NamedArray<Vector3>& getPositions() { return mPositions; }

    int getNumUVLayers() const { return static_cast<int>(mUVLayers.size()); }
    const UVLayer* getUVLayer(int index) const { return mUVLayers[index].get(); }
    UVLayer* getUVLayer(int index) { return mUVLayers[index].get(); }
    // Takes ownership.
    void addUVLayer(UVLayer* layer) { mUVLayers.emplace_back(layer); }

    int getNumVertexGroups() const { return static_cast<int>(mVertexGroups.size()); }
    const VertexGroup* getVertexGroup(int index) const { return mVertexGroups[index].get(); }
    VertexGroup* getVertexGroup(int index) { return mVertexGroups[index].get(); }
    // Takes ownership.
    void addVertexGroup(VertexGroup* group) { mVertexGroups.emplace_back(group); }

    int getNumSubmeshes() const { return static_cast<int>(mSubmeshes.size()); }
    const Submesh* getSubmesh(int index) const { return mSubmeshes[index].get(); }
    Submesh* getSubmesh(int index) { return mSubmeshes[index].get(); }
    // Sets the submesh's owner to this mesh and takes ownership.
    void addSubmesh(Submesh* submesh);

    const BoundingBox& getBoundingBox() const { return mBox; }
    void setBoundingBox(const BoundingBox& box) { mBox = box; }

private:
    void checkIndices() const;

    std::string mName;
    BoundingBox mBox;
    NamedArray<Vertex> mVertices;
    std::vector<std::unique_ptr<UVLayer>> mUVLayers;
    NamedArray<Vector3> mPositions;
    std::vector<std::unique_ptr<VertexGroup>> mVertexGroups;
    std::vector<std::unique_ptr<Submesh>> mSubmeshes;
};

} // namespace zolvane::q3d
