/*
 * Checks how brunda::Mesh turns a q3d::Mesh into a vertex buffer, an index buffer and per-submesh
 * ranges, using a FakeDisplay whose recorded draw calls and resources the tests can read. Each
 * test builds a source mesh with makeMesh and a VertexDef layout, then calls load with an
 * attribute-name prefix and optional bone records. It then reads the uploaded bytes back through
 * FakeVBO and FakeIBO casts, or inspects what the display recorded. Refused loads are expected to
 * throw Exception, log a message and leave no resources behind.
 */
#include "brd_mesh.h"

#include "ts_fake_display.h"
#include "ts_log_capture.h"
#include "zlv_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace zolvane;
using display::DisplayGL;
using display::IBO;
using display::VertexAttribute;
using display::VertexDef;
using q3d::Vector3;
using test::FakeDisplay;
using test::FakeIBO;
using test::FakeVBO;

namespace {

// The demo's layout: position then normal, three floats each.
VertexDef standardLayout(const std::string& prefix = "va_")
{
    // A 24-byte stride fits exactly two three-float attributes: the position at offset 0 and the
    // normal at offset 12, so vertex i starts at byte 24 * i.
    VertexDef def(24);
    // The prefix is a parameter so that a test can build names that load must match against the
    // prefix it is given.
    def.addAttribute(VertexAttribute(0, prefix + "position", 0, display::TYPE_FLOAT, 3));
    def.addAttribute(VertexAttribute(1, prefix + "normal", 12, display::TYPE_FLOAT, 3));
    return def;
}

// numVertices vertices on as many positions (vertex i at (i, 2i, 3i), normal (0, 0, 1)),
// and one submesh per entry of faces with that many triangles over the vertices.
std::unique_ptr<q3d::Mesh> makeMesh(int numVertices, std::initializer_list<int> faces)
{
    auto mesh = std::make_unique<q3d::Mesh>();
    mesh->setName("test");
    // Positions and vertices are added in step, so vertex i reads position i, which is (i, 2i,
    // 3i), unless a test changes its positionIndex.
    for (int i = 0; i < numVertices; ++i) {
        mesh->getPositions().add(Vector3(float(i), float(2 * i), float(3 * i)));
        mesh->getVertices().add(q3d::Vertex{Vector3(0, 0, 1), i});
    }
    // The counter runs on across submeshes, so later faces continue the sequence. For makeMesh(10,
    // {2, 0, 3}) the first submesh uses 0 to 5 and the third uses 6, 7, 8, 9, 0, 1 and onwards.
    // With no vertices nothing wraps, and the indices name vertices that do not exist.
    uint32_t next = 0;
    for (int count : faces) {
        auto* submesh = new q3d::Submesh();
        for (int f = 0; f < count; ++f) {
            q3d::Face face;
            for (uint32_t& index : face.index)
                index = numVertices > 0 ? next++ % numVertices : next++;
            submesh->getFaces().add(face);
        }
        mesh->addSubmesh(submesh);
    }
    return mesh;
}

// This only works with a FakeDisplay, and callers use it only after a load that created a vertex
// buffer.
const uint8_t* vertexBytes(const brunda::Mesh& mesh)
{
    return static_cast<FakeVBO*>(mesh.getVertexBuffer())->buffer.getData();
}

// memcpy reads floats from any byte offset without needing float alignment or a cast to a float
// pointer.
std::vector<float> floatsAt(const uint8_t* bytes, int count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes, count * sizeof(float));
    return values;
}

} // namespace

// The width follows the vertex count, not the largest index. At 256 vertices the largest index is
// 255, which would fit a byte, yet ushort is expected.
TEST(GpuMeshTest, IndexWidthFollowsTheVertexCount)
{
    struct Case {
        int vertices;
        IBO::Format format;
    };
    const Case cases[] = {{3, IBO::FORMAT_UBYTE},
                          {255, IBO::FORMAT_UBYTE},
                          {256, IBO::FORMAT_USHORT},
                          {65535, IBO::FORMAT_USHORT},
                          {65536, IBO::FORMAT_UINT}};
    const VertexDef def = standardLayout();
    for (const Case& c : cases) {
        FakeDisplay display;
        // Enough faces to reach the last vertex.
        auto mesh = makeMesh(c.vertices, {(c.vertices + 2) / 3});
        brunda::Mesh gpu;
        // No bone records are given, so only position and normal are filled.
        gpu.load(&display, mesh.get(), &def, "va_", nullptr);
        auto* ibo = static_cast<FakeIBO*>(gpu.getIndexBuffer());
        ASSERT_NE(ibo, nullptr);
        EXPECT_EQ(ibo->getFormat(), c.format) << c.vertices;
        EXPECT_EQ(gpu.getVertexBuffer()->getNumVertices(), c.vertices);
        // With (v + 2) / 3 faces there are 3 * ceil(v / 3) indices. For 256 vertices that is 86
        // faces and 258 indices, so the last index, 257, wraps to 1.
        const int last = ibo->getNumIndices() - 1;
        EXPECT_EQ(ibo->getIndex(last), static_cast<uint32_t>(last % c.vertices)) << c.vertices;
        // Index v - 1 must survive the chosen format intact, for example 255 stored as a byte when
        // there are 255 vertices... (correction: for 255 vertices this is index 254, and for 65535
        // vertices it is index 65534 stored as a ushort).
        EXPECT_EQ(ibo->getIndex(c.vertices - 1), static_cast<uint32_t>(c.vertices - 1)) << c.vertices;
    }
}

TEST(GpuMeshTest, SubmeshesGetRangesAndDrawInOrder)
{
    FakeDisplay display;
    const VertexDef def = standardLayout();
    // Three submeshes with 2, 0 and 3 faces give 6, 0 and 9 indices.
    auto mesh = makeMesh(10, {2, 0, 3});
    brunda::Mesh gpu;
    gpu.load(&display, mesh.get(), &def, "va_", nullptr);

    ASSERT_EQ(gpu.getNumSubmeshes(), 3);
    struct Expected {
        int firstIndex, numIndices, firstVertex, numVertices;
        DisplayGL::DrawMode mode;
    };
    // The third range starts after the first range's 6 indices. Both non-empty ranges expect all
    // 10 vertices, even though the first submesh's faces only touch vertices 0 to 5. The empty
    // submesh gets an all-zero range with DRAW_NONE.
    const Expected expected[] = {{0, 6, 0, 10, DisplayGL::DRAW_TRIANGLES},
                                 {0, 0, 0, 0, DisplayGL::DRAW_NONE},
                                 {6, 9, 0, 10, DisplayGL::DRAW_TRIANGLES}};
    for (int i = 0; i < 3; ++i) {
        const brunda::Mesh::SubmeshRange& range = gpu.getRange(i);
        EXPECT_EQ(range.firstIndex, expected[i].firstIndex) << i;
        EXPECT_EQ(range.numIndices, expected[i].numIndices) << i;
        EXPECT_EQ(range.firstVertex, expected[i].firstVertex) << i;
        EXPECT_EQ(range.numVertices, expected[i].numVertices) << i;
        EXPECT_EQ(range.mode, expected[i].mode) << i;
    }
    auto* ibo = static_cast<FakeIBO*>(gpu.getIndexBuffer());
    ASSERT_EQ(ibo->getNumIndices(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(ibo->getIndex(i), static_cast<uint32_t>(i % 10)) << i; // face order kept

    // With no arguments, draw issues one call per range in order. The DRAW_NONE range is skipped,
    // which leaves two calls.
    gpu.draw();
    const auto& calls = display.getDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mode, DisplayGL::DRAW_TRIANGLES);
    EXPECT_EQ(calls[0].firstIndex, 0);
    EXPECT_EQ(calls[0].numIndices, 6);
    EXPECT_EQ(calls[1].firstIndex, 6);
    EXPECT_EQ(calls[1].numIndices, 9);
    EXPECT_EQ(calls[1].numVertices, 10);
    EXPECT_EQ(calls[1].vbo, gpu.getVertexBuffer());
    EXPECT_EQ(calls[1].ibo, gpu.getIndexBuffer());

    display.clearDrawCalls();
    // A mode passed in overrides the range's mode. Only the call on range 0 is expected to draw:
    // range 1 is empty, DRAW_NONE draws nothing, and the out-of-range index 7 must neither draw
    // nor throw.
    gpu.draw(0, DisplayGL::DRAW_POINTS);
    gpu.draw(1, DisplayGL::DRAW_TRIANGLES); // an empty range draws nothing in any mode
    gpu.draw(2, DisplayGL::DRAW_NONE);
    gpu.draw(7);
    ASSERT_EQ(display.getDrawCalls().size(), 1u);
    EXPECT_EQ(display.getDrawCalls()[0].mode, DisplayGL::DRAW_POINTS);
}

TEST(GpuMeshTest, VerticesAreInterleavedInTheLayout)
{
    FakeDisplay display;
    const VertexDef def = standardLayout();
    auto mesh = makeMesh(3, {1});
    // Vertex 2 points at position 0 with its own normal: positions go by index, normals by vertex.
    mesh->getVertices()[2] = q3d::Vertex{Vector3(1, 0, 0), 0};
    brunda::Mesh gpu;
    gpu.load(&display, mesh.get(), &def, "va_", nullptr);
    const uint8_t* bytes = vertexBytes(gpu);
    // Vertex 1 sits at byte 24: its position (1, 2, 3) followed by its normal.
    EXPECT_EQ(floatsAt(bytes + 24, 6), (std::vector<float>{1, 2, 3, 0, 0, 1}));
    // Vertex 2 at byte 48 takes position 0's coordinates but keeps its own normal.
    EXPECT_EQ(floatsAt(bytes + 48, 6), (std::vector<float>{0, 0, 0, 1, 0, 0}));
}

TEST(GpuMeshTest, OnlyMatchingNamesAndCountsAreFilled)
{
    FakeDisplay display;
    // The 48-byte stride leaves room for every attribute, so each one is skipped for its name or
    // element count, not for its size.
    VertexDef def(48);
    def.addAttribute(VertexAttribute(0, "m_position", 0, display::TYPE_FLOAT, 3));
    def.addAttribute(VertexAttribute(1, "m_normal", 12, display::TYPE_FLOAT, 4)); // wrong count
    def.addAttribute(VertexAttribute(2, "normal", 28, display::TYPE_FLOAT, 3));   // no prefix
    def.addAttribute(VertexAttribute(3, "m_uv0", 40, display::TYPE_FLOAT, 2));
    auto mesh = makeMesh(3, {1});
    auto* layer = new q3d::UVLayer();
    q3d::UVElement uv;
    uv.u = 0.25f;
    uv.v = 0.75f;
    layer->add(uv); // shorter than the vertices: the rest get zeros
    mesh->addUVLayer(layer);
    brunda::Mesh gpu;
    gpu.load(&display, mesh.get(), &def, "m_", nullptr);
    const uint8_t* bytes = vertexBytes(gpu);
    EXPECT_EQ(floatsAt(bytes + 48, 3), (std::vector<float>{1, 2, 3}));
    // The seven floats at offsets 12 to 39 of vertex 1 cover both normal attributes. Neither is
    // written, and the test relies on unwritten bytes reading as zero.
    EXPECT_EQ(floatsAt(bytes + 48 + 12, 7), std::vector<float>(7, 0.0f));
    // Vertex 0's uv comes from the single element of the layer.
    EXPECT_EQ(floatsAt(bytes + 40, 2), (std::vector<float>{0.25f, 0.75f}));
    // Vertex 1 has no layer element, so its uv stays zero.
    EXPECT_EQ(floatsAt(bytes + 48 + 40, 2), (std::vector<float>{0, 0}));
}

TEST(GpuMeshTest, BoneAttributesComeFromThePositionsRecord)
{
    FakeDisplay display;
    // The stride is 36: four weights take bytes 12 to 27 and four index bytes take 28 to 31.
    VertexDef def(36);
    def.addAttribute(VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3));
    def.addAttribute(VertexAttribute(1, "bone_weight", 12, display::TYPE_FLOAT, 4));
    def.addAttribute(VertexAttribute(2, "bone_index", 28, display::TYPE_UBYTE, 4));
    auto mesh = makeMesh(3, {1});
    // Vertex 2 now reads position 1, so it must also get bones[1]. This shows that bone records
    // are looked up by position, not by vertex.
    mesh->getVertices()[2].positionIndex = 1;
    std::vector<q3d::BoneVertex> bones(3, q3d::BoneVertex{{0, 0, 0, 0}, {0, 0, 0, 0}});
    // The first array ends up as the four index bytes and the second as the four weights.
    bones[1] = q3d::BoneVertex{{7, 300, 2, 7}, {0.5f, 0.3f, 0.2f, 0}};

    brunda::Mesh gpu;
    // An empty prefix makes the attribute names match exactly as written.
    gpu.load(&display, mesh.get(), &def, "", bones.data());
    const uint8_t* bytes = vertexBytes(gpu);
    for (int vertex : {1, 2}) {
        const uint8_t* v = bytes + vertex * 36;
        EXPECT_EQ(floatsAt(v + 12, 4), (std::vector<float>{0.5f, 0.3f, 0.2f, 0})) << vertex;
        EXPECT_EQ(v[28], 7);
        // 300 does not fit a byte, so 300 & 0xFF, which is 44, is expected.
        EXPECT_EQ(v[29], 300 & 0xFF); // the low eight bits
        EXPECT_EQ(v[30], 2);
        EXPECT_EQ(v[31], 7);
    }

    // Without bone records both attributes stay untouched.
    brunda::Mesh plain;
    plain.load(&display, mesh.get(), &def, "", nullptr);
    // Vertex 1's weights, at byte 36 + 12, stay zero when no bone records are given.
    EXPECT_EQ(floatsAt(vertexBytes(plain) + 36 + 12, 4), std::vector<float>(4, 0.0f));
}

TEST(GpuMeshTest, MeshesWithoutVerticesOrFacesMakeNoBuffers)
{
    FakeDisplay display;
    const VertexDef def = standardLayout();
    // The first mesh has 4 vertices but only empty submeshes. The second has two faces over zero
    // vertices, with unwrapped indices 0 to 5.
    auto noFaces = makeMesh(4, {0, 0});
    auto noVertices = makeMesh(0, {2});
    for (const q3d::Mesh* mesh : {noFaces.get(), noVertices.get()}) {
        brunda::Mesh gpu;
        gpu.load(&display, mesh, &def, "va_", nullptr);
        EXPECT_EQ(gpu.getNumSubmeshes(), 0);
        EXPECT_EQ(gpu.getVertexBuffer(), nullptr);
        EXPECT_EQ(gpu.getIndexBuffer(), nullptr);
        gpu.draw();
        EXPECT_TRUE(display.getDrawCalls().empty());
        EXPECT_TRUE(display.getResources().empty());
    }
    q3d::Mesh empty;
    brunda::Mesh gpu;
    // A default mesh with no vertices and no submeshes also loads without throwing.
    gpu.load(&display, &empty, &def, "va_", nullptr);
    EXPECT_EQ(gpu.getNumSubmeshes(), 0);
}

// A layout that would make the upload write outside a vertex is refused, creating nothing.
TEST(GpuMeshTest, LayoutsReachingPastTheStrideAreRefused)
{
    struct Case {
        const char* what;
        int stride;
        std::vector<VertexAttribute> attributes;
    };
    // Each case overruns by a few bytes. Position 16 + 12 = 28 > 24, normal 13 + 12 = 25 > 24, uv
    // 16 + 8 = 24 > 20, weights 12 + 16 = 28 > 24, and index bytes 12 + 4 = 16 > 14.
    const Case cases[] = {
        {"position past the end", 24, {VertexAttribute(0, "position", 16, display::TYPE_FLOAT, 3)}},
        {"normal past the end",
         24,
         {VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3),
          VertexAttribute(1, "normal", 13, display::TYPE_FLOAT, 3)}},
        {"uv past the end",
         20,
         {VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3),
          VertexAttribute(1, "uv0", 16, display::TYPE_FLOAT, 2)}},
        {"bone weights past the end",
         24,
         {VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3),
          VertexAttribute(1, "bone_weight", 12, display::TYPE_FLOAT, 4)}},
        {"bone bytes past the end",
         14,
         {VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3),
          VertexAttribute(1, "bone_index", 12, display::TYPE_UBYTE, 4)}},
        {"negative offset", 24, {VertexAttribute(0, "position", -4, display::TYPE_FLOAT, 3)}},
        {"zero stride", 0, {VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3)}},
    };
    // The UV layer and bone records make the uv and bone attributes writable, so their cases reach
    // the size check.
    auto mesh = makeMesh(3, {1});
    mesh->addUVLayer(new q3d::UVLayer());
    std::vector<q3d::BoneVertex> bones(3, q3d::BoneVertex{{0, 0, 0, 0}, {1, 0, 0, 0}});
    for (const Case& c : cases) {
        FakeDisplay display;
        VertexDef def(c.stride);
        for (const VertexAttribute& a : c.attributes)
            def.addAttribute(a);
        brunda::Mesh gpu;
        test::LogCapture capture;
        EXPECT_THROW(gpu.load(&display, mesh.get(), &def, "", bones.data()), Exception) << c.what;
        // A refused layout must leave no buffer on the display.
        EXPECT_TRUE(display.getResources().empty()) << c.what;
        EXPECT_TRUE(capture.contains("within the vertex size")) << c.what;
    }
    // Attributes that are only located, never written, may sit anywhere.
    FakeDisplay display;
    // Twelve bytes hold exactly the position. The tangent0 at offset 100 lies far beyond the
    // stride, yet the load must still succeed.
    VertexDef def(12);
    def.addAttribute(VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3));
    def.addAttribute(VertexAttribute(1, "tangent0", 100, display::TYPE_FLOAT, 3));
    brunda::Mesh gpu;
    gpu.load(&display, mesh.get(), &def, "", nullptr);
    EXPECT_NE(gpu.getVertexBuffer(), nullptr);
}

// Without its position the upload has nowhere to write from: refused before anything is made.
TEST(GpuMeshTest, LayoutsWithoutAPositionAreRefused)
{
    struct Case {
        const char* what;
        std::vector<VertexAttribute> attributes;
    };
    // No case has an attribute named "va_position" with 3 elements. A different name, a missing
    // prefix or a count of 2 all fail the same way.
    const Case cases[] = {
        {"no attributes", {}},
        {"only a normal", {VertexAttribute(1, "va_normal", 12, display::TYPE_FLOAT, 3)}},
        {"position of 2 elements", {VertexAttribute(0, "va_position", 0, display::TYPE_FLOAT, 2)}},
        {"position without the prefix", {VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3)}},
    };
    auto mesh = makeMesh(3, {1});
    for (const Case& c : cases) {
        FakeDisplay display;
        VertexDef def(24);
        for (const VertexAttribute& a : c.attributes)
            def.addAttribute(a);
        brunda::Mesh gpu;
        test::LogCapture capture;
        try {
            gpu.load(&display, mesh.get(), &def, "va_", nullptr);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const Exception& e) {
            // The "(test)" at the end of the message is the name makeMesh gives the mesh.
            EXPECT_STREQ(e.what(), "Mesh::load; the vertex layout has no attribute 'va_position' of 3 elements (test)")
                << c.what;
        }
        EXPECT_TRUE(display.getResources().empty()) << c.what;
        // A failed load leaves no submeshes, so the draw that follows must record nothing.
        EXPECT_EQ(gpu.getNumSubmeshes(), 0) << c.what;
        gpu.draw();
        EXPECT_TRUE(display.getDrawCalls().empty()) << c.what;
    }
}

TEST(GpuMeshTest, BrokenIndicesNeverReadOutsideTheArrays)
{
    FakeDisplay display;
    const VertexDef def = standardLayout();
    // A vertex pointing past the positions uploads zeros for it.
    auto mesh = makeMesh(3, {1});
    // Index 99 lies past the three positions.
    mesh->getVertices()[1].positionIndex = 99;
    brunda::Mesh gpu;
    gpu.load(&display, mesh.get(), &def, "va_", nullptr);
    EXPECT_EQ(floatsAt(vertexBytes(gpu) + 24, 3), (std::vector<float>{0, 0, 0}));

    // A face pointing past the vertices is refused.
    auto badFace = makeMesh(3, {1});
    // Index 3 equals the vertex count, one past the last vertex.
    badFace->getSubmesh(0)->getFaces()[0].index[2] = 3;
    brunda::Mesh refused;
    // The capture holds the log output that the refused load writes.
    test::LogCapture capture;
    EXPECT_THROW(refused.load(&display, badFace.get(), &def, "va_", nullptr), Exception);
    EXPECT_EQ(refused.getVertexBuffer(), nullptr);
}

TEST(GpuMeshTest, BuffersGoBackToTheDisplay)
{
    FakeDisplay display;
    const VertexDef def = standardLayout();
    auto mesh = makeMesh(3, {1});
    {
        brunda::Mesh gpu;
        gpu.load(&display, mesh.get(), &def, "va_", nullptr);
        // One load creates two resources, a vertex buffer and an index buffer.
        EXPECT_EQ(display.getResources().size(), 2u);
        gpu.load(&display, mesh.get(), &def, "va_", nullptr); // a second load replaces the first
        EXPECT_EQ(display.getResources().size(), 2u);
    }
    // Leaving the scope destroys gpu, which must hand both buffers back to the display.
    EXPECT_TRUE(display.getResources().empty());
}
