/*
 * Reads and writes a submesh chunk: a material value followed by an optional sub-chunk of
 * fixed-size face records. A faces chunk that fails to load leaves no faces rather than a partial
 * list, and unknown sub-chunks are logged and skipped.
 */
#include "q3d_submesh.h"

#include "zlv_system.h"

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkSubmesh = 0x2200;
constexpr uint16_t kChunkFaces = 0xFF30;
// This is the size in bytes of one stored face record, passed to loadRecords.
constexpr uint32_t kFaceBytes = 13;
} // namespace

Submesh::Submesh(Mesh* owner) : mOwner(owner)
{
    clear();
}

Submesh::~Submesh()
{
    clear();
}

void Submesh::clear()
{
    mFaces.clear();
}

void Submesh::loadChunk(chunklib::ReadBuffer& reader)
{
    loadValue(reader, &mMaterial);
    while (uint16_t id = reader.openChunk()) {
        if (id == kChunkFaces) {
            try {
                loadRecords(reader, mFaces, kFaceBytes);
            } catch (...) {
                mFaces.clear();
            }
        } else {
            ZLV_LOG("warning", "q3d", "Submesh: Unknown chunk with ID=0x%X\n", id);
        }
        reader.closeChunk();
    }
}

void Submesh::writeChunk(chunklib::WriteBuffer& writer) const
{
    writer.openChunk(kChunkSubmesh);
    storeValue(writer, mMaterial);
    // An empty submesh writes no faces sub-chunk, so a reload reads only its material.
    if (mFaces.getNumElements() > 0) {
        writer.openChunk(kChunkFaces);
        for (int i = 0; i < mFaces.getNumElements(); ++i)
            storeValue(writer, mFaces[i]);
        writer.closeChunk();
    }
    writer.closeChunk();
}

} // namespace zolvane::q3d
