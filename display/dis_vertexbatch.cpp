#include "dis_vertexbatch.h"

#include <GL/glew.h>

#include <algorithm>

#include "dis_displaygl.h"

namespace zolvane::display {

namespace {

int colourSize(int attributes)
{
    if (!(attributes & VertexBatch::COLOR))
        return 0;
    return (attributes & VertexBatch::ALPHA) ? 4 : 3;
}

int strideOf(int attributes)
{
    return 3 + colourSize(attributes) + ((attributes & VertexBatch::NORMAL) ? 3 : 0) +
           ((attributes & VertexBatch::TEXCOORD) ? 2 : 0);
}

// The client arrays of the batch's layout, set up for one draw and taken down after it.
class ClientArrays {
public:
    ClientArrays(const float* data, int stride, int attributes) : mAttributes(attributes)
    {
        const GLsizei bytes = static_cast<GLsizei>(stride * sizeof(float));
        const float* at = data + 3;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, bytes, data);
        if (attributes & VertexBatch::COLOR) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(colourSize(attributes), GL_FLOAT, bytes, at);
            at += colourSize(attributes);
        }
        if (attributes & VertexBatch::NORMAL) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, bytes, at);
            at += 3;
        }
        if (attributes & VertexBatch::TEXCOORD) {
            glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, bytes, at);
        }
    }
    ~ClientArrays()
    {
        glDisableClientState(GL_VERTEX_ARRAY);
        if (mAttributes & VertexBatch::COLOR)
            glDisableClientState(GL_COLOR_ARRAY);
        if (mAttributes & VertexBatch::NORMAL)
            glDisableClientState(GL_NORMAL_ARRAY);
        if (mAttributes & VertexBatch::TEXCOORD)
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

private:
    int mAttributes;
};

// Vertices of one primitive of the mode; a piece of a draw ends on a whole primitive.
int verticesPerPrimitive(unsigned int mode)
{
    switch (mode) {
    case GL_LINES:
        return 2;
    case GL_TRIANGLES:
        return 3;
    case GL_QUADS:
        return 4;
    default:
        return 1;
    }
}

} // namespace

VertexBatch::VertexBatch(int attributes) : mAttributes(attributes), mStride(strideOf(attributes))
{
}

void VertexBatch::clear()
{
    mData.clear();
    mIndices.clear();
    mSet = 0;
}

void VertexBatch::setColor(const kelmora::Vector3T<float>& colour)
{
    mColor[0] = colour.x;
    mColor[1] = colour.y;
    mColor[2] = colour.z;
    mSet |= COLOR;
}

void VertexBatch::setColor(const kelmora::Vector3T<float>& colour, float alpha)
{
    setColor(colour);
    mColor[3] = alpha;
}

void VertexBatch::setNormal(float x, float y, float z)
{
    mNormal[0] = x;
    mNormal[1] = y;
    mNormal[2] = z;
    mSet |= NORMAL;
}

void VertexBatch::setTexCoord(float u, float v)
{
    mTexCoord[0] = u;
    mTexCoord[1] = v;
    mSet |= TEXCOORD;
}

int VertexBatch::addVertex(float x, float y, float z)
{
    const int index = size();
    mData.resize(mData.size() + mStride);
    float* out = mData.data() + mData.size() - mStride;
    *out++ = x;
    *out++ = y;
    *out++ = z;
    if (mAttributes & COLOR)
        out = std::copy(mColor, mColor + colourSize(mAttributes), out);
    if (mAttributes & NORMAL)
        out = std::copy(mNormal, mNormal + 3, out);
    if (mAttributes & TEXCOORD)
        std::copy(mTexCoord, mTexCoord + 2, out);
    return index;
}

void VertexBatch::draw(DisplayGL* display, unsigned int mode, int first, int count) const
{
    const int total = mIndices.empty() ? size() : getIndexCount();
    if (count < 0)
        count = total - first;
    if (first >= 0 && count > 0 && first + count <= total)
        drawArrays(display, mode, first, count);

    // What the immediate-mode calls would leave current.
    if ((mSet & COLOR) && (mAttributes & ALPHA))
        glColor4f(mColor[0], mColor[1], mColor[2], mColor[3]);
    else if (mSet & COLOR)
        glColor3f(mColor[0], mColor[1], mColor[2]);
    if (mSet & NORMAL)
        glNormal3f(mNormal[0], mNormal[1], mNormal[2]);
    if (mSet & TEXCOORD)
        glTexCoord2f(mTexCoord[0], mTexCoord[1]);
}

void VertexBatch::drawArrays(DisplayGL* display, unsigned int mode, int first, int count) const
{
    // Client arrays: no vertex array object, and no array or element buffer in vertex array 0
    // (a mesh's draw may have left its index buffer there; the display binds it again itself).
    display->setVBO(nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // The GL's worker threads start on what was handed over only at a flush: large draws go in
    // pieces, each flushed, so that they draw one piece while the next is set up, and the
    // effects after this one.
    const int piece = std::max(kPiece - kPiece % verticesPerPrimitive(mode), 1);
    if (!mIndices.empty()) {
        // The GL copies the vertices between the smallest and the largest index of a draw.
        const ClientArrays arrays(mData.data(), mStride, mAttributes);
        for (int at = 0; at < count; at += piece) {
            const int n = std::min(piece, count - at);
            glDrawElements(mode, n, GL_UNSIGNED_INT, mIndices.data() + first + at);
            if (n >= kFlushFrom)
                glFlush();
        }
        return;
    }
    for (int at = 0; at < count; at += piece) {
        const int n = std::min(piece, count - at);
        // The arrays start at the piece's first vertex: the GL copies them from their start on.
        const ClientArrays arrays(getVertex(first + at), mStride, mAttributes);
        glDrawArrays(mode, 0, n);
        if (n >= kFlushFrom)
            glFlush();
    }
}

} // namespace zolvane::display
