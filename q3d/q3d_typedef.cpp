/*
 * Binary encoding of the q3d value types for chunk buffers. Each loadValue reads fields in a fixed
 * order, and the matching storeValue writes them in that same order, so each pair must change
 * together. Loaders chain with && and stop at the first failed field, returning false and leaving
 * later fields as they were. Storers report nothing.
 */
#include "q3d_typedef.h"

#include "zlv_system.h"

namespace zolvane::q3d {

bool loadValue(chunklib::ReadBuffer& reader, Vector3* value)
{
    return reader.load(&value->x) && reader.load(&value->y) && reader.load(&value->z);
}

bool loadValue(chunklib::ReadBuffer& reader, kelmora::Vector4f* value)
{
    return reader.load(&value->x) && reader.load(&value->y) && reader.load(&value->z) && reader.load(&value->w);
}

bool loadValue(chunklib::ReadBuffer& reader, kelmora::Quatf* value)
{
    // Quaternions are read w first, unlike Vector4f, which is x, y, z, w; storeValue for Quatf
    // must keep this order.
    return reader.load(&value->w) && reader.load(&value->x) && reader.load(&value->y) && reader.load(&value->z);
}

bool loadValue(chunklib::ReadBuffer& reader, VertexWeight* value)
{
    return reader.load(&value->positionIndex) && reader.load(&value->weight);
}

bool loadValue(chunklib::ReadBuffer& reader, Face* value)
{
    return reader.load(&value->face) && reader.load(&value->index[0]) && reader.load(&value->index[1]) &&
           reader.load(&value->index[2]);
}

bool loadValue(chunklib::ReadBuffer& reader, Vertex* value)
{
    // The normal goes through the Vector3 loader, so a short read of it also gives false.
    return reader.load(&value->positionIndex) && loadValue(reader, &value->normal);
}

bool loadValue(chunklib::ReadBuffer& reader, UVElement* value)
{
    // The two trailing values a and b use their own loadValue overloads.
    return reader.load(&value->u) && reader.load(&value->v) && loadValue(reader, &value->a) &&
           loadValue(reader, &value->b);
}

// Unlike the loadValue functions, a failure here throws instead of returning false.
void loadValueString(chunklib::ReadBuffer& reader, std::string* value)
{
    // The position is taken before reading, so the message names the byte where the string began.
    uint32_t start = reader.getPosition();
    if (!reader.loadString(value))
        throw Exception("loadValueString; string at byte %u does not end inside its chunk", start);
}

void storeValue(chunklib::WriteBuffer& writer, const Vector3& value)
{
    writer.store(&value.x);
    writer.store(&value.y);
    writer.store(&value.z);
}

void storeValue(chunklib::WriteBuffer& writer, const kelmora::Vector4f& value)
{
    writer.store(&value.x);
    writer.store(&value.y);
    writer.store(&value.z);
    writer.store(&value.w);
}

void storeValue(chunklib::WriteBuffer& writer, const kelmora::Quatf& value)
{
    writer.store(&value.w);
    writer.store(&value.x);
    writer.store(&value.y);
    writer.store(&value.z);
}

void storeValue(chunklib::WriteBuffer& writer, const VertexWeight& value)
{
    writer.store(&value.positionIndex);
    writer.store(&value.weight);
}

void storeValue(chunklib::WriteBuffer& writer, const Face& value)
{
    writer.store(&value.face);
    // Each index is stored through a uint32_t copy, so it is written as that type.
    for (uint32_t index : value.index)
        writer.store(&index);
}

void storeValue(chunklib::WriteBuffer& writer, const Vertex& value)
{
    writer.store(&value.positionIndex);
    storeValue(writer, value.normal);
}

void storeValue(chunklib::WriteBuffer& writer, const UVElement& value)
{
    writer.store(&value.u);
    writer.store(&value.v);
    storeValue(writer, value.a);
    storeValue(writer, value.b);
}

} // namespace zolvane::q3d
