// Base of every node of a scene file's tree: an animated transform and owned children.
#pragma once

#include "q3d_animated.h"
#include "q3d_typedef.h"
#include "km_matrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zolvane::q3d {

class SceneNode {
public:
    virtual ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // The chunk id of the node's kind.
    virtual uint16_t getType() const = 0;
    // Back to the defaults; deletes the children.
    virtual void clear();
    // Reads the node's payload, its chunk already open.
    virtual void loadChunk(chunklib::ReadBuffer& reader) = 0;
    // Writes the node's whole chunk.
    virtual void writeChunk(chunklib::WriteBuffer& writer) const = 0;
    // True when no transform channel changes over time.
    virtual bool isStatic() const;
    // The largest key time in the node and below it, at least 0.
    virtual float getEndTime() const;

    // A child chunk common to every node: child nodes and the three transforms.
    void loadSubChunk(uint16_t id, chunklib::ReadBuffer& reader);
    // The transforms (not for a scene), then every child.
    void writeNodeChunks(chunklib::WriteBuffer& writer) const;

    // Takes ownership.
    void addChild(SceneNode* child);
    const SceneNode* findChild(const std::string& name) const;
    SceneNode* findChild(const std::string& name);
    int getNumChildren() const { return static_cast<int>(mChildren.size()); }
    const SceneNode* getChild(int index) const { return mChildren[index].get(); }
    SceneNode* getChild(int index) { return mChildren[index].get(); }

    // Translation x rotation x scale at t; mirrored tells whether the scale flips space.
    void getTransform(float t, kelmora::Matrix4f& out, bool* mirrored = nullptr) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    AnimatedVector3& getLocation() { return mLocation; }
    const AnimatedVector3& getLocation() const { return mLocation; }
    AnimatedEuler& getRotation() { return mRotation; }
    const AnimatedEuler& getRotation() const { return mRotation; }
    AnimatedVector3& getScale() { return mScale; }
    const AnimatedVector3& getScale() const { return mScale; }

    // Nesting level below the scene (0); loading refuses levels beyond kMaxNesting.
    int getDepth() const { return mDepth; }
    void setDepth(int depth) { mDepth = depth; }

protected:
    SceneNode();

    // The usual payload: the name, the kind's own values, then the children, whose own ids
    // go to loadOwnChunk and all others to loadSubChunk.
    void loadNode(chunklib::ReadBuffer& reader);
    // The usual chunk: the kind's id, the name, its own values and children, then
    // writeNodeChunks.
    void writeNode(chunklib::WriteBuffer& writer) const;
    void storeName(chunklib::WriteBuffer& writer) const;

    // Values of the kind that follow the name.
    virtual void loadOwnValues(chunklib::ReadBuffer& reader);
    // Reads one of the kind's own children; false when the id is not the kind's.
    virtual bool loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader);
    // Writes the kind's own values and children, before the common node chunks.
    virtual void writeOwnChunks(chunklib::WriteBuffer& writer) const;

private:
    AnimatedVector3 mLocation;
    AnimatedEuler mRotation;
    AnimatedVector3 mScale;
    std::string mName;
    std::vector<std::unique_ptr<SceneNode>> mChildren;
    int mDepth = 0;
};

} // namespace zolvane::q3d
