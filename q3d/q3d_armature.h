// Skeletons: an armature node holding a tree of bones with their rest pose.
#pragma once

#include "q3d_scenenode.h"

#include <memory>
#include <string>
#include <vector>

namespace zolvane::q3d {

// Bones point along their local -z; a child's head is relative to its parent's tail.
class Bone {
public:
    Bone();
    ~Bone();
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    // Reads an open 0x5190 chunk.
    void loadChunk(chunklib::ReadBuffer& reader);

    const std::string& getName() const { return mName; }
    int getNumChildren() const { return static_cast<int>(mChildren.size()); }
    const Bone* getChild(int index) const { return mChildren[index].get(); }
    const Vector3& getHead() const { return mHead; }
    const Vector3& getRestHead() const { return mRestHead; }
    const kelmora::Quatf& getRotation() const { return mRotation; }
    const kelmora::Quatf& getRestRotation() const { return mRestRotation; }
    float getLength() const { return mLength; }
    const AnimatedQuaternion& getAnimation() const { return mAnimation; }

    // Places this bone and its subtree in armature space.
    void computeRestPose(const kelmora::Quatf& parentRotation, const Vector3& parentPosition);

    // Nesting level (root bones 1); loading refuses levels beyond kMaxNesting.
    void setDepth(int depth) { mDepth = depth; }

private:
    std::string mName;
    std::vector<std::unique_ptr<Bone>> mChildren;
    Vector3 mHead;
    Vector3 mRestHead;
    kelmora::Quatf mRotation;
    kelmora::Quatf mRestRotation;
    float mLength = 0;
    AnimatedQuaternion mAnimation;
    int mDepth = 1;
};

class Armature : public SceneNode {
public:
    static constexpr uint16_t TYPE = 0x5180;
    Armature() { clear(); }
    ~Armature() override { clear(); }
    uint16_t getType() const override { return TYPE; }
    void clear() override;
    // A root bone that fails makes the whole armature fail.
    void loadChunk(chunklib::ReadBuffer& reader) override;
    // There is no armature writer: throws zolvane::Exception.
    void writeChunk(chunklib::WriteBuffer& writer) const override;

    int getNumRootBones() const { return static_cast<int>(mRootBones.size()); }
    const Bone* getRootBone(int index) const { return mRootBones[index].get(); }

protected:
    bool loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader) override;

private:
    std::vector<std::unique_ptr<Bone>> mRootBones;
};

} // namespace zolvane::q3d
