// A camera node with an animated field of view.
#pragma once

#include "q3d_scenenode.h"

namespace zolvane::q3d {

class Camera : public SceneNode {
public:
    static constexpr uint16_t TYPE = 0x5110;
    Camera() { clear(); }
    ~Camera() override { clear(); }
    uint16_t getType() const override { return TYPE; }
    void clear() override;
    void loadChunk(chunklib::ReadBuffer& reader) override;
    void writeChunk(chunklib::WriteBuffer& writer) const override;

    // Radians, pi/2 unless the file says otherwise.
    AnimatedFloat& getFieldOfView() { return mFieldOfView; }
    const AnimatedFloat& getFieldOfView() const { return mFieldOfView; }

protected:
    bool loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader) override;
    void writeOwnChunks(chunklib::WriteBuffer& writer) const override;

private:
    AnimatedFloat mFieldOfView;
};

} // namespace zolvane::q3d
