/*
 * Implements a camera node whose only values of its own are an animated field of view, read and
 * written as child chunk 0xFA40 alongside the common node chunks. Clearing first restores the base
 * node's defaults and then resets the field of view to pi/2 radians.
 */
#include "q3d_camera.h"

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkFieldOfView = 0xFA40;
constexpr float kDefaultFieldOfView = 1.5707964f;
} // namespace

void Camera::clear()
{
    SceneNode::clear();
    mFieldOfView.reset(kDefaultFieldOfView);
}

void Camera::loadChunk(chunklib::ReadBuffer& reader)
{
    loadNode(reader);
}

void Camera::writeChunk(chunklib::WriteBuffer& writer) const
{
    writeNode(writer);
}

bool Camera::loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader)
{
    if (id != kChunkFieldOfView)
        return false;
    mFieldOfView.loadChunk(reader);
    return true;
}

void Camera::writeOwnChunks(chunklib::WriteBuffer& writer) const
{
    mFieldOfView.writeChunk(writer, kChunkFieldOfView);
}

} // namespace zolvane::q3d
