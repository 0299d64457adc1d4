// Records of the scene format and the value reading and writing every q3d object uses.
#pragma once

#include "cl_readbuffer.h"
#include "cl_writebuffer.h"
#include "km_quat.h"
#include "km_vector3.h"
#include "km_vector4.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zolvane::q3d {

using Vector3 = kelmora::Vector3T<float>;

// Chunk flags of every scene file: implied sizes on, empty chunks dropped.
constexpr uint32_t kChunkFlags = chunklib::FLAG_IMPLIED_SIZES;

// Deeper trees of nodes or bones are refused, so loading cannot exhaust the stack.
constexpr int kMaxNesting = 256;

struct Vertex {
    Vector3 normal;
    int32_t positionIndex = 0;
};

struct UVElement {
    float u = 0;
    float v = 0;
    Vector3 a;
    Vector3 b;
};

struct Face {
    uint8_t face = 0;
    uint32_t index[3] = {0, 0, 0};
};

struct VertexWeight {
    int32_t positionIndex = 0;
    float weight = 0;
};

// A name and a growable array of default-constructed elements.
template <class T>
class NamedArray {
public:
    explicit NamedArray(int count = 0) : mElements(count > 0 ? count : 0) {}

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    std::string& name() { return mName; }

    int getNumElements() const { return static_cast<int>(mElements.size()); }
    // Existing elements are kept, new ones default-constructed.
    void setNumElements(int count) { mElements.resize(count > 0 ? count : 0); }
    void clear() { mElements.clear(); }
    void reserve(int count) { mElements.reserve(count > 0 ? count : 0); }
    void add(const T& element) { mElements.push_back(element); }

    const T& operator[](int index) const { return mElements[index]; }
    T& operator[](int index) { return mElements[index]; }
    const T* data() const { return mElements.data(); }
    T* data() { return mElements.data(); }

private:
    std::string mName;
    std::vector<T> mElements;
};

// Axis-aligned box; the default one is empty and extends to exactly what it is extended by.
struct BoundingBox {
    Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    BoundingBox() = default;
    BoundingBox(const Vector3& min_, const Vector3& max_) : min(min_), max(max_) {}

    void extend(const Vector3& point)
    {
        min.minimize(point);
        max.maximize(point);
    }
    void extend(const BoundingBox& box)
    {
        min.minimize(box.min);
        max.maximize(box.max);
    }
};

// Each load fails silently at the chunk's end and leaves the rest of the target unchanged.
inline bool loadValue(chunklib::ReadBuffer& reader, uint8_t* value)
{
    return reader.load(value);
}
inline bool loadValue(chunklib::ReadBuffer& reader, int32_t* value)
{
    return reader.load(value);
}
inline bool loadValue(chunklib::ReadBuffer& reader, uint32_t* value)
{
    return reader.load(value);
}
inline bool loadValue(chunklib::ReadBuffer& reader, float* value)
{
    return reader.load(value);
}
bool loadValue(chunklib::ReadBuffer& reader, Vector3* value);
bool loadValue(chunklib::ReadBuffer& reader, kelmora::Vector4f* value);
bool loadValue(chunklib::ReadBuffer& reader, kelmora::Quatf* value);
bool loadValue(chunklib::ReadBuffer& reader, VertexWeight* value);
bool loadValue(chunklib::ReadBuffer& reader, Face* value);
bool loadValue(chunklib::ReadBuffer& reader, Vertex* value);
bool loadValue(chunklib::ReadBuffer& reader, UVElement* value);

// A string that must end inside the chunk; throws zolvane::Exception when it does not.
void loadValueString(chunklib::ReadBuffer& reader, std::string* value);

// How many records of recordBytes the rest of the open chunk really holds.
inline uint32_t countRecords(const chunklib::ReadBuffer& reader, uint32_t recordBytes)
{
    return reader.getBytesLeft() / recordBytes;
}

// Records decoded from bytes known to be all there (see loadRecords).
inline void decodeRecord(const char* bytes, Vector3* value)
{
    std::memcpy(&value->x, bytes, 4);
    std::memcpy(&value->y, bytes + 4, 4);
    std::memcpy(&value->z, bytes + 8, 4);
}
inline void decodeRecord(const char* bytes, Vertex* value)
{
    std::memcpy(&value->positionIndex, bytes, 4);
    decodeRecord(bytes + 4, &value->normal);
}
inline void decodeRecord(const char* bytes, UVElement* value)
{
    std::memcpy(&value->u, bytes, 4);
    std::memcpy(&value->v, bytes + 4, 4);
    decodeRecord(bytes + 8, &value->a);
    decodeRecord(bytes + 20, &value->b);
}
inline void decodeRecord(const char* bytes, Face* value)
{
    value->face = static_cast<uint8_t>(bytes[0]);
    std::memcpy(value->index, bytes + 1, 12);
}
inline void decodeRecord(const char* bytes, VertexWeight* value)
{
    std::memcpy(&value->positionIndex, bytes, 4);
    std::memcpy(&value->weight, bytes + 4, 4);
}

// Replaces the array with as many records as the rest of the open chunk holds, in file
// order. Read as one block: the count guarantees every record is all there.
template <class T>
void loadRecords(chunklib::ReadBuffer& reader, NamedArray<T>& array, uint32_t recordBytes)
{
    const uint32_t count = countRecords(reader, recordBytes);
    const char* block = reader.loadBlock(count * recordBytes);
    array.clear();
    array.setNumElements(static_cast<int>(count));
    T* out = array.data();
    for (uint32_t i = 0; i < count; ++i)
        decodeRecord(block + i * recordBytes, out + i);
}

inline void storeValue(chunklib::WriteBuffer& writer, uint8_t value)
{
    writer.store(&value);
}
inline void storeValue(chunklib::WriteBuffer& writer, int32_t value)
{
    writer.store(&value);
}
inline void storeValue(chunklib::WriteBuffer& writer, uint32_t value)
{
    writer.store(&value);
}
inline void storeValue(chunklib::WriteBuffer& writer, float value)
{
    writer.store(&value);
}
void storeValue(chunklib::WriteBuffer& writer, const Vector3& value);
void storeValue(chunklib::WriteBuffer& writer, const kelmora::Vector4f& value);
void storeValue(chunklib::WriteBuffer& writer, const kelmora::Quatf& value);
void storeValue(chunklib::WriteBuffer& writer, const VertexWeight& value);
void storeValue(chunklib::WriteBuffer& writer, const Face& value);
void storeValue(chunklib::WriteBuffer& writer, const Vertex& value);
void storeValue(chunklib::WriteBuffer& writer, const UVElement& value);
inline void storeValue(chunklib::WriteBuffer& writer, const std::string& value)
{
    writer.storeString(value);
}

} // namespace zolvane::q3d

namespace zolvane::q3d {

// Runs load(); when it throws, closes the chunks it left open so that the caller's walk
// over its children goes on at the right place, and returns false.
template <class Load>
bool tryLoad(chunklib::ReadBuffer& reader, Load&& load)
{
    const int depth = reader.getDepth();
    try {
        load();
        return true;
    } catch (...) {
        while (reader.getDepth() > depth)
            reader.closeChunk();
        return false;
    }
}

} // namespace zolvane::q3d
