/*
 * Keeps a client copy of vertex or index data and mirrors it into a GL buffer when
 * GL_ARB_vertex_buffer_object is supported. Without it, mID stays 0 and drawing points into the
 * client copy. Writes go to the copy first and are then uploaded, and each GL upload saves and
 * restores the caller's buffer binding. VBO_GL adds attribute pointers and a vertex array object,
 * while IBO_GL picks the GL index type and gives draw pointers.
 */
#include "dis_vboibo_gl.h"

#include <GL/glew.h>

#include <cassert>
#include <cstdint>

#include "dis_glerror.h"
#include "dis_vertexdef.h"
#include "zlv_system.h"

namespace zolvane::display {

namespace {

const char* kVBOExtension = "GL_ARB_vertex_buffer_object";

// Only the array and element targets are instantiated; any other target gets the element binding
// query.
GLenum bindingQuery(GLenum target)
{
    return target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING;
}

// A type missing from this list throws, so a definition holding one cannot be drawn.
GLenum attributeTypeGL(VariableType type)
{
    switch (type) {
    case TYPE_BOOL:
        return GL_BOOL;
    case TYPE_BYTE:
        return GL_BYTE;
    case TYPE_UBYTE:
        return GL_UNSIGNED_BYTE;
    case TYPE_SHORT:
        return GL_SHORT;
    case TYPE_USHORT:
        return GL_UNSIGNED_SHORT;
    case TYPE_INT:
        return GL_INT;
    case TYPE_UINT:
        return GL_UNSIGNED_INT;
    case TYPE_FLOAT:
        return GL_FLOAT;
    case TYPE_DOUBLE:
        return GL_DOUBLE;
    default:
        break;
    }
    throw Exception("VBO_GL; Vertex attribute of type '%s' can not be drawn", getVariableTypeName(type));
}

// Warns when a buffer exceeds the driver's recommended size, or when there are no GL buffers.
void checkBufferSize(DisplayGL* display, const char* function, const char* what, GLenum limit, int count)
{
    if (!display->supportsExtension(kVBOExtension)) {
        logMessage("warning", "display", __FILE__, __LINE__, function,
                   "GL_ARB_vertex_buffer_object not supported, emulating fool");
        return;
    }
    GLint maximum = 0;
    DIS_GL(glGetIntegerv(limit, &maximum));
    // The GL limits are recommendations only, so an oversized buffer just logs a warning.
    if (maximum < count) {
        logMessage("warning", "display", __FILE__, __LINE__, function,
                   "Creating %s buffer with too many %s (%d when %d recommended)", what,
                   limit == GL_MAX_ELEMENTS_VERTICES ? "vertices" : "indices", count, maximum);
    }
}

} // namespace

// Any mode other than stream or dynamic, unknown values included, gives static.
unsigned int getBufferUsageGL(int mode)
{
    switch (mode) {
    case DisplayGL::RESOURCE_STREAM:
        return GL_STREAM_DRAW;
    case DisplayGL::RESOURCE_DYNAMIC:
        return GL_DYNAMIC_DRAW;
    default:
        return GL_STATIC_DRAW;
    }
}

template <class PARENT, unsigned int TARGET>
BufferObject_GL<PARENT, TARGET>::BufferObject_GL(DisplayGL* display, const char* kind, int entities, int entitySize,
                                                 int usage)
    : PARENT(display), mClient(kind, entities, entitySize), mUsage(usage)
{
}

template <class PARENT, unsigned int TARGET>
BufferObject_GL<PARENT, TARGET>::~BufferObject_GL() = default;

template <class PARENT, unsigned int TARGET>
void BufferObject_GL<PARENT, TARGET>::disposeResource(bool contextLost)
{
    assert(!PARENT::mDisposed && "!PARENT::mDisposed");
    // With contextLost no GL call is made, and the name is simply forgotten.
    if (!contextLost && mID != 0)
        DIS_GL(glDeleteBuffers(1, &mID));
    mID = 0;
    PARENT::mDisposed = true;
}

template <class PARENT, unsigned int TARGET>
void BufferObject_GL<PARENT, TARGET>::restoreResource()
{
    assert(mID == 0 && "mID==0");
    assert(PARENT::mDisposed && "PARENT::mDisposed");
    // Without the extension no buffer is made, but the object still counts as restored and serves
    // the client copy.
    if (PARENT::getDisplay()->supportsExtension(kVBOExtension)) {
        GLint previous = 0;
        DIS_GL(glGenBuffers(1, &mID));
        // The previous binding is read here and bound again after the upload, so the caller's
        // binding stays unchanged.
        DIS_GL(glGetIntegerv(bindingQuery(TARGET), &previous));
        DIS_GL(glBindBuffer(TARGET, mID));
        DIS_GL(glBufferData(TARGET, static_cast<GLsizeiptr>(mClient.getByteSize()), mClient.getData(),
                            getBufferUsageGL(mUsage)));
        DIS_GL(glBindBuffer(TARGET, static_cast<GLuint>(previous)));
    }
    PARENT::mDisposed = false;
}

template <class PARENT, unsigned int TARGET>
void* BufferObject_GL<PARENT, TARGET>::lock(bool write, bool read, int first, int count)
{
    // Locking only touches the client copy; GL sees the change at unlock.
    return mClient.lock(write, read, first, count);
}

template <class PARENT, unsigned int TARGET>
void BufferObject_GL<PARENT, TARGET>::unlock()
{
    size_t offset = 0;
    size_t bytes = 0;
    bool whole = false;
    // The client reports whether anything changed and which range, or that the whole buffer did;
    // only then does GL get an upload.
    if (mClient.unlock(&offset, &bytes, &whole))
        upload(offset, bytes, whole);
}

template <class PARENT, unsigned int TARGET>
void BufferObject_GL<PARENT, TARGET>::setData(int first, int count, const void* data)
{
    mClient.setData(first, count, data);
    const size_t entitySize = static_cast<size_t>(mClient.getEntitySize());
    // Element units become bytes; first 10 and count 5 with 32-byte entities upload 160 bytes at
    // offset 320.
    upload(static_cast<size_t>(first) * entitySize, static_cast<size_t>(count) * entitySize, false);
}

template <class PARENT, unsigned int TARGET>
void BufferObject_GL<PARENT, TARGET>::upload(size_t offset, size_t bytes, bool whole)
{
    if (mID == 0)
        return; // the next restore uploads the whole copy
    // Write into this buffer whatever is bound to the target (or inside a vertex array).
    GLint previous = 0;
    DIS_GL(glGetIntegerv(bindingQuery(TARGET), &previous));
    DIS_GL(glBindBuffer(TARGET, mID));
    // A whole upload reallocates the full store with glBufferData; otherwise only the range is
    // sent, and a zero length sends nothing.
    if (whole) {
        DIS_GL(glBufferData(TARGET, static_cast<GLsizeiptr>(mClient.getByteSize()), mClient.getData(),
                            getBufferUsageGL(mUsage)));
    } else if (bytes != 0) {
        DIS_GL(glBufferSubData(TARGET, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                               mClient.getData() + offset));
    }
    DIS_GL(glBindBuffer(TARGET, static_cast<GLuint>(previous)));
}

template <class PARENT, unsigned int TARGET>
void BufferObject_GL<PARENT, TARGET>::bindBuffer()
{
    if (PARENT::mDisposed)
        restoreResource();
    // With mID 0 nothing is bound, and drawing uses client addresses.
    if (mID != 0)
        DIS_GL(glBindBuffer(TARGET, mID));
}

template <class PARENT, unsigned int TARGET>
void BufferObject_GL<PARENT, TARGET>::unbindBuffer()
{
    if (mID != 0)
        DIS_GL(glBindBuffer(TARGET, 0));
}

// The template's members are defined in this file, so only these two combinations can be used from
// other files.
template class BufferObject_GL<VBO, GL_ARRAY_BUFFER>;
template class BufferObject_GL<IBO, GL_ELEMENT_ARRAY_BUFFER>;

// Vertex buffer

VBO_GL::VBO_GL(DisplayGL* display, int numVertices, const VertexDef* def, DisplayGL::ResourceMode usage)
    : BufferObject_GL(display, "VBO", numVertices, def ? def->getVertexSize() : 0, usage), mFormat(def)
{
    // The base was built with entity size 0 for a null definition only so that construction can
    // reach this check.
    if (def == nullptr)
        throw Exception("VBO_GL; Vertex buffer without a vertex definition");
    checkBufferSize(display, "VBO_GL", "vertex", GL_MAX_ELEMENTS_VERTICES, numVertices);
}

VBO_GL::~VBO_GL()
{
    disposeForDestruction();
}

void VBO_GL::bindAttributes()
{
    for (const VertexAttribute& a : mFormat->getAttributes()) {
        const GLenum type = attributeTypeGL(a.type);
        // A byte offset into the GL buffer, or an address in the client copy without one.
        const void* pointer = mID != 0 ? reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset))
                                       : static_cast<const void*>(mClient.getData() + a.offset);
        DIS_GL(glEnableVertexAttribArray(static_cast<GLuint>(a.index)));
        // The stride is the whole vertex size, so attributes are interleaved; with 20-byte
        // vertices and an attribute at offset 12, reads start at 12, 32, 52 and so on.
        DIS_GL(glVertexAttribPointer(static_cast<GLuint>(a.index), a.numElements, type, GL_FALSE,
                                     mFormat->getVertexSize(), pointer));
    }
}

void VBO_GL::unbindAttributes()
{
    for (const VertexAttribute& a : mFormat->getAttributes())
        DIS_GL(glDisableVertexAttribArray(static_cast<GLuint>(a.index)));
}

void VBO_GL::bind()
{
    // Restore first, so the first bind after a restore already uses the vertex array.
    if (mDisposed)
        restoreResource();
    // The vertex array already holds the buffer and attribute state, so nothing else is bound.
    if (mVertexArrayObject != 0) {
        DIS_GL(glBindVertexArray(mVertexArrayObject));
        return;
    }
    bindBuffer();
    bindAttributes();
}

void VBO_GL::unbind()
{
    if (mVertexArrayObject != 0) {
        DIS_GL(glBindVertexArray(0));
        return;
    }
    unbindBuffer();
    unbindAttributes();
}

void VBO_GL::restoreResource()
{
    BufferObject_GL::restoreResource();
    // A vertex array is only made for a real GL buffer when the extension is present.
    if (mID == 0 || !getDisplay()->supportsExtension("GL_ARB_vertex_array_object"))
        return;
    GLint previousArray = 0;
    GLint previousBuffer = 0;
    GLuint array = 0;
    DIS_GL(glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray));
    // The array buffer binding is not part of vertex array state, so it is saved and put back
    // separately; the pointers recorded in the array keep referring to mID.
    DIS_GL(glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer));
    DIS_GL(glGenVertexArrays(1, &array));
    DIS_GL(glBindVertexArray(array));
    DIS_GL(glBindBuffer(GL_ARRAY_BUFFER, mID));
    try {
        bindAttributes();
    } catch (const Exception&) {
        glBindVertexArray(static_cast<GLuint>(previousArray));
        glDeleteVertexArrays(1, &array);
        throw;
    }
    DIS_GL(glBindVertexArray(static_cast<GLuint>(previousArray)));
    DIS_GL(glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer)));
    // Stored only after success, so bind uses the array from then on.
    mVertexArrayObject = array;
}

void VBO_GL::disposeResource(bool contextLost)
{
    BufferObject_GL::disposeResource(contextLost);
    // The base call runs first, and then the vertex array is deleted the same way, skipped when
    // the context was lost.
    if (!contextLost && mVertexArrayObject != 0)
        DIS_GL(glDeleteVertexArrays(1, &mVertexArrayObject));
    mVertexArrayObject = 0;
}

// Index buffer

IBO_GL::IBO_GL(DisplayGL* display, int numIndices, Format format, DisplayGL::ResourceMode usage)
    : BufferObject_GL(display, "IBO", numIndices, getIndexSize(format), usage), mFormat(format)
{
    // The GL index type follows the format; any other format throws.
    switch (format) {
    case FORMAT_UBYTE:
        mIndexType = GL_UNSIGNED_BYTE;
        break;
    case FORMAT_USHORT:
        mIndexType = GL_UNSIGNED_SHORT;
        break;
    case FORMAT_UINT:
        mIndexType = GL_UNSIGNED_INT;
        break;
    default:
        throw Exception("IBO_GL; Unknown index format %d", static_cast<int>(format));
    }
    checkBufferSize(display, "IBO_GL", "index", GL_MAX_ELEMENTS_INDICES, numIndices);
}

IBO_GL::~IBO_GL()
{
    disposeForDestruction();
}

void IBO_GL::bind()
{
    // bindBuffer restores a disposed buffer before binding.
    bindBuffer();
}

void IBO_GL::unbind()
{
    unbindBuffer();
}

void IBO_GL::bindForDraw()
{
    if (mDisposed)
        restoreResource();
    // Binds the element buffer when there is one; without it, getPointerGL gives client addresses.
    if (mID != 0)
        DIS_GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mID));
}

const void* IBO_GL::getPointerGL(int index) const
{
    // An element index becomes a byte offset; index 6 with 2-byte indices gives 12, used as a
    // buffer offset or added to the client copy's address.
    const size_t offset = static_cast<size_t>(index) * static_cast<size_t>(mClient.getEntitySize());
    if (mID != 0)
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    return mClient.getData() + offset;
}

} // namespace zolvane::display
