/*
 * Checks that scene files load into meshes on a fake display. A fixture writes generated scenes
 * into a fresh temp directory that serves as the display's archive, so each load reads the test's
 * own bytes. Both loaders, the map keyed by mesh name and the list filtered by name, run on these
 * files, and the vertex layouts the meshes are uploaded in are checked on their own. Bad files
 * must throw a known message and leave both containers, and the display's resources, empty.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "am_archivemanager.h"
#include "brd_mesh.h"
#include "demo_scenes_shapes.h"
#include "dis_vertexdef.h"
#include "q3d_manager.h"
#include "q3dgen_files.h"
#include "q3dgen_shapes.h"
#include "ts_exception.h"
#include "ts_fake_display.h"
#include "ts_temp_dir.h"
#include "zlv_meshloading.h"

namespace {

using zolvane::test::exceptionMessage;
using zolvane::test::FakeDisplay;
using zolvane::test::FakeVBO;
using zolvane::test::TempDir;
namespace q3dgen = zolvane::q3dgen;
namespace demoscenes = zolvane::demoscenes;

// Turns generated scene bytes into the string form that dir.write takes.
std::string bytes(const std::vector<char>& data)
{
    return std::string(data.begin(), data.end());
}

// A fake display whose archive is a fresh directory holding the test's scene files.
class MeshLoadingTest : public testing::Test {
protected:
    // Adds the temp directory to the archive and gives that archive to the display, so file names
    // resolve inside the test's folder; the layout made here is the untextured "va_" one, 24 bytes
    // a vertex.
    MeshLoadingTest()
    {
        archive.addArchive(dir.path());
        display.setArchive(&archive);
        def.reset(createVertexDef("va_"));
    }

    // Three meshes, two of them called "twin": a box (24 vertices), a grid (9) and a
    // sphere (42), in this order.
    void writeTwins(const std::string& file)
    {
        // Two meshes share the name "twin" so the map's name collision and the list's name filter
        // can both be checked; the tests read the sphere's count from the generated mesh rather
        // than relying on 42.
        box = q3dgen::makeBox("twin", 2);
        grid = q3dgen::makeGrid("flat", 2, 4);
        sphere = q3dgen::makeSphere("twin", 1, 1);
        dir.write(file, bytes(demoscenes::sceneFile({box.get(), grid.get(), sphere.get()})));
    }

    static int verticesOf(const brunda::Mesh* mesh) { return mesh->getVertexBuffer()->getNumVertices(); }

    TempDir dir;
    am::ArchiveManager archive;
    FakeDisplay display;
    std::unique_ptr<display::VertexDef> def;
    std::unique_ptr<q3d::Mesh> box, grid, sphere;
};

struct Attribute {
    int index;
    const char* name;
    int offset;
    int elements;
};

TEST(VertexLayoutTest, LayoutsHaveTheirSizesOffsetsAndPrefixedNames)
{
    struct Case {
        display::VertexDef* (*make)(const std::string&);
        const char* prefix;
        int size;
        std::vector<Attribute> attributes;
    };
    // Sizes follow from 4-byte floats: position and normal take 3 each, so 24 bytes with the
    // normal at offset 12; the textured layout adds two uv floats at offset 24, for 32. The prefix
    // is put in front of each name, and an empty prefix leaves the bare names.
    const Case cases[] = {
        {createVertexDef, "va_", 24, {{0, "va_position", 0, 3}, {1, "va_normal", 12, 3}}},
        {createTexturedVertexDef, "va_", 32, {{0, "va_position", 0, 3}, {1, "va_normal", 12, 3}, {2, "va_uv0", 24, 2}}},
        {createVertexDef, "in_", 24, {{0, "in_position", 0, 3}, {1, "in_normal", 12, 3}}},
        {createTexturedVertexDef, "", 32, {{0, "position", 0, 3}, {1, "normal", 12, 3}, {2, "uv0", 24, 2}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<display::VertexDef> def(c.make(c.prefix));
        EXPECT_EQ(def->getVertexSize(), c.size);
        const std::vector<display::VertexAttribute>& attributes = def->getAttributes();
        ASSERT_EQ(attributes.size(), c.attributes.size()) << c.prefix;
        for (size_t i = 0; i < attributes.size(); ++i) {
            EXPECT_EQ(attributes[i].index, c.attributes[i].index);
            EXPECT_EQ(attributes[i].name, c.attributes[i].name);
            EXPECT_EQ(attributes[i].offset, c.attributes[i].offset);
            EXPECT_EQ(attributes[i].numElements, c.attributes[i].elements);
            EXPECT_EQ(attributes[i].type, display::TYPE_FLOAT);
        }
    }
}

// The map is keyed by name, so the second "twin" replaces the first: three meshes in the file give
// two keys, and "twin" holds the sphere's vertex count, not the box's 24.
TEST_F(MeshLoadingTest, MapTakesEveryMeshByNameTheLaterOfOneNameWinning)
{
    writeTwins("twins.q3d");
    std::map<std::string, brunda::Mesh*> meshes;
    loadMeshFromQ3D(&display, "twins.q3d", def.get(), meshes);

    ASSERT_EQ(meshes.size(), 2u);
    ASSERT_EQ(meshes.count("twin"), 1u);
    ASSERT_EQ(meshes.count("flat"), 1u);
    EXPECT_EQ(verticesOf(meshes["twin"]), sphere->getVertices().getNumElements());
    EXPECT_EQ(verticesOf(meshes["flat"]), 9);
    // Uploaded in the caller's layout.
    EXPECT_EQ(static_cast<FakeVBO*>(meshes["flat"]->getVertexBuffer())->getVertexDef(), def.get());
    for (auto& entry : meshes)
        delete entry.second;
}

TEST_F(MeshLoadingTest, ListTakesTheNamedMeshesOrEveryOneInFileOrder)
{
    writeTwins("twins.q3d");
    const int boxVertices = box->getVertices().getNumElements();
    const int sphereVertices = sphere->getVertices().getNumElements();
    struct Case {
        const char* name;
        std::vector<int> vertices;
    };
    // A name keeps each mesh of that name in file order (box before sphere); an empty name takes
    // all three; an unknown name loads nothing and does not throw.
    const Case cases[] = {
        {"twin", {boxVertices, sphereVertices}},
        {"flat", {9}},
        {"", {boxVertices, 9, sphereVertices}},
        {"nobody", {}},
    };
    for (const Case& c : cases) {
        // Loads append behind what the list holds.
        std::vector<brunda::Mesh*> meshes = {nullptr};
        EXPECT_NO_THROW(loadMeshFromQ3D(&display, "twins.q3d", def.get(), meshes, c.name)) << c.name;
        ASSERT_EQ(meshes.size(), c.vertices.size() + 1) << c.name;
        EXPECT_EQ(meshes[0], nullptr);
        for (size_t i = 0; i < c.vertices.size(); ++i)
            EXPECT_EQ(verticesOf(meshes[i + 1]), c.vertices[i]) << c.name << " " << i;
        for (brunda::Mesh* mesh : meshes)
            delete mesh;
    }
}

TEST_F(MeshLoadingTest, BadFilesThrowAndLoadNothing)
{
    auto box = q3dgen::makeBox("box", 1);
    dir.write("noscene.q3d", bytes(q3dgen::meshFile({box.get()})));
    dir.write("broken.q3d", "Q3DX this is no scene file");
    writeTwins("whole.q3d");
    const std::string whole = dir.read("whole.q3d");
    // Cut inside its first mesh: what is left still parses, but holds nothing whole.
    dir.write("cut.q3d", whole.substr(0, 200));
    // Writing a file under "folder.q3d/" makes folder.q3d a directory, so reading it fails at the
    // file level before the scene reader sees anything.
    dir.write("folder.q3d/inside", "");
    // A display with no archive set reports even existing files as not found.
    FakeDisplay bare;

    dir.write("empty.q3d", "");
    // What the scene reader itself says about the bytes, after the file's name.
    auto readerMessage = [](const std::string& bytes) {
        return exceptionMessage([&] {
            q3d::Manager manager;
            manager.load(bytes.data(), static_cast<uint32_t>(bytes.size()));
        });
    };
    // Both inputs must really make the reader throw; otherwise the expected messages below would
    // only be the no-exception marker with a file name in front.
    ASSERT_NE(readerMessage("Q3DX this is no scene file"), "<no exception>");
    ASSERT_NE(readerMessage(""), "<no exception>");

    struct Case {
        FakeDisplay* display;
        const char* file;
        std::string message;
    };
    // One case per failure layer: lookup through the archive, a file with no scene, a truncated
    // body whose message counts the missing bytes (the whole size minus the 200 kept), the
    // system's read error, and the reader's own message after the file name.
    const Case cases[] = {
        {&display, "city/missing.q3d", "File city/missing.q3d not found!"},
        {&bare, "noscene.q3d", "File noscene.q3d not found!"},
        {&display, "noscene.q3d",
         "loadMeshFromQ3D; the file holds no scene, so mManager.getNumScenes()!=0 does not hold (noscene.q3d)"},
        {&display, "cut.q3d",
         "loadMeshFromQ3D; the file is cut short: " + std::to_string(whole.size() - 200) +
             " bytes of its content are missing (cut.q3d)"},
        {&display, "folder.q3d", "readFile; could not read the file (folder.q3d): Is a directory"},
        {&display, "broken.q3d", "broken.q3d: " + readerMessage("Q3DX this is no scene file")},
        {&display, "empty.q3d", "empty.q3d: " + readerMessage("")},
    };
    for (const Case& c : cases) {
        std::map<std::string, brunda::Mesh*> byName;
        std::vector<brunda::Mesh*> list;
        // Both loaders must throw the same message and add nothing to their container.
        EXPECT_EQ(exceptionMessage([&] { loadMeshFromQ3D(c.display, c.file, def.get(), byName); }), c.message);
        EXPECT_EQ(exceptionMessage([&] { loadMeshFromQ3D(c.display, c.file, def.get(), list, ""); }), c.message);
        EXPECT_TRUE(byName.empty());
        EXPECT_TRUE(list.empty());
    }
    // No failed load leaves a resource registered on the display.
    EXPECT_TRUE(display.getResources().empty());
}

} // namespace
