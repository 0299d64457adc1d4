/*
 * Assembles the sample files: each builder opens one main chunk in a fresh WriteBuffer, writes
 * meshes, materials, entries and scenes into it, and passes the writer to finish, which closes
 * that chunk and returns the bytes. writeBone hand-writes nested bone chunks for rigFile, and
 * writeSamples writes all five buffers to disk.
 */
#include "q3dgen_files.h"

#include "q3d_camera.h"
#include "q3d_curveinstance.h"
#include "q3d_light.h"
#include "q3d_material.h"
#include "q3d_meshinstance.h"
#include "q3d_scene.h"
#include "q3dgen_shapes.h"

#include <cstdio>

namespace zolvane::q3dgen {

namespace {

using q3d::Vector3;

constexpr uint16_t kChunkMain = 0x1000;

// Keys at times 0, 1, 2 through the values, handles a third of a second to either side.
void setKeys(q3d::Curve& curve, int interpolation, int extrapolation, std::initializer_list<float> values)
{
    std::vector<q3d::CurveKey> keys;
    // Keys fall on whole times in the order of the values, and each handle holds its key's value,
    // so the curve is flat at every key.
    float time = 0;
    for (float value : values) {
        q3d::CurveKey key;
        key.leftTime = time - 0.33f;
        key.leftValue = value;
        key.time = time;
        key.value = value;
        key.rightTime = time + 0.33f;
        key.rightValue = value;
        keys.push_back(key);
        time += 1;
    }
    curve.setInterpolation(interpolation);
    curve.setExtrapolation(extrapolation);
    curve.setKeys(keys);
}

std::vector<char> finish(chunklib::WriteBuffer& writer)
{
    // Closes the main chunk every caller opens, so it must be the last chunk still open.
    writer.closeChunk();
    return writer.getData();
}

// The armature writer of the format does not exist; this writes the chunk by hand.
void writeBone(chunklib::WriteBuffer& writer, const std::string& name, const Vector3& head, float length, bool animated,
               int children)
{
    writer.openChunk(0x5190);
    writer.storeString(name);
    q3d::storeValue(writer, head);
    q3d::storeValue(writer, kelmora::Quatf());
    q3d::storeValue(writer, length);
    // An animated bone adds a quaternion curve whose channel 3 is keyed 0, 0.7 and 0 at times 0, 1
    // and 2.
    if (animated) {
        q3d::AnimatedQuaternion animation;
        setKeys(animation.getChannel(3), 1, 2, {0, 0.7f, 0});
        animation.writeChunk(writer, 0xFA50);
    }
    for (int i = 0; i < children; ++i)
        writeBone(writer, name + "." + std::to_string(i), Vector3(0, 0.1f, 0), length / 2, false, 0);
    writer.closeChunk();
}

} // namespace

std::vector<char> meshFile(const std::vector<const q3d::Mesh*>& meshes)
{
    chunklib::WriteBuffer writer("Q3DF", 1, 1, q3d::kChunkFlags);
    writer.openChunk(kChunkMain);
    for (const q3d::Mesh* mesh : meshes)
        mesh->writeChunk(writer);
    return finish(writer);
}

std::vector<char> sceneFile()
{
    auto box = makeBox("box", 2);

    q3d::Material material;
    material.setName("paint");
    material.setFlagA(true);
    auto* diffuse = new q3d::MaterialAttribute();
    diffuse->setName("diffuse");
    diffuse->setValue(kelmora::Vector4f(0.8f, 0.3f, 0.1f, 1));
    auto* texture = new q3d::AttributeEntry();
    texture->setName("texture");
    texture->setText("paint.png");
    texture->setByte(1);
    diffuse->addEntry(texture);
    material.addAttribute(diffuse);

    q3d::StringEntry note;
    note.setName("author");
    note.setText("generated");

    q3d::Scene scene;
    scene.setName("main");
    auto* camera = new q3d::Camera();
    camera->setName("camera");
    camera->getLocation().setDefault(Vector3(0, 2, 8));
    // Across sceneFile, the curves use extrapolation modes 0 to 3 and interpolation modes 1 and 2.
    setKeys(camera->getLocation().getChannel(0), 2, 1, {-2, 0, 2});
    setKeys(camera->getFieldOfView().getCurve(), 1, 0, {1.2f, 0.9f});
    scene.addChild(camera);

    auto* light = new q3d::Light();
    light->setName("light");
    light->setFlag(true);
    setKeys(light->getColor().getChannel(0), 2, 3, {1, 0.5f, 1});
    scene.addChild(light);

    auto* holder = new q3d::Dummy();
    holder->setName("holder");
    // Channel 1 of the rotation is keyed roughly 0, pi and 2 pi at times 0, 1 and 2.
    setKeys(holder->getRotation().getChannel(1), 2, 2, {0, 3.14f, 6.28f});
    auto* instance = new q3d::MeshInstance();
    instance->setName("box instance");
    // The instance refers to its mesh and material by name, so these must match the names given to
    // the box and the material above.
    instance->setMeshName("box");
    instance->setMaterialName(0, "paint");
    holder->addChild(instance);
    auto* path = new q3d::CurveInstance();
    path->setName("path");
    for (float x : {-4.0f, 0.0f, 4.0f})
        path->getPoints().push_back(q3d::PathPoint{Vector3(x - 1, 0, 0), Vector3(x, 1, 0), Vector3(x + 1, 2, 0)});
    setKeys(path->getPathParameter().getCurve(), 1, 0, {0, 0.5f, 1});
    holder->addChild(path);
    scene.addChild(holder);

    chunklib::WriteBuffer writer("Q3DF", 1, 1, q3d::kChunkFlags);
    writer.openChunk(kChunkMain);
    box->writeChunk(writer);
    material.writeChunk(writer);
    note.writeChunk(writer);
    scene.writeChunk(writer);
    return finish(writer);
}

std::vector<char> rigFile()
{
    auto grid = makeGrid("skin", 4, 2);
    for (int g = 0; g < 2; ++g) {
        auto* group = new q3d::VertexGroup();
        // The group names match the names writeBone gives root and its one child.
        group->setName(g == 0 ? "root" : "root.0");
        for (int p = 0; p < grid->getPositions().getNumElements(); ++p)
            group->getWeights().add(q3d::VertexWeight{p, g == 0 ? 1 - p / 25.0f : p / 25.0f});
        grid->addVertexGroup(group);
    }

    chunklib::WriteBuffer writer("Q3DF", 1, 1, q3d::kChunkFlags);
    writer.openChunk(kChunkMain);
    grid->writeChunk(writer);
    // Chunks close in reverse order of opening: the armature, then the scene, then finish closes
    // the main chunk.
    writer.openChunk(q3d::Scene::TYPE);
    writer.storeString("rigged");
    writer.openChunk(0x5180);
    writer.storeString("armature");
    writeBone(writer, "root", Vector3(0, 0, 0), 2, true, 1);
    writer.closeChunk();
    writer.closeChunk();
    return finish(writer);
}

bool writeSamples(const std::string& directory)
{
    auto box = makeBox("box", 2);
    auto plane = makeGrid("plane", 8, 10);
    auto sphere = makeSphere("sphere", 2, 1);
    const std::pair<const char*, std::vector<char>> files[] = {
        {"box.q3d", meshFile({box.get()})},
        {"plane.q3d", meshFile({plane.get()})},
        {"sphere.q3d", meshFile({sphere.get()})},
        {"scene.q3d", sceneFile()},
        {"rig.q3d", rigFile()},
    };
    bool written = true;
    for (const auto& file : files) {
        std::string path = directory + "/" + file.first;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) {
            written = false;
            continue;
        }
        // fwrite and fclose run before the && with the earlier result, so each file is still
        // written and closed after an earlier failure, and any failure leaves written false.
        written = std::fwrite(file.second.data(), 1, file.second.size(), out) == file.second.size() && written;
        written = std::fclose(out) == 0 && written;
    }
    return written;
}

} // namespace zolvane::q3dgen
