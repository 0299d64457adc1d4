// Reads a chunked block in place from the caller's memory.
#pragma once

#include "cl_chunk.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zolvane::chunklib {

// Walks a 6-byte header and a tree of chunks. Nothing throws: a read that would cross the
// innermost open chunk or the block fails and changes nothing. Chunk ends are clamped to
// their parent and the block, so a lying length can neither loop nor read outside.
class ReadBuffer {
public:
    // The bytes are not copied and must outlive the reader.
    ReadBuffer(const char* data, uint32_t size, uint32_t flags);
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;

    // "void" for a block too short to hold a header.
    std::string getFormat() const { return mFormat; }
    uint8_t getMajorVersion() const { return mMajor; }
    uint8_t getMinorVersion() const { return mMinor; }

    // Reads the next chunk header and opens that chunk; 0 when no header can be read.
    uint16_t openChunk();
    // Leaves the innermost chunk: the position moves to its end, however much was read.
    void closeChunk();
    // Payload length as the header states it (the implied size for short ids).
    uint32_t getChunkLength() const;
    // Bytes that can still be read: up to the innermost chunk's end, at top level the block's.
    uint32_t getBytesLeft() const;
    // Number of chunks open right now.
    int getDepth() const { return static_cast<int>(mChunks.size()); }
    uint32_t getPosition() const { return mPosition; }

    bool canRead(uint32_t n) const
    {
        // 64-bit sum: a position near the top of the range must not wrap around.
        return static_cast<uint64_t>(mPosition) + n <= limit();
    }

    bool load(uint8_t* value) { return loadRaw(value, sizeof(*value)); }
    bool load(char* value) { return loadRaw(value, sizeof(*value)); }
    bool load(int16_t* value) { return loadRaw(value, sizeof(*value)); }
    bool load(uint16_t* value) { return loadRaw(value, sizeof(*value)); }
    bool load(int32_t* value) { return loadRaw(value, sizeof(*value)); }
    bool load(uint32_t* value) { return loadRaw(value, sizeof(*value)); }
    bool load(float* value) { return loadRaw(value, sizeof(*value)); }

    // The next n bytes in place, or null (nothing consumed) when they are not all there.
    const char* loadBlock(uint32_t n)
    {
        if (!canRead(n))
            return nullptr;
        const char* block = mData + mPosition;
        mPosition += n;
        return block;
    }

    // Appends to out. Length 0: up to a NUL (consumed, not appended); true at the NUL.
    // Otherwise exactly length characters, NULs included.
    bool loadString(std::string* out, uint32_t length = 0);

private:
    struct OpenChunk {
        uint16_t id;
        uint32_t length;
        uint32_t end;
    };

    // Inline: scene files are read value by value, millions of times per file.
    bool loadRaw(void* target, uint32_t width)
    {
        if (!canRead(width))
            return false;
        std::memcpy(target, mData + mPosition, width);
        mPosition += width;
        return true;
    }
    uint32_t limit() const { return mChunks.empty() ? mSize : mChunks.back().end; }

    std::string mFormat;
    uint8_t mMajor = 0;
    uint8_t mMinor = 0;
    uint32_t mFlags;
    std::vector<OpenChunk> mChunks;
    const char* mData;
    uint32_t mPosition = 0;
    uint32_t mSize;
};

} // namespace zolvane::chunklib
