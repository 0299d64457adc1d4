/*
 * Scene and Dummy load and write their chunks only by handing the reader or writer to SceneNode's
 * loadNode and writeNode.
 */
#include "q3d_scene.h"

namespace zolvane::q3d {

void Scene::loadChunk(chunklib::ReadBuffer& reader)
{
    loadNode(reader);
}

void Scene::writeChunk(chunklib::WriteBuffer& writer) const
{
    writeNode(writer);
}

void Dummy::loadChunk(chunklib::ReadBuffer& reader)
{
    loadNode(reader);
}

void Dummy::writeChunk(chunklib::WriteBuffer& writer) const
{
    writeNode(writer);
}

} // namespace zolvane::q3d
