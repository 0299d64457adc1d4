// Chunk ids of the chunked block layout: a 16-bit id whose low nibble may imply the
// payload size, so small fixed-size chunks can go without a length field.
#pragma once

#include <cstdint>

namespace zolvane::chunklib {

// Flag bits given to both buffers.
enum : uint32_t {
    FLAG_IMPLIED_SIZES = 1, // ids with an implied size carry no length field
    FLAG_KEEP_EMPTY = 2,    // writer: keep chunks whose payload is empty
};

// Payload size the id implies, 0 when the chunk carries an explicit length.
inline uint32_t getImplicitSize(uint16_t id)
{
    static const uint32_t kSizes[8] = {0, 1, 2, 4, 4, 8, 12, 16};
    if (id & 0x8)
        return 0;
    return kSizes[id & 0x7];
}

inline bool hasImplicitSize(uint16_t id)
{
    return getImplicitSize(id) != 0;
}

} // namespace zolvane::chunklib
