// A node that places a mesh, naming it and the material of each of its slots.
#pragma once

#include "q3d_scenenode.h"

#include <string>
#include <vector>

namespace zolvane::q3d {

class MeshInstance : public SceneNode {
public:
    static constexpr uint16_t TYPE = 0x5120;
    MeshInstance() { clear(); }
    ~MeshInstance() override { clear(); }
    uint16_t getType() const override { return TYPE; }
    void clear() override;
    void loadChunk(chunklib::ReadBuffer& reader) override;
    void writeChunk(chunklib::WriteBuffer& writer) const override;

    const std::string& getMeshName() const { return mMeshName; }
    void setMeshName(const std::string& name) { mMeshName = name; }
    int getNumMaterialSlots() const { return static_cast<int>(mMaterialNames.size()); }
    // An empty name for a slot beyond the list.
    const std::string& getMaterialName(int slot) const;
    // Grows the list with empty names up to the slot.
    void setMaterialName(int slot, const std::string& name);

protected:
    bool loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader) override;
    void loadOwnValues(chunklib::ReadBuffer& reader) override;
    void writeOwnChunks(chunklib::WriteBuffer& writer) const override;

private:
    std::string mMeshName;
    std::vector<std::string> mMaterialNames;
};

} // namespace zolvane::q3d
