// The root of one scene's tree, and the empty node that only carries a transform.
#pragma once

#include "q3d_scenenode.h"

namespace zolvane::q3d {

// Its transforms are read but never written.
class Scene : public SceneNode {
public:
    static constexpr uint16_t TYPE = 0x5000;
    Scene() { clear(); }
    ~Scene() override { clear(); }
    uint16_t getType() const override { return TYPE; }
    void loadChunk(chunklib::ReadBuffer& reader) override;
    void writeChunk(chunklib::WriteBuffer& writer) const override;
};

class Dummy : public SceneNode {
public:
    static constexpr uint16_t TYPE = 0x5130;
    Dummy() { clear(); }
    ~Dummy() override { clear(); }
    uint16_t getType() const override { return TYPE; }
    void loadChunk(chunklib::ReadBuffer& reader) override;
    void writeChunk(chunklib::WriteBuffer& writer) const override;
};

} // namespace zolvane::q3d
