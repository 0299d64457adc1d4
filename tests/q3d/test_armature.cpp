/*
 * Checks how armature chunks load from hand-built bytes and how bone weights are derived for
 * skinning. bone() nests children by appending their chunks inside the parent's payload, and
 * armatureFile() wraps the bones in an armature named rig inside a scene. firstArmature() fetches
 * that scene's first child back as an armature. weightedMesh() builds a mesh whose vertex groups
 * stand for bones in the order they are added; MeshUtil::findBoneWeights turns them into
 * per-position records, which limitBonesPerSubmesh then checks.
 */
#include "q3d_armature.h"
#include "q3d_bytes.h"
#include "q3d_manager.h"
#include "q3d_meshutil.h"

#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolvane;
using namespace zolvane::test;
using q3d::BoneVertex;
using q3d::Manager;
using q3d::Mesh;
using q3d::Vector3;

namespace {

// head, rotation (w first), length, then the children.
std::string bone(const std::string& name, Vector3 head, kelmora::Quatf rotation, float length,
                 const std::string& children = "")
{
    // The length field written by chunk() covers the children too, so a child bone is simply a
    // 0x5190 chunk placed after the parent's length float.
    return chunk(0x5190, str(name) + floats({head.x, head.y, head.z}) +
                             floats({rotation.w, rotation.x, rotation.y, rotation.z}) + f32(length) + children);
}

std::string armatureFile(const std::string& bones, const std::string& siblings = "")
{
    // The layout is scene "s" holding one 0x5180 armature "rig"; anything in siblings follows the
    // armature inside the scene's payload.
    return sceneFile(chunk(0x5000, str("s") + chunk(0x5180, str("rig") + bones) + siblings));
}

const q3d::Armature* firstArmature(const Manager& manager)
{
    // Returns null instead of asserting so each test can ASSERT_NE on it; the dynamic_cast also
    // yields null when the first child is not an armature.
    if (manager.getNumScenes() != 1 || manager.getScene(0)->getNumChildren() == 0)
        return nullptr;
    return dynamic_cast<const q3d::Armature*>(manager.getScene(0)->getChild(0));
}

// A mesh with numPositions positions and one vertex group per entry of groups, each a list
// of (position, weight) pairs.
std::unique_ptr<Mesh> weightedMesh(int numPositions, const std::vector<std::vector<std::pair<int, float>>>& groups)
{
    auto mesh = std::make_unique<Mesh>();
    // The position count bounds valid weight indices: the "invalid positions skipped" case relies
    // on -1 and 6 falling outside 0..5.
    mesh->getPositions().setNumElements(numPositions);
    for (const auto& pairs : groups) {
        // Groups are numbered by the order they are added, and that number is what findBoneWeights
        // reports as the bone.
        auto* group = new q3d::VertexGroup();
        for (const auto& pair : pairs)
            group->getWeights().add(q3d::VertexWeight{pair.first, pair.second});
        mesh->addVertexGroup(group);
    }
    return mesh;
}

} // namespace

TEST(ArmatureTest, RestPoseChainsHeadsAlongTails)
{
    kelmora::Quatf identity;
    kelmora::Quatf quarterX;
    quarterX.setRotationX(float(M_PI / 2));
    // Root at the origin with length 2, holding child and an all-zero 0xFA50 animation default;
    // child is stored at (0,1,0), turned a quarter about x, with length 3, holding tip; a second
    // root bone sits at x=5.
    std::string bones = bone("root", Vector3(0, 0, 0), identity, 2,
                             bone("child", Vector3(0, 1, 0), quarterX, 3, bone("tip", Vector3(0, 0, 0), identity, 1)) +
                                 chunk(0xFA50, implied(0xF007, floats({0, 0, 0, 0})))) +
                        bone("second", Vector3(5, 0, 0), identity, 1);
    Manager manager;
    loadInto(manager, armatureFile(bones));
    const q3d::Armature* rig = firstArmature(manager);
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->getNumRootBones(), 2);
    const q3d::Bone* root = rig->getRootBone(0);
    EXPECT_FLOAT_EQ(root->getLength(), 2);
    ASSERT_EQ(root->getNumChildren(), 1);
    const q3d::Bone* child = root->getChild(0);
    // With an identity root, the 2-long tail ends at z=-2, so the stored head (0,1,0) lands at
    // (0,1,-2): a child's head is offset from its parent's tail.
    EXPECT_FLOAT_EQ(child->getRestHead().x, 0);
    EXPECT_FLOAT_EQ(child->getRestHead().y, 1);
    EXPECT_FLOAT_EQ(child->getRestHead().z, -2);
    // The child turns a quarter about x, so its tail points along +y: the tip starts 3 higher.
    const q3d::Bone* tip = child->getChild(0);
    EXPECT_NEAR(tip->getRestHead().y, 4, 1e-5);
    EXPECT_NEAR(tip->getRestHead().z, -2, 1e-5);
    // The tip's own rotation is identity, so its rest rotation carries the child's quarter turn.
    EXPECT_NEAR(tip->getRestRotation().x, quarterX.x, 1e-6);
    // An all-zero animation default stays the identity.
    EXPECT_EQ(root->getAnimation().getDefault().w, 1);
    EXPECT_FLOAT_EQ(rig->getRootBone(1)->getRestHead().x, 5);
}

TEST(ArmatureTest, OtherChunksInBonesArePrinted)
{
    testing::internal::CaptureStdout();
    Manager manager;
    loadInto(manager, armatureFile(bone("b", Vector3(), kelmora::Quatf(), 1, chunk(0x1230, "x"))));
    // The unknown id is reported on stdout, not in the log, and the bone is still kept.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Other chunk with ID=0x1230\n");
    ASSERT_NE(firstArmature(manager), nullptr);
}

// A root bone that fails drops its armature; a child bone that fails is dropped alone.
TEST(ArmatureTest, BonesNestedTooDeeplyFailTheirParent)
{
    auto chain = [](int depth) {
        std::string bones;
        for (int i = 0; i < depth; ++i)
            bones = bone("b", Vector3(), kelmora::Quatf(), 1, bones);
        return bones;
    };
    LogCapture capture;
    {
        Manager manager;
        // 300 levels exceed the limit: the bone past it fails and is dropped, while the root bone
        // and the armature survive.
        loadInto(manager, armatureFile(chain(300)));
        const q3d::Armature* rig = firstArmature(manager);
        ASSERT_NE(rig, nullptr);
        int depth = 1;
        for (const q3d::Bone* b = rig->getRootBone(0); b->getNumChildren() > 0; b = b->getChild(0))
            ++depth;
        EXPECT_EQ(depth, q3d::kMaxNesting);
        EXPECT_TRUE(capture.contains("bones nested deeper than 256 levels"));
    }
}

TEST(ArmatureTest, SavingAnArmatureThrowsAndHandsOutNothing)
{
    Manager manager;
    loadInto(manager, armatureFile(bone("b", Vector3(), kelmora::Quatf(), 1)));
    ASSERT_NE(firstArmature(manager), nullptr);
    LogCapture capture;
    // These start non-null and non-zero on purpose, so the checks below show that a failed save
    // resets both outputs.
    void* data = reinterpret_cast<void*>(1);
    int size = 7;
    EXPECT_THROW(manager.save(&data, &size), Exception);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(capture.contains("Armature::writeChunk; armatures cannot be written (rig)"));
}

TEST(BoneWeightsTest, KeepsTheFourStrongestNormalised)
{
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<int, float>>> groups;
        int bones[4];
        float weights[4];
    };
    // Reading the cases: two groups weigh 0.2 and 0.6, so bone 1 gets 0.6/0.8 = 0.75 and bone 0
    // gets 0.25, and unused slots repeat the first bone with weight 0; with five groups the
    // weakest (0.1) is dropped and the rest are divided by 0.5+0.4+0.3+0.2 = 1.4.
    const Case cases[] = {
        {"two groups", {{{5, 0.2f}}, {{5, 0.6f}}}, {1, 0, 1, 1}, {0.75f, 0.25f, 0, 0}},
        {"five groups",
         {{{5, 0.1f}}, {{5, 0.5f}}, {{5, 0.2f}}, {{5, 0.3f}}, {{5, 0.4f}}},
         {1, 4, 3, 2},
         {0.5f / 1.4f, 0.4f / 1.4f, 0.3f / 1.4f, 0.2f / 1.4f}},
        {"negligible", {{{5, 0.000001f}}, {{5, 0.00001f}}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"equal weights keep arrival order", {{}, {}, {{5, 0.5f}}, {{5, 0.5f}}}, {2, 3, 2, 2}, {0.5f, 0.5f, 0, 0}},
        {"invalid positions skipped", {{{-1, 1}, {6, 1}, {5, 0.25f}}}, {0, 0, 0, 0}, {1, 0, 0, 0}},
        {"no influence", {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto mesh = weightedMesh(6, c.groups);
        // One record per position; every weight in these cases lands on position 5, so result[5]
        // is checked and result[0] must stay empty.
        std::vector<BoneVertex> result(6);
        q3d::MeshUtil::findBoneWeights(mesh.get(), result.data());
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(result[5].bone[s], c.bones[s]) << c.what << " slot " << s;
            EXPECT_NEAR(result[5].weight[s], c.weights[s], 1e-6) << c.what << " slot " << s;
        }
        // Untouched positions have no influence at all.
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(result[0].bone[s], 0);
            EXPECT_EQ(result[0].weight[s], 0);
        }
    }
}

TEST(BoneWeightsTest, LimitBonesPerSubmesh)
{
    // Two submeshes: the first touches bones 0..3 on its corners, the second only bone 4.
    auto mesh = weightedMesh(2, {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}, {{1, 1}}});
    mesh->getVertices().setNumElements(2);
    // Vertex 1 is pointed at position 1, so the second submesh's face reaches only position 1's
    // record.
    mesh->getVertices()[1].positionIndex = 1;
    for (uint32_t v : {0u, 1u}) {
        auto* submesh = new q3d::Submesh();
        submesh->getFaces().add(q3d::Face{0, {v, v, v}});
        mesh->addSubmesh(submesh);
    }
    std::vector<BoneVertex> bones(2);
    // Position 0 gets bones 0..3 at 0.25 each, and position 1 gets bone 4 at weight 1.
    q3d::MeshUtil::findBoneWeights(mesh.get(), bones.data());

    q3d::MeshUtil::limitBonesPerSubmesh(mesh.get(), bones.data(), 5); // few enough groups
    q3d::MeshUtil::limitBonesPerSubmesh(mesh.get(), bones.data(), 4); // the first fits
    q3d::MeshUtil::limitBonesPerSubmesh(mesh.get(), bones.data(), 1); // the second fits
    LogCapture capture;
    std::swap(bones[0], bones[1]);
    bones[0].bone[1] = 3; // now every submesh names two bones
    bones[1].bone[1] = 1;
    EXPECT_THROW(q3d::MeshUtil::limitBonesPerSubmesh(mesh.get(), bones.data(), 1), Exception);

    // Records that were never filled in name no bone.
    bones[0].bone[2] = -1;
    try {
        q3d::MeshUtil::limitBonesPerSubmesh(mesh.get(), bones.data(), 1);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The -1 slot is reported by position, so the message names position 0, whose record holds
        // the edited slot.
        EXPECT_STREQ(e.what(), "MeshUtil::limitBonesPerSubmesh; position 0 has an empty bone slot ()");
    }
    EXPECT_THROW(q3d::MeshUtil::findBoneWeights(nullptr, bones.data()), Exception);
    EXPECT_THROW(q3d::MeshUtil::findBoneWeights(mesh.get(), nullptr), Exception);
    Mesh empty; // no positions: nothing to fill, so no records needed
    q3d::MeshUtil::findBoneWeights(&empty, nullptr);
}
