/*
 * Builds and serializes a tree of scene nodes whose location, rotation and scale are animated
 * tracks. Loading reads the name, then the subclass's fixed values, then walks sub-chunks: each
 * goes first to the subclass's loadOwnChunk, then is taken as a transform track or, by its ID, as
 * a child created by createNode and loaded recursively under a depth limit. Writing follows the
 * same order inside a chunk tagged with getType(). Children live in mChildren and are searched by
 * name or walked for the animation end time.
 */
#include "q3d_scenenode.h"

#include "q3d_armature.h"
#include "q3d_camera.h"
#include "q3d_curveinstance.h"
#include "q3d_light.h"
#include "q3d_meshinstance.h"
#include "q3d_scene.h"
#include "zlv_system.h"

#include <algorithm>

namespace zolvane::q3d {

namespace {
// These IDs are tested before any node type in loadSubChunk, so a node type with one of these IDs
// would never be created.
constexpr uint16_t kChunkLocation = 0xFA00;
constexpr uint16_t kChunkRotation = 0xFA10;
constexpr uint16_t kChunkScale = 0xFA20;

// Unknown IDs give nullptr, which loadSubChunk treats as a chunk to skip.
SceneNode* createNode(uint16_t id)
{
    switch (id) {
    case CurveInstance::TYPE:
        return new CurveInstance();
    case Camera::TYPE:
        return new Camera();
    case MeshInstance::TYPE:
        return new MeshInstance();
    case Dummy::TYPE:
        return new Dummy();
    case Light::TYPE:
        return new Light();
    case Armature::TYPE:
        return new Armature();
    default:
        return nullptr;
    }
}
} // namespace

SceneNode::SceneNode()
{
    SceneNode::clear();
}

SceneNode::~SceneNode()
{
    SceneNode::clear();
}

// Resets to the identity transform (zero location and rotation, unit scale) with no name and no
// children.
void SceneNode::clear()
{
    mLocation.reset(Vector3(0, 0, 0));
    mRotation.reset(Vector3(0, 0, 0));
    // getTransform's quaternion comes from evaluateEuler, so it depends on this reversed XZY
    // order.
    mRotation.setOrder(kelmora::EulerOrder(kelmora::EULER_XZY).getReversed());
    mScale.reset(Vector3(1, 1, 1));
    mName.clear();
    // Clearing the container also deletes the children handed over through addChild, so the
    // destructor frees the whole subtree.
    mChildren.clear();
}

bool SceneNode::isStatic() const
{
    // Only this node's own tracks count; an animated child does not make its parent non-static.
    return mLocation.isConstant() && mRotation.isConstant() && mScale.isConstant();
}

float SceneNode::getEndTime() const
{
    // Starting from 0 keeps the result at or above 0. Example: tracks ending at 1.5, 0 and 2 with
    // one child ending at 3 give 3.
    float end = std::max({0.0f, mLocation.getEndTime(), mRotation.getEndTime(), mScale.getEndTime()});
    for (const auto& child : mChildren)
        end = std::max(end, child->getEndTime());
    return end;
}

void SceneNode::loadNode(chunklib::ReadBuffer& reader)
{
    // The read order is name, then the subclass's fixed values, then sub-chunks; writeNode must
    // write them in the same order.
    reader.loadString(&mName);
    loadOwnValues(reader);
    // An ID of 0 ends the loop, and closeChunk is called for every opened chunk, including those
    // no handler recognised.
    while (uint16_t id = reader.openChunk()) {
        if (!loadOwnChunk(id, reader))
            loadSubChunk(id, reader);
        reader.closeChunk();
    }
}

void SceneNode::writeNode(chunklib::WriteBuffer& writer) const
{
    // The type ID tags the chunk so that createNode can rebuild the matching class on load.
    writer.openChunk(getType());
    storeName(writer);
    writeOwnChunks(writer);
    writeNodeChunks(writer);
    writer.closeChunk();
}

void SceneNode::storeName(chunklib::WriteBuffer& writer) const
{
    storeValue(writer, mName);
}

// These are default hooks for subclasses: no fixed values, and returning false hands every chunk
// to loadSubChunk.
void SceneNode::loadOwnValues(chunklib::ReadBuffer&)
{
}

bool SceneNode::loadOwnChunk(uint16_t, chunklib::ReadBuffer&)
{
    return false;
}

void SceneNode::writeOwnChunks(chunklib::WriteBuffer&) const
{
}

void SceneNode::loadSubChunk(uint16_t id, chunklib::ReadBuffer& reader)
{
    switch (id) {
    case kChunkLocation:
        mLocation.loadChunk(reader);
        return;
    case kChunkRotation:
        mRotation.loadChunk(reader);
        return;
    case kChunkScale:
        mScale.loadChunk(reader);
        return;
    default:
        break;
    }
    // A chunk whose ID names no node type is skipped without a message.
    std::unique_ptr<SceneNode> child(createNode(id));
    if (!child)
        return;
    // The depth is set before loading, so the child's own children compute their depth from it.
    child->setDepth(mDepth + 1);
    // The depth check runs inside tryLoad. When loading fails, the child is not added and the
    // unique_ptr frees it.
    bool loaded = tryLoad(reader, [&] {
        if (child->getDepth() > kMaxNesting)
            throw Exception("SceneNode::loadSubChunk; nodes nested deeper than %d levels (%s)", kMaxNesting,
                            mName.c_str());
        child->loadChunk(reader);
    });
    if (loaded)
        addChild(child.release());
}

void SceneNode::writeNodeChunks(chunklib::WriteBuffer& writer) const
{
    // A Scene writes no transform tracks, although loadSubChunk would still accept them on load.
    if (getType() != Scene::TYPE) {
        mLocation.writeChunk(writer, kChunkLocation);
        mRotation.writeChunk(writer, kChunkRotation);
        mScale.writeChunk(writer, kChunkScale);
    }
    for (const auto& child : mChildren)
        child->writeChunk(writer);
}

void SceneNode::addChild(SceneNode* child)
{
    // The node takes ownership of the raw pointer.
    mChildren.emplace_back(child);
}

const SceneNode* SceneNode::findChild(const std::string& name) const
{
    // Only direct children are searched, and with duplicate names the first one wins.
    for (const auto& child : mChildren)
        if (child->getName() == name)
            return child.get();
    return nullptr;
}

SceneNode* SceneNode::findChild(const std::string& name)
{
    return const_cast<SceneNode*>(static_cast<const SceneNode*>(this)->findChild(name));
}

void SceneNode::getTransform(float t, kelmora::Matrix4f& out, bool* mirrored) const
{
    Vector3 location = mLocation.evaluate(t);
    kelmora::Quatf rotation(mRotation.evaluateEuler(t));
    Vector3 scale = mScale.evaluate(t);
    out.setTransform(location, rotation, scale);
    // The product is negative when one or three components are negative. For example, (-1, 1, 1)
    // is mirrored, (-1, -1, 1) is not, and a zero component gives false.
    if (mirrored)
        *mirrored = scale.x * scale.y * scale.z < 0;
}

} // namespace zolvane::q3d
