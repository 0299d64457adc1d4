/*
 * Tests how q3d meshes are read from and written to chunk bytes. Vertices, positions, UV layers,
 * vertex-group weights and submesh faces take their element counts from the bytes actually
 * present. Later vertex and position chunks replace earlier ones, while UV layers and groups
 * accumulate. Bounding boxes are derived from the faces after loading. The helpers build exact
 * element layouts so byte counts can be worked out by hand. Broken index data drops the whole mesh
 * but not its neighbours, and unknown children are logged and skipped.
 */
#include "q3d_bytes.h"
#include "q3d_manager.h"
#include "q3d_meshutil.h"

#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace zolvane;
using namespace zolvane::test;
using q3d::Manager;
using q3d::Mesh;

namespace {

// One vertex is 16 bytes: a signed position index, then a normal that defaults to (0, 0, 1).
std::string vertex(int32_t position, float nx = 0, float ny = 0, float nz = 1)
{
    return i32(position) + floats({nx, ny, nz});
}

// One face is 13 bytes: the flag byte first, then three unsigned vertex indices.
std::string face(uint32_t a, uint32_t b, uint32_t c, uint8_t flags = 0)
{
    return u8(flags) + u32(a) + u32(b) + u32(c);
}

std::string position(float x, float y, float z)
{
    return floats({x, y, z});
}

// An empty faces string leaves out the 0xFF30 child entirely. The round-trip test shows a submesh
// without faces is also written back that way.
std::string submesh(uint8_t material, const std::string& faces)
{
    return chunk(0x2200, u8(material) + (faces.empty() ? "" : chunk(0xFF30, faces)));
}

std::string mesh(const std::string& name, const std::string& children)
{
    return chunk(0x2000, str(name) + children);
}

// Three positions, three vertices and one triangle.
std::string triangleMesh(const std::string& name)
{
    // Vertex k points at position k and the face uses all three vertices, so this mesh passes
    // every index check.
    return mesh(name, chunk(0xFF00, vertex(0) + vertex(1) + vertex(2)) +
                          chunk(0xFF20, position(0, 0, 0) + position(1, 0, 0) + position(0, 1, 0)) +
                          submesh(0, face(0, 1, 2)));
}

} // namespace

TEST(MeshTest, ArraysTakeTheirCountsFromChunkLengths)
{
    // Each UV element spans 8 floats, 32 bytes. In element 0, u is 0.25 and its last float, 6,
    // lands in b.z.
    std::string uvElements = floats({0.25f, 0.5f, 1, 2, 3, 4, 5, 6}) + floats({0.75f, 1, 0, 0, 0, 0, 0, 0});
    // The 8 trailing bytes of the vertex chunk are less than one 16-byte vertex and are ignored
    // rather than failing the mesh. Each group weight is an i32 plus a float, 8 bytes.
    std::string file = sceneFile(
        mesh("m", chunk(0xFF00, vertex(1, 0, 1, 0) + vertex(0, 1, 0, 0) + std::string(8, '\x7F')) + // 40 bytes: 2
                      chunk(0xFF10, str("uv") + uvElements) +                                       // 67 bytes: 2
                      chunk(0xFF20, position(1, 2, 3) + position(4, 5, 6)) +
                      chunk(0xFF40, str("bone") + i32(1) + f32(0.5f) + i32(0) + f32(1)) + // 21 bytes: 2
                      submesh(3, face(0, 1, 0, 9) + face(1, 1, 0))));                     // 26 bytes: 2
    Manager manager;
    loadInto(manager, file);
    ASSERT_EQ(manager.getNumMeshes(), 1);
    const Mesh* m = manager.getMesh(0);
    EXPECT_EQ(m->getName(), "m");

    // vertex(1, 0, 1, 0) gives position index 1, which is in range for the 2 positions, and a
    // normal with y equal to 1.
    ASSERT_EQ(m->getVertices().getNumElements(), 2);
    EXPECT_EQ(m->getVertices()[0].positionIndex, 1);
    EXPECT_EQ(m->getVertices()[0].normal.y, 1);
    EXPECT_EQ(m->getVertices()[1].normal.x, 1);

    ASSERT_EQ(m->getNumUVLayers(), 1);
    const q3d::UVLayer* uv = m->getUVLayer(0);
    EXPECT_EQ(uv->getName(), "uv");
    ASSERT_EQ(uv->getNumElements(), 2);
    EXPECT_EQ((*uv)[0].u, 0.25f);
    EXPECT_EQ((*uv)[0].b.z, 6);
    EXPECT_EQ((*uv)[1].v, 1);

    ASSERT_EQ(m->getPositions().getNumElements(), 2);
    EXPECT_EQ(m->getPositions()[1].z, 6);

    ASSERT_EQ(m->getNumVertexGroups(), 1);
    EXPECT_EQ(m->getVertexGroup(0)->getName(), "bone");
    ASSERT_EQ(m->getVertexGroup(0)->getWeights().getNumElements(), 2);
    EXPECT_EQ(m->getVertexGroup(0)->getWeights()[0].weight, 0.5f);

    ASSERT_EQ(m->getNumSubmeshes(), 1);
    const q3d::Submesh* s = m->getSubmesh(0);
    EXPECT_EQ(s->getMaterial(), 3);
    ASSERT_EQ(s->getNumFaces(), 2);
    // The flag byte written first by face() comes back in the face member, and index[1] is the
    // second vertex index.
    EXPECT_EQ(s->getFace(0).face, 9);
    EXPECT_EQ(s->getFace(0).index[1], 1u);
    // A submesh keeps a pointer back to the mesh that holds it.
    EXPECT_EQ(s->getOwner(), m);
}

TEST(MeshTest, LaterArraysReplaceAndLayersAccumulate)
{
    // Three vertices are replaced by one and two positions by one, so the single vertex index 0
    // stays in range. Each 0xFF10 holds one 32-byte zero element and adds its own layer.
    std::string file = sceneFile(mesh("m", chunk(0xFF00, vertex(0) + vertex(0) + vertex(0)) + chunk(0xFF00, vertex(0)) +
                                               chunk(0xFF20, position(1, 1, 1) + position(2, 2, 2)) +
                                               chunk(0xFF20, position(3, 3, 3)) +
                                               chunk(0xFF10, str("a") + std::string(32, '\0')) +
                                               chunk(0xFF10, str("b") + std::string(32, '\0'))));
    Manager manager;
    loadInto(manager, file);
    const Mesh* m = manager.getMesh(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getVertices().getNumElements(), 1);
    ASSERT_EQ(m->getPositions().getNumElements(), 1);
    EXPECT_EQ(m->getPositions()[0].x, 3);
    ASSERT_EQ(m->getNumUVLayers(), 2);
    EXPECT_EQ(m->getUVLayer(1)->getName(), "b");
}

TEST(MeshTest, BoundingBoxIsTheUnionOfSubmeshesWithFaces)
{
    // Only positions reached through faces count. The face uses vertices 0 to 2, which map to
    // positions 0 to 2, giving min (-1, 0, 0) and max (1, 2, 3). Position 3 at (9, 9, 9) is never
    // referenced.
    std::string positions = position(-1, 0, 0) + position(1, 2, 3) + position(0, 1, 1) + position(9, 9, 9);
    std::string file = sceneFile(mesh("boxed", chunk(0xFF00, vertex(0) + vertex(1) + vertex(2) + vertex(3)) +
                                                   chunk(0xFF20, positions) + submesh(0, "") +
                                                   submesh(1, face(0, 1, 2))) +
                                 mesh("bare", chunk(0xFF00, vertex(0)) + chunk(0xFF20, position(5, 5, 5))));
    Manager manager;
    loadInto(manager, file);
    const Mesh* boxed = manager.getMesh("boxed");
    ASSERT_NE(boxed, nullptr);
    const q3d::BoundingBox& box = boxed->getBoundingBox();
    EXPECT_EQ(box.min.x, -1);
    EXPECT_EQ(box.min.y, 0);
    EXPECT_EQ(box.min.z, 0);
    EXPECT_EQ(box.max.x, 1);
    EXPECT_EQ(box.max.y, 2);
    EXPECT_EQ(box.max.z, 3);
    // The empty submesh keeps the empty box; the unused position 3 counts nowhere.
    EXPECT_EQ(boxed->getSubmesh(0)->getBoundingBox().min.x, FLT_MAX);
    EXPECT_EQ(boxed->getSubmesh(0)->getBoundingBox().max.x, -FLT_MAX);
    EXPECT_EQ(boxed->getSubmesh(1)->getBoundingBox().max.z, 3);

    const Mesh* bare = manager.getMesh("bare");
    ASSERT_NE(bare, nullptr);
    // A mesh with no submeshes keeps the empty box, FLT_MAX for min and -FLT_MAX for max, so any
    // real box merged into it by min and max replaces it whole.
    EXPECT_EQ(bare->getBoundingBox().min.y, FLT_MAX);
    EXPECT_EQ(bare->getBoundingBox().max.y, -FLT_MAX);
}

TEST(MeshTest, WrittenMeshLoadsBackToTheSameBytes)
{
    // 96 bytes of 0x3F make three UV elements, and g1 has a name but no weights. The empty submesh
    // and face flag 4 check that submeshes without faces and flag bytes survive the round trip.
    std::string file = sceneFile(
        mesh("round", chunk(0xFF00, vertex(0, 0.1f, 0.2f, 0.3f) + vertex(1) + vertex(2)) +
                          chunk(0xFF10, str("uv0") + std::string(96, '\x3F')) +
                          chunk(0xFF20, position(0, 0, 0) + position(1, 0, 0) + position(0, 1, 0)) +
                          chunk(0xFF40, str("g0") + i32(2) + f32(0.25f)) + chunk(0xFF40, str("g1")) + submesh(2, "") +
                          submesh(1, face(0, 1, 2, 4) + face(2, 1, 0))));
    Manager first;
    loadInto(first, file);
    std::string saved = saveOf(first);
    // Byte equality requires the writer to emit children in this input's order: vertices, UV
    // layers, positions, groups, then submeshes.
    EXPECT_EQ(saved, file);

    Manager second;
    loadInto(second, saved);
    const Mesh* m = second.getMesh(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getVertices()[0].normal.z, 0.3f);
    EXPECT_EQ(m->getNumVertexGroups(), 2);
    EXPECT_EQ(m->getVertexGroup(1)->getWeights().getNumElements(), 0);
    EXPECT_EQ(m->getSubmesh(0)->getNumFaces(), 0);
    EXPECT_EQ(m->getSubmesh(1)->getFace(0).face, 4);
    // The box is computed again on the second load from positions 0 to 2, so max.y is 1.
    EXPECT_EQ(m->getBoundingBox().max.y, 1);
    EXPECT_EQ(saveOf(second), file);
}

TEST(MeshTest, UnknownChildrenAreReportedAndSkipped)
{
    // 0x1230 sits before the arrays and 0x0770 before the faces, so skipping must resume at the
    // next sibling without losing later data.
    std::string file = sceneFile(
        mesh("m", chunk(0x1230, "xyz") + chunk(0xFF00, vertex(0)) + chunk(0xFF20, position(0, 0, 0)) +
                      chunk(0x2200, u8(0) + chunk(0x0770, "q") + chunk(0xFF30, face(0, 0, 0)))));
    LogCapture capture;
    Manager manager;
    loadInto(manager, file);
    ASSERT_EQ(manager.getNumMeshes(), 1);
    EXPECT_EQ(manager.getMesh(0)->getSubmesh(0)->getNumFaces(), 1);
    ASSERT_EQ(capture.lines().size(), 2u);
    // rfind with start 0 checks that the line begins with this text. The id is printed without
    // leading zeros, as 0x770.
    EXPECT_EQ(capture.lines()[0].rfind("[warning][loadChunk], mesh::Unknown chunk with ID=0x1230\n (q3d_mesh.cpp:", 0),
              0u)
        << capture.lines()[0];
    EXPECT_EQ(capture.lines()[1].rfind("[warning][loadChunk], Submesh: Unknown chunk with ID=0x770\n (q3d_submesh.cpp:",
                                       0),
              0u)
        << capture.lines()[1];
}

// Meshes that break their index invariants are dropped whole; the next mesh still loads.
TEST(MeshTest, BrokenMeshesAreDroppedAndTheRestLoads)
{
    const std::string vertices = chunk(0xFF00, vertex(0) + vertex(1) + vertex(2));
    const std::string positions = chunk(0xFF20, position(0, 0, 0) + position(1, 0, 0) + position(0, 1, 0));
    struct Case {
        const char* what;
        std::string body;
        const char* message;
    };
    // Each case breaks one rule. Face indices must be below the vertex count, and vertex position
    // indices must lie in [0, position count). A UV layer name must end inside its chunk.
    // 0xFFFFFFFF checks that a huge unsigned index is still rejected.
    const Case cases[] = {
        {"face index at the vertex count", vertices + positions + submesh(0, face(0, 1, 3)),
         "vertex index 3 outside the 3 vertices"},
        {"huge face index", vertices + positions + submesh(0, face(0xFFFFFFFF, 1, 2)), "vertex index 4294967295"},
        {"position index at the count",
         chunk(0xFF00, vertex(0) + vertex(3) + vertex(2)) + positions + submesh(0, face(0, 1, 2)),
         "position index 3 outside the 3 positions"},
        {"negative position index", chunk(0xFF00, vertex(-1)) + positions, "position index -1"},
        {"faces without vertices", positions + submesh(0, face(0, 0, 0)), "outside the 0 vertices"},
        {"vertices without positions", vertices, "outside the 0 positions"},
        {"unterminated UV name", vertices + positions + chunk(0xFF10, "uvname"), "does not end inside its chunk"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Manager manager;
        // The good mesh follows the bad one, so each case also proves loading continues after a
        // drop. getMeshIndex gives -1 for a name the manager does not hold.
        loadInto(manager, sceneFile(mesh("bad", c.body) + triangleMesh("good")));
        EXPECT_EQ(manager.getNumMeshes(), 1) << c.what;
        EXPECT_EQ(manager.getMeshIndex("bad"), -1) << c.what;
        EXPECT_NE(manager.getMesh("good"), nullptr) << c.what;
        EXPECT_TRUE(capture.contains(c.message)) << c.what;
    }
}

// Counts come from the bytes that are really there, never from a length that lies.
TEST(MeshTest, LyingLengthsCannotInflateCounts)
{
    struct Case {
        const char* what;
        std::string child;
        int vertices, uvElements, weights, faces;
    };
    // Worked counts: two 16-byte vertices give 2, 64 UV bytes after the name give 2, one 8-byte
    // weight gives 1 and one 13-byte face gives 1, whatever length the header claims. A group
    // whose claimed 2 bytes cannot hold its name yields no weights.
    const Case cases[] = {
        {"vertices", chunkWithLength(0xFF00, 0xFFFFFFF0, vertex(0) + vertex(0)), 2, 0, 0, 0},
        {"uv layer", chunkWithLength(0xFF10, 0xFFFFFFFF, str("uv") + std::string(64, '\0')), 0, 2, 0, 0},
        {"group name without room", chunkWithLength(0xFF40, 2, "bone"), 0, 0, 0, 0},
        {"group", chunkWithLength(0xFF40, 0xFFFFFFFF, str("g") + i32(0) + f32(1)), 0, 0, 1, 0},
        {"faces", chunk(0x2200, u8(0) + chunkWithLength(0xFF30, 0x7FFFFFFF, face(0, 0, 0))), 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The lying chunk is the last thing in the file, so it runs to the end of the block.
        std::string body = chunk(0xFF00, vertex(0)) + chunk(0xFF20, position(0, 0, 0)) + c.child;
        // The enclosing 0x1000 and mesh chunks also claim 0xFFFFFFFF bytes, so every length in the
        // chain overruns the real data.
        std::string file = header() +
                           chunkWithLength(0x1000, 0xFFFFFFFF, chunkWithLength(0x2000, 0xFFFFFFFF, str("m") + body));
        LogCapture capture;
        Manager manager;
        loadInto(manager, file);
        ASSERT_EQ(manager.getNumMeshes(), 1) << c.what;
        const Mesh* m = manager.getMesh(0);
        // Cases without their own vertex chunk keep the single vertex from the body. The lying
        // vertex chunk replaces it, as later vertex chunks do.
        EXPECT_EQ(m->getVertices().getNumElements(), c.vertices ? c.vertices : 1) << c.what;
        EXPECT_EQ(m->getNumUVLayers() ? m->getUVLayer(0)->getNumElements() : 0, c.uvElements) << c.what;
        EXPECT_EQ(m->getNumVertexGroups() ? m->getVertexGroup(0)->getWeights().getNumElements() : 0, c.weights)
            << c.what;
        EXPECT_EQ(m->getNumSubmeshes() ? m->getSubmesh(0)->getNumFaces() : 0, c.faces) << c.what;
    }
}
