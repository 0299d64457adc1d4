/*
 * Loads and writes a light node whose own data is an animated colour, two animated values, an
 * animated angle and a flag, each in its own child chunk. The common node data goes through the
 * base loadNode and writeNode. The defaults set in clear stay for any chunk the file leaves out.
 */
#include "q3d_light.h"

#include <algorithm>

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkColor = 0xFA30;
constexpr uint16_t kChunkValueA = 0x5150;
constexpr uint16_t kChunkValueB = 0x5160;
constexpr uint16_t kChunkAngle = 0xFA40;
constexpr uint16_t kChunkFlag = 0x5151;
} // namespace

void Light::clear()
{
    SceneNode::clear();
    mFlag = false;
    mColor.reset(kelmora::Vector4f(1, 1, 1, 1));
    mValueA.reset(50);
    mValueB.reset(1);
    mAngle.reset(0.7853982f);
}

void Light::loadChunk(chunklib::ReadBuffer& reader)
{
    loadNode(reader);
}

void Light::writeChunk(chunklib::WriteBuffer& writer) const
{
    writeNode(writer);
}

bool Light::isStatic() const
{
    // The light counts as static only if the base node and all four animated values are constant;
    // the flag is not animated and does not take part.
    return SceneNode::isStatic() && mAngle.isConstant() && mColor.isConstant() && mValueA.isConstant() &&
           mValueB.isConstant();
}

float Light::getEndTime() const
{
    return std::max({SceneNode::getEndTime(), mAngle.getEndTime(), mColor.getEndTime(), mValueB.getEndTime()});
}

bool Light::loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader)
{
    switch (id) {
    case kChunkColor:
        mColor.loadChunk(reader);
        return true;
    case kChunkValueB:
        mValueB.loadChunk(reader);
        return true;
    case kChunkValueA:
        mValueA.loadChunk(reader);
        return true;
    case kChunkAngle:
        mAngle.loadChunk(reader);
        return true;
    case kChunkFlag: {
        uint8_t value = 0;
        loadValue(reader, &value);
        // Only a stored 1 turns the flag on; any other byte reads as off.
        mFlag = value == 1;
        return true;
    }
    default:
        return false;
    }
}

void Light::writeOwnChunks(chunklib::WriteBuffer& writer) const
{
    mColor.writeChunk(writer, kChunkColor);
    mValueB.writeChunk(writer, kChunkValueB);
    mValueA.writeChunk(writer, kChunkValueA);
    mAngle.writeChunk(writer, kChunkAngle);
    writer.openChunk(kChunkFlag);
    storeValue(writer, static_cast<uint8_t>(mFlag ? 1 : 0));
    writer.closeChunk();
}

} // namespace zolvane::q3d
