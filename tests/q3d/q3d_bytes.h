// Builds scene-file bytes by hand, so tests can state exactly what a file holds.
#pragma once

#include "q3d_manager.h"
#include "zlv_system.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zolvane::test {

inline std::string u8(uint8_t v)
{
    return std::string(1, static_cast<char>(v));
}

inline std::string u16(uint16_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8)};
}

inline std::string u32(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

inline std::string i32(int32_t v)
{
    return u32(static_cast<uint32_t>(v));
}

inline std::string f32(float v)
{
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &v, 4);
    return bytes;
}

inline std::string floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values)
        bytes += f32(v);
    return bytes;
}

// A NUL-terminated name.
inline std::string str(const std::string& text)
{
    return text + std::string(1, '\0');
}

// A chunk with a length field (whatever the id implies).
inline std::string chunk(uint16_t id, const std::string& payload)
{
    return u16(id) + u32(static_cast<uint32_t>(payload.size())) + payload;
}

// A chunk whose length field says something else than its payload.
inline std::string chunkWithLength(uint16_t id, uint32_t length, const std::string& payload)
{
    return u16(id) + u32(length) + payload;
}

// A chunk whose id implies its size: no length field.
inline std::string implied(uint16_t id, const std::string& payload)
{
    return u16(id) + payload;
}

inline std::string header()
{
    return std::string("Q3DF\x01\x01", 6);
}

// Header and one main chunk around the top-level chunks.
inline std::string sceneFile(const std::string& topChunks)
{
    return header() + chunk(0x1000, topChunks);
}

inline void loadInto(q3d::Manager& manager, const std::string& bytes)
{
    manager.load(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline std::string saveOf(const q3d::Manager& manager)
{
    void* data = nullptr;
    int size = 0;
    manager.save(&data, &size);
    std::string bytes(static_cast<char*>(data), size);
    delete[] static_cast<char*>(data);
    return bytes;
}

} // namespace zolvane::test
