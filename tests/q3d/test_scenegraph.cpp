/*
 * Tests the q3d scene graph: dummies, cameras, lights, mesh instances and curve instances, each
 * with animated location, rotation and scale. It covers their defaults when chunks are absent, how
 * a transform composes, and how end time and staticness are derived from curves across the tree.
 * It also checks that a graph built in code writes and reads back to the same bytes. Curves come
 * from the curve helper, whose keys carry handles half a time unit either side. Deep nesting and
 * lying point counts are checked to be cut rather than followed.
 */
#include "q3d_bytes.h"
#include "q3d_camera.h"
#include "q3d_curveinstance.h"
#include "q3d_light.h"
#include "q3d_manager.h"
#include "q3d_meshinstance.h"

#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolvane;
using namespace zolvane::test;
using q3d::Manager;
using q3d::SceneNode;
using q3d::Vector3;

namespace {

// Six floats per key: in-handle, key and out-handle as (time, value) pairs, all at the key's
// value. The end-time tests show only key times count, not handle times.
std::string keyBytes(float time, float value)
{
    return floats({time - 0.5f, value, time, value, time + 0.5f, value});
}

// A linear curve chunk through the (time, value) pairs.
std::string curve(uint16_t id, std::initializer_list<std::pair<float, float>> keys, uint8_t extrapolation = 0)
{
    std::string payload = u8(1) + u8(extrapolation);
    for (const auto& k : keys)
        payload += keyBytes(k.first, k.second);
    return chunk(id, payload);
}

std::string scene(const std::string& name, const std::string& children)
{
    return chunk(0x5000, str(name) + children);
}

std::string node(uint16_t type, const std::string& name, const std::string& rest = "")
{
    return chunk(type, str(name) + rest);
}

// Uses EXPECT rather than ASSERT, so a wrong scene count is recorded but scene 0 is still
// returned.
const q3d::Scene* onlyScene(const Manager& manager)
{
    EXPECT_EQ(manager.getNumScenes(), 1);
    return manager.getScene(0);
}

} // namespace

TEST(SceneGraphTest, NodesWithoutTransformChunksKeepTheirDefaults)
{
    Manager manager;
    loadInto(manager, sceneFile(scene("s", node(0x5130, "dummy") + node(0x5110, "cam") + node(0x5140, "lamp"))));
    const q3d::Scene* s = onlyScene(manager);
    ASSERT_EQ(s->getNumChildren(), 3);
    // Every node kind shares the base defaults at any time, here 3: zero location and rotation in
    // YZX order, unit scale, static, and end time 0.
    for (int i = 0; i < 3; ++i) {
        const SceneNode* n = s->getChild(i);
        Vector3 location = n->getLocation().evaluate(3);
        Vector3 rotation = n->getRotation().evaluate(3);
        Vector3 scale = n->getScale().evaluate(3);
        EXPECT_EQ(location.x, 0);
        EXPECT_EQ(rotation.z, 0);
        EXPECT_EQ(n->getRotation().getOrder().order, kelmora::EULER_YZX);
        EXPECT_EQ(scale.x, 1);
        EXPECT_EQ(scale.z, 1);
        EXPECT_TRUE(n->isStatic());
        EXPECT_EQ(n->getEndTime(), 0);
    }
    EXPECT_EQ(s->findChild("dummy")->getType(), 0x5130);
    EXPECT_EQ(s->findChild("nothing"), nullptr);

    const auto* cam = dynamic_cast<const q3d::Camera*>(s->findChild("cam"));
    ASSERT_NE(cam, nullptr);
    // The camera and light angle defaults are compared with EXPECT_FLOAT_EQ, which allows a few
    // units in the last place.
    EXPECT_FLOAT_EQ(cam->getFieldOfView().evaluate(0), 1.5707964f);
    const auto* lamp = dynamic_cast<const q3d::Light*>(s->findChild("lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->getFlag());
    EXPECT_EQ(lamp->getColor().getDefault().w, 1);
    EXPECT_EQ(lamp->getValueA().getDefault(), 50);
    EXPECT_EQ(lamp->getValueB().getDefault(), 1);
    EXPECT_FLOAT_EQ(lamp->getAngle().getDefault(), 0.7853982f);
}

TEST(SceneGraphTest, TransformComposesLocationRotationAndScale)
{
    // Location (1, 2, 3), rotation a quarter turn about y, and scale (-2, 1, 1). The single
    // negative scale axis is what makes the transform mirrored.
    std::string transforms = chunk(0xFA00, implied(0xF006, floats({1, 2, 3}))) +
                             chunk(0xFA10, implied(0xF006, floats({0, float(M_PI / 2), 0}))) +
                             chunk(0xFA20, implied(0xF006, floats({-2, 1, 1})));
    Manager manager;
    loadInto(manager, sceneFile(scene("s", node(0x5130, "d", transforms))));
    const SceneNode* d = onlyScene(manager)->getChild(0);
    kelmora::Matrix4f m;
    bool mirrored = false;
    d->getTransform(0, m, &mirrored);
    EXPECT_TRUE(mirrored);
    // Scale x by -2, a quarter turn about y, then the translation.
    Vector3 p = m.transformPoint(Vector3(1, 0, 0));
    // The expected value uses the same YZX Euler-to-quaternion conversion, so only float rounding
    // separates the two, hence the 1e-5 tolerance.
    kelmora::Quatf q(kelmora::Eulerf(Vector3(0, float(M_PI / 2), 0), kelmora::EULER_YZX));
    Vector3 expected = q.rotate(Vector3(-2, 0, 0)) + Vector3(1, 2, 3);
    EXPECT_NEAR(p.x, expected.x, 1e-5);
    EXPECT_NEAR(p.y, expected.y, 1e-5);
    EXPECT_NEAR(p.z, expected.z, 1e-5);
    d->getTransform(0, m); // mirrored is optional
}

TEST(SceneGraphTest, SceneKeepsItsTransformsButNeverWritesThem)
{
    // Loading keeps the 0xFA00 location default with y 5, yet the saved bytes equal a scene with
    // only a name.
    std::string file = sceneFile(scene("s", chunk(0xFA00, implied(0xF006, floats({4, 5, 6})))));
    Manager manager;
    loadInto(manager, file);
    EXPECT_EQ(onlyScene(manager)->getLocation().getDefault().y, 5);
    EXPECT_EQ(saveOf(manager), sceneFile(scene("s", "")));
}

TEST(SceneGraphTest, SmallestSceneFileIsTwentyBytesBothWays)
{
    // These hand-written bytes must load as one scene named "s" with no meshes and come back
    // unchanged from saveOf.
    const std::string file("Q3DF\x01\x01\x00\x10\x08\x00\x00\x00\x00\x50\x02\x00\x00\x00\x73\x00", 20);
    Manager manager;
    loadInto(manager, file);
    EXPECT_EQ(manager.getNumScenes(), 1);
    EXPECT_EQ(manager.getNumMeshes(), 0);
    EXPECT_NE(manager.getScene("s"), nullptr);
    EXPECT_EQ(manager.getScene("t"), nullptr);
    EXPECT_EQ(saveOf(manager), file);
}

TEST(SceneGraphTest, LightFlagIsTrueOnlyForOne)
{
    struct Case {
        std::string children;
        bool flag;
    };
    // With no 0x5151 chunk the flag stays false; as with the material flags, only the byte 1 sets
    // it.
    const Case cases[] = {{"", false}, {implied(0x5151, u8(2)), false}, {implied(0x5151, u8(1)), true}};
    for (const Case& c : cases) {
        Manager manager;
        loadInto(manager, sceneFile(scene("s", node(0x5140, "l", c.children))));
        const auto* light = dynamic_cast<const q3d::Light*>(onlyScene(manager)->getChild(0));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getFlag(), c.flag);
    }
}

TEST(SceneGraphTest, MeshInstanceMaterialSlots)
{
    // Slots are given out of order, 2 before 0, and the slot list grows to 3 with slot 1 left
    // empty.
    std::string instance = node(0x5120, "inst",
                                str("cube") + chunk(0x6210, u8(2) + str("metal")) +
                                    chunk(0x6210, u8(0) + str("paint")));
    Manager manager;
    loadInto(manager, sceneFile(scene("s", instance)));
    const auto* mi = dynamic_cast<const q3d::MeshInstance*>(onlyScene(manager)->getChild(0));
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->getMeshName(), "cube");
    ASSERT_EQ(mi->getNumMaterialSlots(), 3);
    EXPECT_EQ(mi->getMaterialName(0), "paint");
    EXPECT_EQ(mi->getMaterialName(1), "");
    EXPECT_EQ(mi->getMaterialName(2), "metal");
    // Any index outside 0 to 2, negative ones included, returns an empty name.
    EXPECT_EQ(mi->getMaterialName(7), "");
    EXPECT_EQ(mi->getMaterialName(-1), "");

    // Written back in slot order, the empty slot left out.
    std::string saved = saveOf(manager);
    std::string slots = chunk(0x6210, u8(0) + str("paint")) + chunk(0x6210, u8(2) + str("metal"));
    EXPECT_NE(saved.find(str("cube") + slots), std::string::npos);
    // No chunk is written for the empty slot, so its would-be prefix must not appear.
    EXPECT_EQ(saved.find(chunk(0x6210, u8(1))), std::string::npos);
}

TEST(SceneGraphTest, CurveInstanceEvaluatesItsBezierPath)
{
    // Three points on the x axis with handles a third of the way to their neighbours.
    std::string points = floats({-1, 0, 0, 0, 0, 0, 1, 0, 0}) + floats({2, 0, 0, 3, 0, 0, 4, 0, 0}) +
                         floats({5, 0, 0, 6, 0, 0, 7, 0, 0});
    // Each point is three Vector3s, 9 floats, with point centres at x 0, 3 and 6. The parameter
    // curve runs linearly from 0 at time 0 to 1 at time 2.
    std::string parameter = chunk(0x2910, curve(0xFB10, {{0, 0}, {2, 1}}));
    Manager manager;
    loadInto(manager, sceneFile(scene("s", node(0x2900, "path", u8(0) + u32(3) + points + parameter))));
    const auto* path = dynamic_cast<const q3d::CurveInstance*>(onlyScene(manager)->getChild(0));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->getPoints().size(), 3u);

    Vector3 position, direction;
    // The parameter is scaled by the 2 segments. 0.25 becomes 0.5, which is segment 0 at s 0.5,
    // while 1 lands at the end of segment 1.
    path->evaluatePath(1, position, direction);
    EXPECT_FLOAT_EQ(position.x, 6); // segment 1 with s = 1: the third point
    path->evaluatePath(0.25f, position, direction);
    EXPECT_FLOAT_EQ(position.x, 1.5f); // segment 0 with s = 0.5
    EXPECT_FLOAT_EQ(direction.x, 1);
    // Outside [0, 1] the first or last segment is extended; a NaN must not reach the index.
    path->evaluatePath(-5, position, direction);
    EXPECT_TRUE(std::isfinite(position.x));
    // Only that a NaN parameter is handled is checked; the resulting position is not inspected.
    path->evaluatePath(std::nanf(""), position, direction);

    float u = -1;
    // Before the first key time, evaluateAtTime returns false and leaves u as it was.
    EXPECT_FALSE(path->evaluateAtTime(-0.1f, position, direction, u));
    EXPECT_EQ(u, -1);
    // At time 1 the parameter curve gives 0.5, the joint of the two segments at x 3.
    EXPECT_TRUE(path->evaluateAtTime(1, position, direction, u));
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(position.x, 3);
    // Past the last key, this curve holds the parameter at 1 and the call still succeeds.
    EXPECT_TRUE(path->evaluateAtTime(9, position, direction, u));
    EXPECT_FLOAT_EQ(u, 1);
    // The end time is the last key time of the path parameter, 2, not the handle time 2.5.
    EXPECT_FLOAT_EQ(path->getEndTime(), 2);
}

TEST(SceneGraphTest, CurveInstanceEdgeCases)
{
    // A curve with no points gives the origin with direction y 1, overwriting the (9, 9, 9) passed
    // in.
    q3d::CurveInstance empty;
    Vector3 position(9, 9, 9), direction;
    empty.evaluatePath(0.5f, position, direction);
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(direction.y, 1);

    // One point: the point and the handle direction; a type byte other than 0 warns once.
    std::string one = floats({1, 0, 0, 2, 2, 2, 4, 1, 0});
    LogCapture capture;
    Manager manager;
    // The first node has type byte 3 and logs the one warning. The second claims 0xFFFFFFFF points
    // but holds two, and logs nothing.
    loadInto(manager, sceneFile(scene("s", node(0x2900, "p", u8(3) + u32(1) + one) +
                                               node(0x2900, "lying", u8(0) + u32(0xFFFFFFFF) + one + one))));
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains(
        "[warning][loadChunk], Curve without type==0, reinterpreting randomly! (q3d_curveinstance.cpp:"));
    const auto* p = dynamic_cast<const q3d::CurveInstance*>(onlyScene(manager)->getChild(0));
    ASSERT_NE(p, nullptr);
    // Any parameter on a one-point path gives the point (2, 2, 2). The direction is (3, 1, 0), the
    // out-handle (4, 1, 0) minus the in-handle (1, 0, 0).
    p->evaluatePath(0.7f, position, direction);
    EXPECT_EQ(position.y, 2);
    EXPECT_EQ(direction.x, 3);
    EXPECT_EQ(direction.y, 1);
    // A point count beyond the chunk is cut to what the chunk holds.
    const auto* lying = dynamic_cast<const q3d::CurveInstance*>(onlyScene(manager)->getChild(1));
    ASSERT_NE(lying, nullptr);
    EXPECT_EQ(lying->getPoints().size(), 2u);
}

TEST(SceneGraphTest, EndTimeAndStaticness)
{
    // The child's scale is keyed at times 1 and 4.5, on top of a constant default.
    std::string childScale = chunk(0xFA20, curve(0xFB20, {{1, 1}, {4.5f, 2}}) + implied(0xF006, floats({1, 1, 1})));
    std::string parent = node(0x5130, "parent", node(0x5130, "child", childScale));
    // A light keyed on value A only: value A does not count for its end time.
    std::string light = node(0x5140, "lamp", chunk(0x5150, curve(0xFB10, {{0, 1}, {9, 2}})));
    std::string colored = node(0x5140, "colored", chunk(0xFA30, curve(0xFB00, {{0, 1}, {3, 2}})));
    Manager manager;
    loadInto(manager, sceneFile(scene("s", parent + light + colored)));
    const q3d::Scene* s = onlyScene(manager);
    // End time is the largest key time over a node and all its descendants, so parent and scene
    // both report the child's 4.5.
    EXPECT_FLOAT_EQ(s->findChild("parent")->getEndTime(), 4.5f);
    EXPECT_FLOAT_EQ(s->getEndTime(), 4.5f);
    EXPECT_TRUE(s->findChild("parent")->isStatic()); // its own channels are constant
    EXPECT_FALSE(s->findChild("parent")->findChild("child")->isStatic());

    // Keying 0x5150 makes the lamp non-static but adds nothing to its end time. The 0xFA30 colour
    // curve does count, giving 3.
    EXPECT_EQ(s->findChild("lamp")->getEndTime(), 0);
    EXPECT_FALSE(s->findChild("lamp")->isStatic());
    EXPECT_FLOAT_EQ(s->findChild("colored")->getEndTime(), 3);
}

TEST(SceneGraphTest, QuaternionDefaultIsNormalisedAndZeroStaysIdentity)
{
    struct Case {
        std::initializer_list<float> stored;
        float w, x, y, z;
    };
    // Components are stored as w, x, y, z. (0, 3, 0, 4) has length 5 and normalises to (0, 0.6, 0,
    // 0.8). A zero or NaN quaternion yields identity.
    const Case cases[] = {
        {{0, 0, 0, 0}, 1, 0, 0, 0},
        {{2, 0, 0, 0}, 1, 0, 0, 0},
        {{0, 3, 0, 4}, 0, 0.6f, 0, 0.8f},
        {{std::nanf(""), 0, 0, 0}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        chunklib::WriteBuffer writer("Q3DF", 1, 1, q3d::kChunkFlags);
        // The chunk is written by hand so the raw stored values, not values already passed through
        // a setter, reach loadChunk.
        writer.openChunk(0xFA50);
        writer.openChunk(0xF007);
        for (float v : c.stored)
            writer.store(&v);
        writer.closeChunk();
        writer.closeChunk();
        std::vector<char> data = writer.getData();
        chunklib::ReadBuffer reader(data.data(), data.size(), q3d::kChunkFlags);
        // Opening 0xFA50 first places the reader inside the quaternion chunk before loadChunk
        // reads it.
        ASSERT_EQ(reader.openChunk(), 0xFA50);
        q3d::AnimatedQuaternion q;
        q.loadChunk(reader);
        kelmora::Quatf d = q.getDefault();
        EXPECT_FLOAT_EQ(d.w, c.w);
        EXPECT_FLOAT_EQ(d.x, c.x);
        EXPECT_FLOAT_EQ(d.y, c.y);
        EXPECT_FLOAT_EQ(d.z, c.z);
    }
}

TEST(SceneGraphTest, EveryNodeKindWritesAndReadsBackTheSame)
{
    // The graph is built in code, so the first save is the writer's own output. The test then
    // checks that load followed by save gives the same bytes.
    auto scene = std::make_unique<q3d::Scene>();
    scene->setName("world");

    auto* camera = new q3d::Camera();
    camera->setName("cam");
    // Two keys: value 1 at time 0 and 0.5 at time 2. With interpolation 1 the field of view
    // evaluates to 0.75 at time 1.
    std::vector<q3d::CurveKey> keys(2);
    keys[0].time = 0;
    keys[0].value = 1;
    keys[1].time = 2;
    keys[1].value = 0.5f;
    camera->getFieldOfView().getCurve().setKeys(keys);
    camera->getFieldOfView().getCurve().setInterpolation(1);
    camera->getLocation().getChannel(1).setKeys(keys);
    camera->getRotation().setDefault(Vector3(0.1f, 0.2f, 0.3f));

    auto* light = new q3d::Light();
    light->setName("lamp");
    light->setFlag(true);
    light->getColor().setDefault(kelmora::Vector4f(0.5f, 0.25f, 1, 1));
    light->getValueA().setDefault(7);
    light->getColor().getChannel(3).setKeys(keys);

    auto* instance = new q3d::MeshInstance();
    instance->setName("inst");
    instance->setMeshName("box");
    instance->setMaterialName(1, "steel");

    auto* path = new q3d::CurveInstance();
    path->setName("path");
    path->getPoints().resize(2);
    path->getPoints()[1].point = Vector3(1, 2, 3);
    path->getPathParameter().getCurve().setKeys(keys);

    auto* dummy = new q3d::Dummy();
    dummy->setName("holder");
    dummy->getScale().setDefault(Vector3(2, 2, 2));
    // The path sits under a dummy, so child nodes below the top level are exercised on both write
    // and read.
    dummy->addChild(path);

    scene->addChild(camera);
    scene->addChild(light);
    scene->addChild(instance);
    scene->addChild(dummy);

    Manager original;
    // release hands the scene to addScene, and the nodes created with new are not deleted in this
    // test.
    original.addScene(scene.release());
    std::string first = saveOf(original);

    Manager loaded;
    loadInto(loaded, first);
    EXPECT_EQ(saveOf(loaded), first);

    const q3d::Scene* s = onlyScene(loaded);
    ASSERT_EQ(s->getNumChildren(), 4);
    // Children load back in insertion order, identified here by their type ids.
    EXPECT_EQ(s->getChild(0)->getType(), 0x5110);
    EXPECT_EQ(s->getChild(1)->getType(), 0x5140);
    EXPECT_EQ(s->getChild(2)->getType(), 0x5120);
    const SceneNode* holder = s->findChild("holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getNumChildren(), 1);
    const auto* back = dynamic_cast<const q3d::CurveInstance*>(holder->getChild(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPoints()[1].point.z, 3);
    EXPECT_FLOAT_EQ(back->getPathParameter().getEndTime(), 2);
    const auto* cam = dynamic_cast<const q3d::Camera*>(s->getChild(0));
    EXPECT_FLOAT_EQ(cam->getFieldOfView().evaluate(1), 0.75f);
    EXPECT_FLOAT_EQ(cam->getRotation().getDefault().z, 0.3f);
    EXPECT_FLOAT_EQ(dynamic_cast<const q3d::Light*>(s->getChild(1))->getValueA().getDefault(), 7);
    EXPECT_EQ(dynamic_cast<const q3d::MeshInstance*>(s->getChild(2))->getMaterialName(1), "steel");
}

// Trees deeper than the nesting limit are cut below it instead of overflowing the stack.
TEST(SceneGraphTest, NodesNestedTooDeeplyAreDropped)
{
    // Each pass wraps the previous string, so the result is 300 dummies nested in a single chain.
    std::string nested;
    for (int i = 0; i < 300; ++i)
        nested = node(0x5130, "n", nested);
    LogCapture capture;
    Manager manager;
    loadInto(manager, sceneFile(scene("s", nested + node(0x5130, "sibling"))));
    const q3d::Scene* s = onlyScene(manager);
    // The sibling after the deep chain still loads, so parsing resumes past the cut-off part.
    ASSERT_EQ(s->getNumChildren(), 2);
    EXPECT_NE(s->findChild("sibling"), nullptr);
    int depth = 0;
    // Counts levels along first children from the scene down. The count equals kMaxNesting because
    // deeper nodes are dropped.
    for (const SceneNode* n = s; n->getNumChildren() > 0; n = n->getChild(0))
        ++depth;
    EXPECT_EQ(depth, q3d::kMaxNesting);
    EXPECT_TRUE(capture.contains("nested deeper than 256 levels"));
}
