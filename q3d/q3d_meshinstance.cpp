/*
 * Loads and writes a mesh instance node: the mesh's name as its own value, plus one child chunk
 * for each material slot that has a name.
 */
#include "q3d_meshinstance.h"

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkMaterialSlot = 0x6210;
// A shared empty string, so getMaterialName can return a reference for slots that have no name.
const std::string kNoMaterial;
} // namespace

void MeshInstance::clear()
{
    SceneNode::clear();
    mMeshName.clear();
    mMaterialNames.clear();
}

void MeshInstance::loadChunk(chunklib::ReadBuffer& reader)
{
    loadNode(reader);
}

void MeshInstance::writeChunk(chunklib::WriteBuffer& writer) const
{
    writeNode(writer);
}

const std::string& MeshInstance::getMaterialName(int slot) const
{
    if (slot < 0 || slot >= static_cast<int>(mMaterialNames.size()))
        return kNoMaterial;
    return mMaterialNames[slot];
}

void MeshInstance::setMaterialName(int slot, const std::string& name)
{
    if (slot < 0)
        return;
    if (slot >= static_cast<int>(mMaterialNames.size()))
        mMaterialNames.resize(slot + 1);
    mMaterialNames[slot] = name;
}

void MeshInstance::loadOwnValues(chunklib::ReadBuffer& reader)
{
    reader.loadString(&mMeshName);
}

bool MeshInstance::loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader)
{
    if (id != kChunkMaterialSlot)
        return false;
    uint8_t slot = 0;
    // The slot is stored as a single byte, so a file can only name slots 0 to 255.
    loadValue(reader, &slot);
    std::string name;
    reader.loadString(&name);
    setMaterialName(slot, name);
    return true;
}

void MeshInstance::writeOwnChunks(chunklib::WriteBuffer& writer) const
{
    storeValue(writer, mMeshName);
    for (size_t slot = 0; slot < mMaterialNames.size(); ++slot) {
        // Empty slots are not written. On reading, the list grows only to the highest named slot,
        // and unnamed slots read back as empty names.
        if (mMaterialNames[slot].empty())
            continue;
        writer.openChunk(kChunkMaterialSlot);
        storeValue(writer, static_cast<uint8_t>(slot));
        storeValue(writer, mMaterialNames[slot]);
        writer.closeChunk();
    }
}

} // namespace zolvane::q3d
