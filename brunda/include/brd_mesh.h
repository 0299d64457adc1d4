// One scene-file mesh on the GPU: one vertex buffer, one index buffer, one range per submesh.
#pragma once

#include "dis_buffers.h"
#include "dis_displaygl.h"
#include "dis_vertexdef.h"
#include "q3d_mesh.h"
#include "q3d_meshutil.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zolvane::brunda {

// Copies everything it needs, so the scene file's manager can go right after load.
class Mesh {
public:
    struct SubmeshRange {
        int32_t firstIndex;
        int32_t numIndices;
        int32_t firstVertex;
        int32_t numVertices;
        display::DisplayGL::DrawMode mode;
    };

    Mesh();
    // Gives both buffers back to their display.
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Fills the layout's attributes named prefix + "position", "normal", "uv0", "bone_index"
    // and "bone_weight" (boneVertices may be null: one record per position otherwise).
    // Indices take the narrowest width that addresses every vertex. A mesh without vertices
    // or faces makes no buffers. Throws zolvane::Exception, creating nothing, for a layout
    // that would write past the vertex size or a face that points outside the vertices.
    void load(display::DisplayGL* display, const q3d::Mesh* mesh, const display::VertexDef* def,
              const std::string& prefix, const q3d::BoneVertex* boneVertices);

    void draw(int submesh, display::DisplayGL::DrawMode mode);
    // With the range's own mode.
    void draw(int submesh);
    // Every range in order.
    void draw();

    int getNumSubmeshes() const { return static_cast<int>(mRanges.size()); }
    const SubmeshRange& getRange(int submesh) const { return mRanges[submesh]; }
    display::VBO* getVertexBuffer() const { return mVertexBuffer; }
    display::IBO* getIndexBuffer() const { return mIndexBuffer; }

private:
    void releaseBuffers();

    std::vector<SubmeshRange> mRanges;
    display::VBO* mVertexBuffer = nullptr;
    display::IBO* mIndexBuffer = nullptr;
};

} // namespace zolvane::brunda
