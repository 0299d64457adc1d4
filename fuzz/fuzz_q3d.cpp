// Loads arbitrary bytes as a scene file and uses everything that loads: boxes, bone
// weights, transforms and every curve. Whatever loaded must also save and load again.
#include "q3d_armature.h"
#include "q3d_camera.h"
#include "q3d_curveinstance.h"
#include "q3d_light.h"
#include "q3d_manager.h"
#include "q3d_meshutil.h"
#include "zlv_system.h"

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace zolvane;

namespace {

// Each curve is sampled at negative, zero, fractional and large times.
const float kTimes[] = {-3.5f, -0.25f, 0.0f, 0.5f, 1.0f, 2.75f, 100.0f};

// Storing every result in a volatile keeps the compiler from dropping calls whose results are
// otherwise unused.
volatile float gSink;

void use(float value)
{
    gSink = value;
}

void evaluate(const q3d::Curve& curve)
{
    for (float t : kTimes)
        use(curve.evaluate(t));
    use(curve.getEndTime());
}

// An animated value is evaluated through each of its N channels, each one a curve.
template <int N>
void evaluate(const q3d::AnimatedValue<N>& value)
{
    for (int i = 0; i < N; ++i)
        evaluate(value.getChannel(i));
}

// Walks a bone and all its descendants depth-first, evaluating each one's animation and rest pose.
void walk(const q3d::Bone* bone)
{
    evaluate(bone->getAnimation());
    use(bone->getRestHead().x + bone->getRestRotation().w);
    for (int i = 0; i < bone->getNumChildren(); ++i)
        walk(bone->getChild(i));
}

void walk(const q3d::SceneNode* node)
{
    evaluate(node->getLocation());
    evaluate(node->getRotation());
    evaluate(node->getScale());
    for (float t : kTimes) {
        kelmora::Matrix4f m;
        bool mirrored = false;
        // The mirrored flag is added into the sunk value below so that its write is observed too.
        node->getTransform(t, m, &mirrored);
        use(m.m[12] + mirrored);
    }
    use(node->getEndTime() + node->isStatic());
    // Each dynamic_cast is tested on its own, so a node matching several kinds runs every matching
    // block.
    if (auto* camera = dynamic_cast<const q3d::Camera*>(node))
        evaluate(camera->getFieldOfView());
    if (auto* light = dynamic_cast<const q3d::Light*>(node)) {
        evaluate(light->getColor());
        evaluate(light->getValueA());
        evaluate(light->getValueB());
        evaluate(light->getAngle());
    }
    if (auto* path = dynamic_cast<const q3d::CurveInstance*>(node)) {
        q3d::Vector3 position, direction;
        float u = 0;
        for (float t : kTimes) {
            path->evaluateAtTime(t, position, direction, u);
            path->evaluatePath(t, position, direction);
            use(position.x + direction.y + u);
        }
    }
    if (auto* armature = dynamic_cast<const q3d::Armature*>(node))
        for (int i = 0; i < armature->getNumRootBones(); ++i)
            walk(armature->getRootBone(i));
    for (int i = 0; i < node->getNumChildren(); ++i)
        walk(node->getChild(i));
}

// Depth-first search that stops at the first armature found in the subtree.
bool hasArmature(const q3d::SceneNode* node)
{
    if (dynamic_cast<const q3d::Armature*>(node))
        return true;
    for (int i = 0; i < node->getNumChildren(); ++i)
        if (hasArmature(node->getChild(i)))
            return true;
    return false;
}

} // namespace

// Only libFuzzer calls this: the loader's diagnostic prints would slow fuzzing down.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Failure leaves stdout as it was; initialisation succeeds either way.
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The loader takes a 32-bit size, so larger inputs are skipped.
    if (size > 0xFFFFFFFFu)
        return 0;
    q3d::Manager manager;
    try {
        manager.load(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    } catch (const Exception&) {
        return 0;
    }

    bool armature = false;
    for (int i = 0; i < manager.getNumMeshes(); ++i) {
        const q3d::Mesh* mesh = manager.getMesh(i);
        use(mesh->getBoundingBox().min.x + mesh->getBoundingBox().max.z);
        for (int s = 0; s < mesh->getNumSubmeshes(); ++s)
            use(mesh->getSubmesh(s)->getBoundingBox().max.y);
        // findBoneWeights fills this buffer, which holds one entry per position of the mesh.
        std::vector<q3d::BoneVertex> bones(mesh->getPositions().getNumElements());
        q3d::MeshUtil::findBoneWeights(mesh, bones.data());
        for (const q3d::BoneVertex& b : bones)
            use(b.weight[0] + static_cast<float>(b.bone[3]));
    }
    for (int i = 0; i < manager.getNumScenes(); ++i) {
        walk(manager.getScene(i));
        // Once an armature has been found, the short-circuit skips the search in later scenes, but
        // every scene is still walked.
        armature = armature || hasArmature(manager.getScene(i));
    }
    if (armature)
        return 0; // armatures cannot be written
    if (manager.getNumMeshes() + manager.getNumScenes() + manager.getNumMaterials() + manager.getNumStringEntries() ==
        0)
        return 0; // an empty model saves as a bare header, which is no scene file

    void* saved = nullptr;
    int savedSize = 0;
    // The save result is not checked; the reload below is outside any try, so a throw escapes as a
    // fuzzer failure.
    manager.save(&saved, &savedSize);
    q3d::Manager again;
    again.load(static_cast<const char*>(saved), static_cast<uint32_t>(savedSize));
    // The saved buffer is freed as a char array.
    delete[] static_cast<char*>(saved);
    // Only the counts of meshes, scenes, materials and string entries must match; their contents
    // are not compared.
    if (again.getNumMeshes() != manager.getNumMeshes() || again.getNumScenes() != manager.getNumScenes() ||
        again.getNumMaterials() != manager.getNumMaterials() ||
        again.getNumStringEntries() != manager.getNumStringEntries())
        __builtin_trap();
    return 0;
}
