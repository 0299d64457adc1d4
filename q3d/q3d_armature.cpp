/*
 * Loads skeletons. An armature node reads its root bones among its child chunks, and each bone
 * reads its own fields and then its child bones recursively. Once the whole tree is loaded, rest
 * poses are computed from the roots down. A depth is carried per bone so that an over-deep tree is
 * refused, and a failing child bone is dropped while its siblings still load.
 */
#include "q3d_armature.h"

#include "zlv_system.h"

#include <cstdio>

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkBone = 0x5190;
constexpr uint16_t kChunkBoneAnimation = 0xFA50;
} // namespace

Bone::Bone() = default;

Bone::~Bone() = default;

void Bone::loadChunk(chunklib::ReadBuffer& reader)
{
    reader.loadString(&mName);
    loadValue(reader, &mHead);
    loadValue(reader, &mRotation);
    loadValue(reader, &mLength);
    while (uint16_t id = reader.openChunk()) {
        if (id == kChunkBone) {
            auto child = std::make_unique<Bone>();
            child->setDepth(mDepth + 1);
            // The depth check runs inside tryLoad. A child that is too deep throws, its open
            // chunks are closed, and only that child is discarded.
            bool loaded = tryLoad(reader, [&] {
                if (child->mDepth > kMaxNesting)
                    throw Exception("Bone::loadChunk; bones nested deeper than %d levels (%s)", kMaxNesting,
                                    mName.c_str());
                child->loadChunk(reader);
            });
            if (loaded)
                mChildren.push_back(std::move(child));
        } else if (id == kChunkBoneAnimation) {
            mAnimation.loadChunk(reader);
        } else {
            std::printf("Other chunk with ID=0x%0X\n", id);
        }
        reader.closeChunk();
    }
}

void Bone::computeRestPose(const kelmora::Quatf& parentRotation, const Vector3& parentPosition)
{
    mRestHead = parentPosition + mHead;
    mRestRotation = parentRotation * mRotation;
    // Example: a rest rotation that leaves vectors unchanged and a length of 2 put the tail 2
    // units along -z. The children's heads are offset from that tail.
    Vector3 tail = mRestRotation.rotate(Vector3(0, 0, -mLength));
    Vector3 childPosition = mRestHead + tail;
    for (auto& child : mChildren)
        child->computeRestPose(mRestRotation, childPosition);
}

void Armature::clear()
{
    SceneNode::clear();
    mRootBones.clear();
}

void Armature::loadChunk(chunklib::ReadBuffer& reader)
{
    loadNode(reader);
    const kelmora::Quatf start(0.0f, Vector3(0, 0, -1));
    // This runs only after every bone has loaded, because each child's rest pose depends on its
    // parent's.
    for (auto& bone : mRootBones)
        bone->computeRestPose(start, Vector3(0, 0, 0));
}

bool Armature::loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader)
{
    // For other ids, returning false hands them back to loadNode, which treats them as common node
    // chunks.
    if (id != kChunkBone)
        return false;
    // A failing root bone fails the armature: the exception goes on to the caller.
    auto bone = std::make_unique<Bone>();
    bone->loadChunk(reader);
    mRootBones.push_back(std::move(bone));
    return true;
}

void Armature::writeChunk(chunklib::WriteBuffer&) const
{
    throw Exception("Armature::writeChunk; armatures cannot be written (%s)", getName().c_str());
}

} // namespace zolvane::q3d
