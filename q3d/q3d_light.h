// A light node: a flag, an animated colour, two animated values and an animated angle.
#pragma once

#include "q3d_scenenode.h"

namespace zolvane::q3d {

class Light : public SceneNode {
public:
    static constexpr uint16_t TYPE = 0x5140;
    Light() { clear(); }
    ~Light() override { clear(); }
    uint16_t getType() const override { return TYPE; }
    void clear() override;
    void loadChunk(chunklib::ReadBuffer& reader) override;
    void writeChunk(chunklib::WriteBuffer& writer) const override;
    bool isStatic() const override;
    // Counts the angle, the colour and value B (value A does not count).
    float getEndTime() const override;

    bool getFlag() const { return mFlag; }
    void setFlag(bool flag) { mFlag = flag; }
    AnimatedColor& getColor() { return mColor; }
    const AnimatedColor& getColor() const { return mColor; }
    AnimatedFloat& getValueA() { return mValueA; }
    const AnimatedFloat& getValueA() const { return mValueA; }
    AnimatedFloat& getValueB() { return mValueB; }
    const AnimatedFloat& getValueB() const { return mValueB; }
    AnimatedFloat& getAngle() { return mAngle; }
    const AnimatedFloat& getAngle() const { return mAngle; }

protected:
    bool loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader) override;
    void writeOwnChunks(chunklib::WriteBuffer& writer) const override;

private:
    bool mFlag = false;
    AnimatedColor mColor;
    AnimatedFloat mValueA;
    AnimatedFloat mValueB;
    AnimatedFloat mAngle;
};

} // namespace zolvane::q3d
