// Builds a chunked block in a growing byte array.
#pragma once

#include "cl_chunk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zolvane::chunklib {

// Chunk lengths are patched in when a chunk closes, so no size is needed up front.
// Without FLAG_KEEP_EMPTY a chunk that closes with an empty payload is removed again.
class WriteBuffer {
public:
    static constexpr uint32_t APPEND = 0xFFFFFFFF;

    // Stores the 6-byte header at once: the format's first four characters, major, minor.
    WriteBuffer(const std::string& format, uint8_t major, uint8_t minor, uint32_t flags);
    WriteBuffer(const WriteBuffer&) = delete;
    WriteBuffer& operator=(const WriteBuffer&) = delete;

    void openChunk(uint16_t id);
    // Does nothing when no chunk is open.
    void closeChunk();

    void store(const uint8_t* value) { storeType(value, sizeof(*value), APPEND); }
    void store(const uint16_t* value) { storeType(value, sizeof(*value), APPEND); }
    void store(const int32_t* value) { storeType(value, sizeof(*value), APPEND); }
    void store(const uint32_t* value) { storeType(value, sizeof(*value), APPEND); }
    void store(const float* value) { storeType(value, sizeof(*value), APPEND); }
    // The characters and one NUL.
    void storeString(const std::string& text);
    // Appends (position APPEND) or overwrites; an overwrite out of range is ignored.
    void storeData(const char* data, uint32_t length, uint32_t position = APPEND);
    // As storeData; an overwrite out of range is a programming error.
    void storeType(const void* data, size_t length, uint32_t position);

    std::vector<char> getData() const { return mData; }
    const std::vector<char>& data() const { return mData; }
    // Writes nothing when the file cannot be opened; returns whether all bytes were written.
    bool saveFile(const std::string& name) const;

private:
    struct OpenChunk {
        uint16_t id;
        uint32_t mark;
    };

    void writeHeader();

    std::string mFormat;
    uint8_t mMajor;
    uint8_t mMinor;
    uint32_t mFlags;
    std::vector<OpenChunk> mChunks;
    std::vector<char> mData;
};

} // namespace zolvane::chunklib
