// OpenGL vertex and index buffers.
#pragma once

#include "dis_buffers.h"
#include "dis_displaygl.h"

namespace zolvane::display {

// GL usage of a resource mode: stream, dynamic, else static.
unsigned int getBufferUsageGL(int mode);

// What vertex and index buffers share: the client copy and the GL buffer made from it.
template <class PARENT, unsigned int TARGET>
class BufferObject_GL : public PARENT {
public:
    ~BufferObject_GL() override;

    void disposeResource(bool contextLost) override;
    void restoreResource() override;
    void* lock(bool write, bool read, int first, int count) override;
    // Uploads a written range into this buffer (bound for the upload, the binding kept).
    void unlock() override;
    void setData(int first, int count, const void* data) override;

    unsigned int getBufferGL() const { return mID; }
    const ClientBuffer& getClientBuffer() const { return mClient; }

protected:
    BufferObject_GL(DisplayGL* display, const char* kind, int entities, int entitySize, int usage);
    void bindBuffer();
    void unbindBuffer();
    void upload(size_t offset, size_t bytes, bool whole);

    ClientBuffer mClient;
    unsigned int mID = 0;
    int mUsage;
};

class VBO_GL : public BufferObject_GL<VBO, 0x8892 /* GL_ARRAY_BUFFER */> {
public:
    VBO_GL(DisplayGL* display, int numVertices, const VertexDef* def, DisplayGL::ResourceMode usage);
    ~VBO_GL() override;

    const VertexDef* getVertexDef() const override { return mFormat; }
    int getNumVertices() const override { return mClient.getEntities(); }
    void bind() override;
    void unbind() override;
    void restoreResource() override;
    void disposeResource(bool contextLost) override;

    unsigned int getVertexArrayGL() const { return mVertexArrayObject; }

private:
    void bindAttributes();
    void unbindAttributes();

    const VertexDef* mFormat;
    unsigned int mVertexArrayObject = 0;
};

class IBO_GL : public BufferObject_GL<IBO, 0x8893 /* GL_ELEMENT_ARRAY_BUFFER */> {
public:
    IBO_GL(DisplayGL* display, int numIndices, Format format, DisplayGL::ResourceMode usage);
    ~IBO_GL() override;

    Format getFormat() const override { return mFormat; }
    int getNumIndices() const override { return mClient.getEntities(); }
    void bind() override;
    void unbind() override;

    unsigned int getIndexTypeGL() const { return mIndexType; }
    // Byte offset of index i in the GL buffer, or its address in the client copy without one.
    const void* getPointerGL(int index) const;
    // Binds the element buffer for a draw (the vertex array in use may hold another).
    void bindForDraw();

private:
    Format mFormat;
    unsigned int mIndexType;
};

} // namespace zolvane::display
