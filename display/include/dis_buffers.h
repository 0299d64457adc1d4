// Vertex and index buffers, and the client-side copy both keep of their contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dis_resource.h"

namespace zolvane::display {

class VertexDef;

// The full client copy of a buffer: what callers write (lock/unlock, setData) and what is
// uploaded whenever the GL buffer is made. Ranges are checked; sizes never overflow.
class ClientBuffer {
public:
    enum Access { ACCESS_NONE = 0, ACCESS_READ = 1, ACCESS_WRITE = 2, ACCESS_READ_WRITE = 3 };

    // kind names the buffer in messages ("VBO", "IBO"); throws for negative or oversized counts.
    ClientBuffer(const char* kind, int entities, int entitySize);

    // first == -1 locks the whole buffer (count is then ignored).
    uint8_t* lock(bool write, bool read, int first, int count);
    // Ends the lock; true when the lock wrote, with the written byte range.
    bool unlock(size_t* offset, size_t* bytes, bool* whole);
    // Copies count entities into the copy at entity first.
    void setData(int first, int count, const void* data);
    // Throws unless [first, first + count) lies within the buffer.
    void checkRange(const char* operation, int first, int count) const;

    bool isLocked() const { return mAccess != ACCESS_NONE; }
    Access getAccess() const { return mAccess; }
    int getLockedFirst() const { return mLockedFirst; }
    int getLockedCount() const { return mLockedCount; }
    int getEntities() const { return mEntities; }
    int getEntitySize() const { return mEntitySize; }
    size_t getByteSize() const { return mData.size(); }
    const uint8_t* getData() const { return mData.data(); }
    uint8_t* getData() { return mData.data(); }

private:
    const char* mKind;
    int mEntities;
    int mEntitySize;
    std::vector<uint8_t> mData;
    Access mAccess = ACCESS_NONE;
    int mLockedFirst = -1;
    int mLockedCount = 0;
};

class VBO : public Resource {
public:
    using Resource::Resource;

    virtual const VertexDef* getVertexDef() const = 0;
    virtual int getNumVertices() const = 0;
    virtual void bind() = 0;
    virtual void unbind() = 0;
    // Pointer into the client copy: its start for first == -1, else vertex first.
    virtual void* lock(bool write, bool read, int first, int count) = 0;
    // Uploads what a writing lock covered when there is a GL buffer.
    virtual void unlock() = 0;
    virtual void setData(int first, int count, const void* data) = 0;
};

class IBO : public Resource {
public:
    enum Format { FORMAT_NONE = 0, FORMAT_UBYTE = 1, FORMAT_USHORT = 2, FORMAT_UINT = 3 };

    using Resource::Resource;

    virtual Format getFormat() const = 0;
    virtual int getNumIndices() const = 0;
    virtual void bind() = 0;
    virtual void unbind() = 0;
    virtual void setData(int first, int count, const void* data) = 0;
    // Writes count indices of sourceFormat (0: the buffer's own), each plus offset, in the
    // buffer's own width (narrower widths truncate).
    virtual void replace(int first, int count, const void* data, int offset, int sourceFormat);
    virtual void* lock(bool write, bool read, int first, int count) = 0;
    virtual void unlock() = 0;
};

// Bytes per index: 1, 2, 4; 0 for any other value.
int getIndexSize(int format);

// count indices of sourceFormat plus offset, stored in targetFormat's width.
// Throws "IBO::setup; Unknown dataformat" for a source format outside 1 to 3.
std::vector<uint8_t> convertIndices(const void* data, int count, int offset, int sourceFormat, int targetFormat);

} // namespace zolvane::display
