// Vertex batches on a real GL context: what they draw and the current attributes they leave,
// against the same vertices sent one by one between glBegin and glEnd.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

#include "dis_clipvolume.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vboibo_gl.h"
#include "dis_vertexbatch.h"
#include "fixture_gl.h"
#include "km_matrix.h"

using namespace zolvane;
using namespace zolvane::display;
using kelmora::Vector3f;
using test::Rgb;

namespace {

// Shows every attribute: red from the colour times its alpha, green from the normal's y, blue
// from the texture coordinate's s.
const char* kVertex = "varying vec3 shown;\n"
                      "void main() {\n"
                      "    shown = vec3(gl_Color.r * gl_Color.a, 0.5 + 0.5 * gl_Normal.y, gl_MultiTexCoord0.x);\n"
                      "    gl_Position = gl_Vertex;\n"
                      "}\n";
// The fragment stage writes the interpolated vector unchanged with alpha 1. A pixel's red, green
// and blue bytes therefore read back as the three attribute values the vertex shader packed, and
// any attribute a draw gets wrong shows up in the compared pixels.
const char* kFragment = "varying vec3 shown;\n"
                        "void main() { gl_FragColor = vec4(shown, 1.0); }\n";

// One vertex as the immediate-mode calls and the batch both get it.
struct Vertex {
    // Clip-space position: the vertex shader copies gl_Vertex straight to gl_Position, so x and y
    // run from -1 to 1 across the window with no matrix involved.
    float x, y;
    float red;
    float normalY;
    // Goes to the texture coordinate's s and, when ALPHA is drawn, also to the colour's alpha, so
    // in that case the shown red is red times s.
    float s;
};

// The fixed-function current attributes GL keeps after a draw. The texture coordinate has four
// components (s, t, r, q) and the normal three, matching what glGetFloatv writes for each query.
struct Current {
    float colour[4];
    float normal[3];
    float texCoord[4];
};

// Every caller runs this inside drawFrame, where a GL context is current for the queries.
Current readCurrent()
{
    Current c{};
    glGetFloatv(GL_CURRENT_COLOR, c.colour);
    glGetFloatv(GL_CURRENT_NORMAL, c.normal);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, c.texCoord);
    return c;
}

// Compares with exact float equality, since the batch must leave the very values immediate mode
// leaves; what tags each failure with the case and the component.
void expectSameCurrent(const Current& a, const Current& b, const std::string& what)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.colour[i], b.colour[i]) << what << " colour " << i;
        EXPECT_EQ(a.texCoord[i], b.texCoord[i]) << what << " texture coordinate " << i;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.normal[i], b.normal[i]) << what << " normal " << i;
}

// Starting values that no vertex has.
void poisonCurrent()
{
    // Each value differs from anything the tests send, so an attribute a draw fails to set, or
    // sets when it should not, shows up as a mismatch. The alpha of 0.5 also halves the shown red
    // wherever the colour is left alone.
    glColor4f(0.25f, 0.25f, 0.25f, 0.5f);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord4f(0.75f, 0.75f, 0.5f, 2.0f);
}

// Four quads side by side across the window, each in its own colour, normal and coordinate.
std::vector<Vertex> quadVertices()
{
    std::vector<Vertex> v;
    for (int q = 0; q < 4; ++q) {
        // Quad q spans x0 to x0 + 0.5 over the full height. For q = 2, x0 = 0, value = 0.6, normal
        // y = -0.2 and s = 0.4, so with all attributes on that quarter shows red 0.6, green 0.4
        // and blue 0.4.
        const float x0 = -1.0f + 0.5f * q;
        const float value = 0.2f * (q + 1);
        // Corners go bottom-left, bottom-right, top-right, top-left, so each group of four forms
        // one quad outline without crossing.
        for (const auto& corner : {std::pair{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}})
            v.push_back(Vertex{x0 + corner.first, corner.second, value, 1.0f - 2.0f * value, 1.0f - value});
    }
    return v;
}

// Each test gets a kWidth by kHeight window with the show shader loaded; draw renders one frame
// either way so the two results can be compared.
class VertexBatchGL : public test::GLFixture {
protected:
    void SetUp() override
    {
        // Larger than two batch pieces of points, one a pixel.
        openWindow(kWidth, kHeight);
        dir.write("show.vert", kVertex);
        dir.write("show.frag", kFragment);
        // Loaded by name from the two files written just above, so the writes must come first.
        shader = display->loadShader("show", nullptr);
    }

    // Draws the vertices in immediate mode or through a batch (indexed when asked), and
    // reads the window and the current attributes after the draw.
    std::vector<uint8_t> draw(const std::vector<Vertex>& vertices, GLenum mode, int attributes, bool batched,
                              bool indexed, Current* after)
    {
        // A new batch for each call, so nothing from an earlier case carries over; the frame
        // lambda captures it by reference.
        VertexBatch batch(attributes);
        return drawFrame([&] {
            display->setShader(shader);
            // Poisoned after the shader is set and on both paths, so the immediate and batched
            // draws start from identical current attributes.
            poisonCurrent();
            if (batched) {
                for (const Vertex& v : vertices) {
                    // ALPHA is tested before COLOR because the cases combine both bits. Without
                    // ALPHA, glColor3f and the three-component setColor leave alpha at 1.
                    if (attributes & VertexBatch::ALPHA)
                        batch.setColor(Vector3f(v.red, 0.0f, 0.0f), v.s);
                    else if (attributes & VertexBatch::COLOR)
                        batch.setColor(Vector3f(v.red, 0.0f, 0.0f));
                    if (attributes & VertexBatch::NORMAL)
                        batch.setNormal(0.0f, v.normalY, 0.0f);
                    if (attributes & VertexBatch::TEXCOORD)
                        batch.setTexCoord(v.s, 0.0f);
                    // addVertex returns the new vertex's index, and adding each index in turn
                    // makes the indexed draw visit the vertices in the order immediate mode sends
                    // them.
                    const int index = batch.addVertex(v.x, v.y, 0.0f);
                    if (indexed)
                        batch.addIndex(index);
                }
                // The mode is the GL primitive enum itself, the same one glBegin gets below.
                batch.draw(display, mode);
            } else {
                // Attributes are set before glVertex3f, which takes whatever is current at that
                // moment; this is the reference the batch must match.
                glBegin(mode);
                for (const Vertex& v : vertices) {
                    if (attributes & VertexBatch::ALPHA)
                        glColor4f(v.red, 0.0f, 0.0f, v.s);
                    else if (attributes & VertexBatch::COLOR)
                        glColor3f(v.red, 0.0f, 0.0f);
                    if (attributes & VertexBatch::NORMAL)
                        glNormal3f(0.0f, v.normalY, 0.0f);
                    if (attributes & VertexBatch::TEXCOORD)
                        glTexCoord2f(v.s, 0.0f);
                    glVertex3f(v.x, v.y, 0.0f);
                }
                glEnd();
            }
            *after = readCurrent();
            display->setShader(nullptr);
        });
    }

    // 256 by 112 pixels, 28672 in all. The range test puts one point on each pixel and relies on
    // this exceeding a batch piece plus two rows.
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 112;
    Shader* shader = nullptr;
};

} // namespace

// Each case is drawn first in immediate mode and then through a batch. The two windows must match
// byte for byte, and the current attributes exactly.
TEST_F(VertexBatchGL, DrawsWhatImmediateModeDrawsAndLeavesTheSameCurrentAttributes)
{
    // Without ALPHA the colour's alpha stays 1, so the shown red is the vertex's red unchanged.
    const int all = VertexBatch::COLOR | VertexBatch::NORMAL | VertexBatch::TEXCOORD;
    // Lines and points along the window's middle row, one in each quarter.
    std::vector<Vertex> lines;
    std::vector<Vertex> points;
    for (int q = 0; q < 4; ++q) {
        // Quarter q holds a line from x0 to x0 + 0.4 and a point at its middle. For q = 0 the line
        // runs from -0.95 to -0.55 and the point sits at -0.75, with red 0.2, normal y -0.2 and s
        // 0.2.
        const float x0 = -0.95f + 0.5f * q;
        const float value = 0.2f * (q + 1);
        lines.push_back(Vertex{x0, 0.02f, value, 0.0f, 0.5f});
        lines.push_back(Vertex{x0 + 0.4f, 0.02f, value, 0.0f, 0.5f});
        points.push_back(Vertex{x0 + 0.2f, 0.02f, value, -value, value});
    }
    struct Case {
        const char* name;
        std::vector<Vertex> vertices;
        GLenum mode;
        int attributes;
        bool indexed;
    };
    // The lines case sends no normal, so the normal must stay poisoned on both paths. The indexed
    // cases must still match the plain immediate draw.
    const Case cases[] = {
        {"quads, every attribute", quadVertices(), GL_QUADS, all, false},
        {"quads, indexed", quadVertices(), GL_QUADS, all, true},
        {"quads, colour only", quadVertices(), GL_QUADS, VertexBatch::COLOR, false},
        {"quads, colour with alpha", quadVertices(), GL_QUADS, VertexBatch::COLOR | VertexBatch::ALPHA, false},
        {"quads, positions only", quadVertices(), GL_QUADS, 0, false},
        {"lines", lines, GL_LINES, VertexBatch::COLOR | VertexBatch::TEXCOORD, false},
        {"points, indexed", points, GL_POINTS, all, true},
    };
    for (const Case& c : cases) {
        Current immediate{};
        Current batched{};
        const auto expected = draw(c.vertices, c.mode, c.attributes, false, false, &immediate);
        const auto actual = draw(c.vertices, c.mode, c.attributes, true, c.indexed, &batched);
        EXPECT_EQ(actual, expected) << c.name;
        expectSameCurrent(batched, immediate, c.name);
        // Something was drawn at all.
        EXPECT_NE(expected, std::vector<uint8_t>(expected.size(), 0)) << c.name;
    }
}

// These draws have no vertices, so only the current attributes they leave can differ.
TEST_F(VertexBatchGL, AnEmptyBatchLeavesWhatWasSetLastAndOnlyThat)
{
    Current before{};
    Current after{};
    drawFrame([&] {
        poisonCurrent();
        before = readCurrent();
        // Nothing was ever set on this batch, so drawing it must change nothing.
        VertexBatch untouched(VertexBatch::COLOR | VertexBatch::NORMAL | VertexBatch::TEXCOORD);
        untouched.draw(display, GL_QUADS);
        expectSameCurrent(readCurrent(), before, "nothing set");

        // Set but cleared counts as not set.
        VertexBatch cleared(VertexBatch::COLOR);
        cleared.setColor(Vector3f(0.5f, 0.5f, 0.5f));
        cleared.clear();
        cleared.draw(display, GL_QUADS);
        expectSameCurrent(readCurrent(), before, "cleared");

        // Attributes set with no vertex at all still become current when drawn. The texture
        // coordinate, never set, keeps its poisoned value.
        VertexBatch set(VertexBatch::COLOR | VertexBatch::NORMAL);
        set.setColor(Vector3f(1.0f, 0.5f, 0.0f));
        set.setNormal(0.0f, 1.0f, 0.0f);
        set.draw(display, GL_QUADS);
        after = readCurrent();
    });
    // setColor without alpha gives alpha 1, replacing the poisoned 0.5.
    EXPECT_EQ(after.colour[0], 1.0f);
    EXPECT_EQ(after.colour[1], 0.5f);
    EXPECT_EQ(after.colour[3], 1.0f);
    EXPECT_EQ(after.normal[1], 1.0f);
    // The texture coordinate was not set: it stays.
    EXPECT_EQ(after.texCoord[0], before.texCoord[0]);
}

TEST_F(VertexBatchGL, ARangeDrawsItsVerticesAndNoOthers)
{
    // One point on each pixel of the window in pixel order, red on even columns, drawn as
    // ranges (one longer than a piece of a draw) and a count reaching the last vertex; the
    // skipped ranges stay black.
    ASSERT_GT(kWidth * kHeight, VertexBatch::kPiece + 2 * kWidth);
    VertexBatch batch(VertexBatch::COLOR);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Red is always 1. The green set on odd columns is never compared, since the shader's
            // green comes from the normal, which this batch does not carry; only red and blue are
            // checked below.
            batch.setColor(Vector3f(1.0f, (x % 2) ? 1.0f : 0.0f, 0.0f));
            // Vertex k sits on the centre of pixel (k % kWidth, k / kWidth), counted from the
            // bottom; x = 0 maps to 0.5 * 2 / 256 - 1 = -0.99609, the middle of the first column.
            batch.addVertex((x + 0.5f) * 2.0f / kWidth - 1.0f, (y + 0.5f) * 2.0f / kHeight - 1.0f, 0.0f);
        }
    }
    const int total = kWidth * kHeight;
    struct Range {
        int first;
        int count;
    };
    // The ranges are the first vertex alone; a run starting at column 3 of the second row that is
    // five longer than a piece; and everything from total - 5 with count -1, which reaches the
    // last vertex.
    const Range ranges[] = {{0, 1}, {kWidth + 3, VertexBatch::kPiece + 5}, {total - 5, -1}};
    // Mirrors the draw's range rule, where a negative count means up to the end.
    auto inRanges = [&](int k) {
        for (const Range& r : ranges)
            if (k >= r.first && (r.count < 0 || k < r.first + r.count))
                return true;
        return false;
    };
    auto drawRanges = [&](const VertexBatch& drawn) {
        return drawFrame([&] {
            glPointSize(1.0f);
            display->setShader(shader);
            for (const Range& r : ranges)
                drawn.draw(display, GL_POINTS, r.first, r.count);
            // Outside the batch: nothing.
            drawn.draw(display, GL_POINTS, total - 1, 2);
            display->setShader(nullptr);
        });
    };
    const auto rgb = drawRanges(batch);
    int wrong = 0;
    for (int i = 0; i < total; ++i) {
        const int x = i % kWidth;
        const int y = i / kWidth;
        const bool drawn = inRanges(i);
        // Rows come back top row first.
        const Rgb p = pixel(rgb, x, kHeight - 1 - y);
        const Rgb expected = drawn ? Rgb{255, (x % 2) ? 255 : 128, 0} : Rgb{0, 0, 0};
        // Mismatches are counted rather than expected one by one, so a broken range gives one
        // failure instead of thousands.
        wrong += p[0] != expected[0] || p[2] != expected[2] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);

    // Indexed in reverse order and in pieces: every pixel.
    VertexBatch indexed(VertexBatch::COLOR);
    // Set once, the colour holds for every vertex added after it, as the all-lit count below
    // expects.
    indexed.setColor(Vector3f(1.0f, 1.0f, 1.0f));
    for (int i = 0; i < total; ++i)
        indexed.addVertex((i % kWidth + 0.5f) * 2.0f / kWidth - 1.0f, (i / kWidth + 0.5f) * 2.0f / kHeight - 1.0f,
                          0.0f);
    // Index k names vertex total - 1 - k, so the index list runs from the top-right pixel back to
    // the bottom-left.
    for (int i = total - 1; i >= 0; --i)
        indexed.addIndex(i);
    const auto every = drawFrame([&] {
        glPointSize(1.0f);
        display->setShader(shader);
        indexed.draw(display, GL_POINTS);
        display->setShader(nullptr);
    });
    int lit = 0;
    for (int i = 0; i < total; ++i)
        lit += pixel(every, i % kWidth, i / kWidth)[0] == 255 ? 1 : 0;
    EXPECT_EQ(lit, total);

    // Ranges of an indexed batch count indices: index k names vertex total - 1 - k.
    const auto someIndices = drawRanges(indexed);
    int wrongIndexed = 0;
    for (int i = 0; i < total; ++i) {
        const bool shown = pixel(someIndices, i % kWidth, kHeight - 1 - i / kWidth)[0] == 255;
        // Vertex i is drawn when its index, total - 1 - i, falls in a range; range {0, 1} thus
        // lights only vertex total - 1, the top-right pixel.
        wrongIndexed += shown != inRanges(total - 1 - i) ? 1 : 0;
    }
    EXPECT_EQ(wrongIndexed, 0);
}

// The batch draws outside the display's vertex array object, and the display must notice that and
// bind its buffer again for its next draw.
TEST_F(VertexBatchGL, TheDisplaysVertexBufferIsPutAsideAndCanBeMadeCurrentAgain)
{
    dir.write("pos.vert", "attribute vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
    dir.write("pos.frag", "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n");
    // One two-float attribute named position, matching the attribute pos.vert declares.
    VertexDef def(8);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 2));
    Shader* blue = display->loadShader("pos", &def);
    // The right half of the window.
    VBO* right = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    // x, y pairs for (0, -1), (1, -1), (1, 1) and (0, 1).
    const float corners[8] = {0, -1, 1, -1, 1, 1, 0, 1};
    right->setData(0, 4, corners);

    VertexBatch leftHalf(VertexBatch::COLOR);
    leftHalf.setColor(Vector3f(1.0f, 0.0f, 0.0f));
    for (const auto& corner : {std::pair{-1.0f, -1.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 1.0f}})
        leftHalf.addVertex(corner.first, corner.second, 0.0f);
    GLint arrayDuringBatch = -1;
    const auto rgb = drawFrame([&] {
        display->setShader(blue);
        display->setVBO(right);
        display->draw(DisplayGL::DRAW_QUADS, -1, 0, -1, 0);
        display->setShader(shader);
        leftHalf.draw(display, GL_QUADS);
        // Read right after the batch draw; zero means no vertex array object is bound, so the
        // display's own is no longer current.
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &arrayDuringBatch);
        // The display knows its buffer is no longer current and binds it again.
        display->setShader(blue);
        display->setVBO(right);
        // Clearing here means the checked picture comes only from the second pass, where the
        // display must rebind its buffer.
        glClear(GL_COLOR_BUFFER_BIT);
        display->draw(DisplayGL::DRAW_QUADS, -1, 0, -1, 0);
        display->setShader(shader);
        leftHalf.draw(display, GL_QUADS);
        display->setShader(nullptr);
    });
    EXPECT_EQ(arrayDuringBatch, 0);
    // The batch colour is red 1 with alpha 1, so the show shader gives full red on the left
    // quarter; the blue comes from the display's own buffer on the right.
    EXPECT_EQ(pixel(rgb, kWidth / 4, kHeight / 2)[0], 255);
    EXPECT_EQ(pixel(rgb, kWidth * 3 / 4, kHeight / 2), (Rgb{0, 0, 255}));
}

// addBox fills a batch only for a box inside the clip volume, yet the empty batch must leave the
// same attributes current as drawBox.
TEST_F(VertexBatchGL, ABoxOutsideTheViewAddsNothingButLeavesTheBoxsAttributes)
{
    kelmora::Matrix4f projection;
    projection.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
    kelmora::Matrix4f view;
    view.setIdentity();
    const ClipVolume volume(projection, view);
    VertexBatch inside(VertexBatch::NORMAL | VertexBatch::TEXCOORD);
    VertexBatch outside(VertexBatch::NORMAL | VertexBatch::TEXCOORD);
    // 24 vertices: six faces of four quad corners each.
    EXPECT_TRUE(addBox(inside, volume, Vector3f(0.0f, 0.0f, -10.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(inside.size(), 24);
    // Moved to z = 10 instead of -10, the same box falls outside the volume, as the false return
    // and the empty batch show.
    EXPECT_FALSE(addBox(outside, volume, Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(outside.size(), 0);
    // Both leave what drawBox leaves current.
    Current drawn{};
    Current batched{};
    Current skipped{};
    drawFrame([&] {
        // Poisoned before each draw, so each reading reflects only that draw.
        poisonCurrent();
        drawBox(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(1.0f, 1.0f, 1.0f));
        drawn = readCurrent();
        poisonCurrent();
        inside.draw(display, GL_QUADS);
        batched = readCurrent();
        poisonCurrent();
        outside.draw(display, GL_QUADS);
        skipped = readCurrent();
    });
    expectSameCurrent(batched, drawn, "drawn box");
    // The empty batch still carries the normal and texture coordinate addBox set, which is why it
    // leaves what drawBox leaves.
    expectSameCurrent(skipped, drawn, "left out box");
}
