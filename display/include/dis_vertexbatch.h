// Vertices gathered on the CPU and drawn with a few calls, as if each had been sent between
// glBegin and glEnd: a vertex carries the colour, normal and texture coordinate that were
// set last when it was added, and after the draw the GL's current ones are those set last,
// as the immediate-mode calls would have left them.
#pragma once

#include <vector>

#include "km_vector3.h"

namespace zolvane::display {

class ClipVolume;
class DisplayGL;

class VertexBatch {
public:
    // What the vertices carry besides their position; the others keep the GL's current value.
    // ALPHA (with COLOR) gives the colour an alpha of its own, 1 until set.
    enum Attribute { COLOR = 1, NORMAL = 2, TEXCOORD = 4, ALPHA = 8 };
    // Draws of at least kFlushFrom vertices (or indices) are flushed; longer ones go in pieces
    // of kPiece.
    static constexpr int kFlushFrom = 4096;
    static constexpr int kPiece = 24576;

    explicit VertexBatch(int attributes);

    // Drops the vertices, the indices and what was set, and keeps the memory for the next ones.
    void clear();

    // The alpha stays as it was set last.
    void setColor(const kelmora::Vector3T<float>& colour);
    void setColor(const kelmora::Vector3T<float>& colour, float alpha);
    void setNormal(float x, float y, float z);
    void setTexCoord(float u, float v);
    // Returns the vertex's number, which indexed drawing refers to.
    int addVertex(const kelmora::Vector3T<float>& position) { return addVertex(position.x, position.y, position.z); }
    int addVertex(float x, float y, float z);
    // With indices the batch draws the vertices they name, in their order; a vertex shared
    // by several primitives is then processed once.
    void addIndex(int vertex) { mIndices.push_back(static_cast<unsigned int>(vertex)); }

    int size() const { return static_cast<int>(mData.size() / mStride); }
    int getIndexCount() const { return static_cast<int>(mIndices.size()); }
    bool empty() const { return mData.empty(); }
    int getAttributes() const { return mAttributes; }
    // The values of vertex i: position, then the attributes in the order colour (and its alpha),
    // normal, texture coordinate.
    const float* getVertex(int i) const { return mData.data() + static_cast<size_t>(i) * mStride; }

    // Draws primitives of the GL mode (GL_TRIANGLES, GL_QUADS, GL_LINES, GL_POINTS; no strips or
    // fans, which a piece would cut) from the indices first to first + count - 1, or from those
    // vertices when there are no indices (count -1: to the last); then makes the colour,
    // normal and texture coordinate set last current, also when nothing was drawn. The
    // display's vertex buffer is put aside first: the vertices come from memory.
    void draw(DisplayGL* display, unsigned int mode, int first = 0, int count = -1) const;

private:
    void drawArrays(DisplayGL* display, unsigned int mode, int first, int count) const;

    int mAttributes;
    int mStride;
    // The attributes set since the last clear.
    int mSet = 0;
    // The values the next vertex takes.
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mNormal[3] = {0.0f, 0.0f, 1.0f};
    float mTexCoord[2] = {0.0f, 0.0f};
    std::vector<float> mData;
    std::vector<unsigned int> mIndices;
};

// The box of drawBox: six GL_QUADS faces with their normals and texture coordinates.
void addBox(VertexBatch& batch, const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize);
// The same for a box that may lie outside the view volume: such a box is left out, and only the
// normal and texture coordinate its drawing leaves current are set. True when it was added.
bool addBox(VertexBatch& batch, const ClipVolume& volume, const kelmora::Vector3T<float>& centre,
            const kelmora::Vector3T<float>& halfSize);

} // namespace zolvane::display
