/*
 * Checks the sample generator: the element counts, extents, UV ranges and winding of the
 * procedural shapes; that written sample files reload and save back to the same bytes; and that
 * the rig file carries its bones and weights. expectOutwardWinding compares each triangle's
 * geometric normal with the stored normal of each of its corners.
 */
#include "q3d_armature.h"
#include "q3d_bytes.h"
#include "q3d_manager.h"
#include "q3d_meshutil.h"
#include "q3dgen_files.h"
#include "q3dgen_shapes.h"

#include "ts_temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolvane;
using q3d::Manager;
using q3d::Mesh;
using q3d::Vector3;

namespace {

std::string asString(const std::vector<char>& bytes)
{
    // The generator returns bytes as a char vector, while loadInto takes a string.
    return std::string(bytes.begin(), bytes.end());
}

// Every triangle turns counter-clockwise around its corners' normals, seen from outside.
void expectOutwardWinding(const Mesh& mesh)
{
    const auto& vertices = mesh.getVertices();
    const auto& positions = mesh.getPositions();
    // Only submesh 0 is checked; the caller asserts that each shape has exactly one.
    const q3d::Submesh* submesh = mesh.getSubmesh(0);
    for (int f = 0; f < submesh->getNumFaces(); ++f) {
        const q3d::Face& face = submesh->getFace(f);
        Vector3 a = positions[vertices[face.index[0]].positionIndex];
        Vector3 b = positions[vertices[face.index[1]].positionIndex];
        Vector3 c = positions[vertices[face.index[2]].positionIndex];
        // The cross product of the two edges from a points to the side from which a, b, c run
        // counter-clockwise; a positive dot with every corner normal means winding and normals
        // agree.
        Vector3 normal = (b - a).cross(c - a);
        for (uint32_t corner : face.index)
            ASSERT_GT(normal.dot(vertices[corner].normal), 0) << mesh.getName() << " face " << f;
    }
}

} // namespace

TEST(GeneratorTest, ShapesAreClosedOrFlatAndWoundOutwards)
{
    struct Case {
        std::unique_ptr<Mesh> mesh;
        int positions, vertices, faces;
        float extent;
    };
    // Box of size 2: 8 corners but 24 vertices and 12 triangles, which is four vertices and two
    // triangles per side, with extent 1. Grid of 8 by 8 cells over 10 units: 9 × 9 = 81 points, 8
    // × 8 × 2 = 128 triangles, extent 5. The sphere's radius is 3.
    Case cases[] = {
        {q3dgen::makeBox("box", 2), 8, 24, 12, 1},
        {q3dgen::makeGrid("plane", 8, 10), 81, 81, 128, 5},
        {q3dgen::makeSphere("sphere", 2, 3), 162, 162, 320, 3},
    };
    for (const Case& c : cases) {
        const Mesh& mesh = *c.mesh;
        EXPECT_EQ(mesh.getPositions().getNumElements(), c.positions) << mesh.getName();
        EXPECT_EQ(mesh.getVertices().getNumElements(), c.vertices) << mesh.getName();
        ASSERT_EQ(mesh.getNumSubmeshes(), 1);
        EXPECT_EQ(mesh.getSubmesh(0)->getNumFaces(), c.faces) << mesh.getName();
        ASSERT_EQ(mesh.getNumUVLayers(), 1);
        EXPECT_EQ(mesh.getUVLayer(0)->getNumElements(), c.vertices);
        EXPECT_NEAR(mesh.getBoundingBox().max.x, c.extent, 1e-5) << mesh.getName();
        EXPECT_NEAR(mesh.getBoundingBox().min.x, -c.extent, 1e-5) << mesh.getName();
        expectOutwardWinding(mesh);
        for (int i = 0; i < mesh.getUVLayer(0)->getNumElements(); ++i) {
            const q3d::UVElement& uv = (*mesh.getUVLayer(0))[i];
            ASSERT_TRUE(uv.u >= 0 && uv.u <= 1 && uv.v >= 0 && uv.v <= 1) << mesh.getName() << " " << i;
        }
    }
    const Mesh& sphere = *cases[2].mesh;
    for (int i = 0; i < sphere.getPositions().getNumElements(); ++i)
        ASSERT_NEAR(std::sqrt(sphere.getPositions()[i].lengthSquared()), 3, 1e-5);
}

TEST(GeneratorTest, SampleFilesLoadAndRewriteToTheSameBytes)
{
    test::TempDir dir;
    ASSERT_TRUE(q3dgen::writeSamples(dir.path()));
    for (const char* name : {"box.q3d", "plane.q3d", "sphere.q3d", "scene.q3d"}) {
        // A file that was never written shows up here as empty bytes.
        std::string bytes = dir.read(name);
        ASSERT_FALSE(bytes.empty()) << name;
        Manager manager;
        test::loadInto(manager, bytes);
        EXPECT_EQ(manager.getNumMeshes(), 1) << name;
        // Saving what was loaded must reproduce the file exactly, so writer and loader agree on
        // every byte the generator emits.
        EXPECT_EQ(test::saveOf(manager), bytes) << name;
    }
    Manager scene;
    test::loadInto(scene, asString(q3dgen::sceneFile()));
    ASSERT_NE(scene.getScene("main"), nullptr);
    EXPECT_EQ(scene.getScene("main")->getNumChildren(), 3);
    EXPECT_NE(scene.getMaterial("paint"), nullptr);
    EXPECT_EQ(scene.getStringEntry("author")->getText(), "generated");
    EXPECT_FLOAT_EQ(scene.getScene("main")->getEndTime(), 2);

    // A target directory that does not exist makes writeSamples report failure instead of
    // throwing.
    EXPECT_FALSE(q3dgen::writeSamples(dir.file("missing")));
}

TEST(GeneratorTest, RigFileCarriesBonesAndWeights)
{
    Manager manager;
    test::loadInto(manager, asString(q3dgen::rigFile()));
    const Mesh* skin = manager.getMesh("skin");
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->getNumVertexGroups(), 2);
    ASSERT_EQ(manager.getNumScenes(), 1);
    const auto* rig = dynamic_cast<const q3d::Armature*>(manager.getScene(0)->getChild(0));
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->getNumRootBones(), 1);
    EXPECT_EQ(rig->getRootBone(0)->getNumChildren(), 1);
    EXPECT_FLOAT_EQ(rig->getRootBone(0)->getChild(0)->getRestHead().z, -2);
    EXPECT_FLOAT_EQ(rig->getRootBone(0)->getAnimation().getChannel(3).getEndTime(), 2);

    // One record per position: position 0 belongs fully to the first group, and position 24's
    // strongest influence is the second group.
    std::vector<q3d::BoneVertex> weights(skin->getPositions().getNumElements());
    q3d::MeshUtil::findBoneWeights(skin, weights.data());
    EXPECT_EQ(weights[0].bone[0], 0);
    EXPECT_FLOAT_EQ(weights[0].weight[0], 1);
    EXPECT_EQ(weights[24].bone[0], 1);
}
