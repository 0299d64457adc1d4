// A list of triangles of one mesh that share a material.
#pragma once

#include "q3d_typedef.h"

namespace zolvane::q3d {

// Stores the triangles of one mesh that share one material: a named array of faces, a pointer to
// the owning Mesh, a bounding box and a material index. The box holds whatever setBoundingBox last
// stored. The faces are changed through the non-const getFaces, emptied by clear and filled by
// loadChunk.
class Mesh;

class Submesh {
public:
    explicit Submesh(Mesh* owner = nullptr);
    ~Submesh();
    Submesh(const Submesh&) = delete;
    Submesh& operator=(const Submesh&) = delete;

    // Empties the faces.
    void clear();
    // Reads an open 0x2200 chunk.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer) const;

    int getNumFaces() const { return mFaces.getNumElements(); }
    const Face& getFace(int index) const { return mFaces[index]; }
    const NamedArray<Face>& getFaces() const { return mFaces; }
    NamedArray<Face>& getFaces() { return mFaces; }

    Mesh* getOwner() const { return mOwner; }
    void setOwner(Mesh* owner) { mOwner = owner; }
    const BoundingBox& getBoundingBox() const { return mBox; }
    void setBoundingBox(const BoundingBox& box) { mBox = box; }
    // One byte, so material indices run from 0 to 255.
    uint8_t getMaterial() const { return mMaterial; }
    void setMaterial(uint8_t material) { mMaterial = material; }

private:
    NamedArray<Face> mFaces;
    Mesh* mOwner;
    BoundingBox mBox;
    uint8_t mMaterial = 0;
};

} // namespace zolvane::q3d
