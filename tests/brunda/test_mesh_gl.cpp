// One scene-file triangle uploaded through the real display and read back from the window.
#include "brd_mesh.h"

#include "am_archivemanager.h"
#include "am_image.h"
#include "dis_display_glfw.h"
#include "dis_shader.h"
#include "ts_gl_driver.h"
#include "ts_temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

using namespace zolvane;
using display::DisplayGL;
using q3d::Vector3;

namespace {

// The window size, which pixel and savePng also use for their indexing.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Adapts a lambda to display::Listener, so the test's drawing and read-back run inside the
// display's onDraw.
class DrawListener : public display::Listener {
public:
    explicit DrawListener(std::function<void()> draw) : mDraw(std::move(draw)) {}
    void onDraw() override { mDraw(); }

private:
    std::function<void()> mDraw;
};

// A triangle over the left half of the window, corners with their own normals (the colours).
std::unique_ptr<q3d::Mesh> triangle()
{
    auto mesh = std::make_unique<q3d::Mesh>();
    // The shader passes positions straight through, so these are window-space corners: the
    // bottom-left, the bottom centre and the top-left.
    const Vector3 corners[3] = {Vector3(-1, -1, 0), Vector3(0, -1, 0), Vector3(-1, 1, 0)};
    for (int i = 0; i < 3; ++i) {
        mesh->getPositions().add(corners[i]);
        // The shader turns the normal into the colour, so every corner is drawn as (1, 0.5, 0).
        mesh->getVertices().add(q3d::Vertex{Vector3(1, 0.5f, 0), i});
    }
    auto* submesh = new q3d::Submesh();
    submesh->getFaces().add(q3d::Face{0, {0, 1, 2}});
    mesh->addSubmesh(submesh);
    return mesh;
}

// Writes the screenshot into the temporary archive. The channels go in reverse order, with red in
// slot 2 and alpha at 255.
void savePng(am::ArchiveManager& archive, const std::string& name, const std::vector<uint8_t>& rgb)
{
    am::Image image(new am::ImageObject(kWidth, kHeight));
    unsigned char* p = image->getWriteData();
    for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
        p[i * 4 + 0] = rgb[i * 3 + 2];
        p[i * 4 + 1] = rgb[i * 3 + 1];
        p[i * 4 + 2] = rgb[i * 3 + 0];
        p[i * 4 + 3] = 255;
    }
    archive.saveImage(name, image);
}

std::array<int, 3> pixel(const std::vector<uint8_t>& rgb, int x, int y)
{
    // Rows are packed with 3 bytes per pixel, and at() throws if x or y fall outside the image.
    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
    return {rgb.at(i), rgb.at(i + 1), rgb.at(i + 2)};
}

} // namespace

TEST(GpuMeshGL, TriangleUploadsAndDraws)
{
    test::TempDir dir;
    am::ArchiveManager archive;
    archive.addArchive(dir.path());
    std::unique_ptr<DisplayGL> display(display::DisplayGLFW::create());
    display->open(display::WindowMode("mesh", kWidth, kHeight, false));
    display->setArchive(&archive);
    test::pinGLDriver();

    dir.write("mesh.vert", "attribute vec3 va_position;\nattribute vec3 va_normal;\nvarying vec3 colour;\n"
                           "void main() { colour = va_normal; gl_Position = vec4(va_position, 1.0); }\n");
    dir.write("mesh.frag", "varying vec3 colour;\nvoid main() { gl_FragColor = vec4(colour, 1.0); }\n");
    display::VertexDef def(24);
    def.addAttribute(display::VertexAttribute(0, "va_position", 0, display::TYPE_FLOAT, 3));
    def.addAttribute(display::VertexAttribute(1, "va_normal", 12, display::TYPE_FLOAT, 3));
    display::Shader* shader = display->loadShader("mesh", &def);

    auto mesh = triangle();
    brunda::Mesh gpu;
    gpu.load(display.get(), mesh.get(), &def, "va_", nullptr);
    ASSERT_NE(gpu.getIndexBuffer(), nullptr);
    // Three vertices fit byte-sized indices.
    EXPECT_EQ(gpu.getIndexBuffer()->getFormat(), display::IBO::FORMAT_UBYTE);

    std::vector<uint8_t> rgb;
    DrawListener listener([&] {
        display->setShader(shader);
        gpu.draw();
        display->getScreenShotRGB24(rgb);
    });
    display->addListener(&listener);
    // The test relies on runFrame calling onDraw once, which fills rgb before the listener is
    // removed.
    display->runFrame();
    display->removeListener(&listener);
    savePng(archive, "mesh.png", rgb);

    ASSERT_EQ(rgb.size(), static_cast<size_t>(kWidth) * kHeight * 3);
    // Rows come top first: the triangle covers the lower left, the right half stays clear.
    EXPECT_EQ(pixel(rgb, 4, kHeight - 4), (std::array<int, 3>{255, 128, 0}));
    // x = 60 lies in the right half, and the triangle never passes the centre line.
    EXPECT_EQ(pixel(rgb, kWidth - 4, kHeight / 2), (std::array<int, 3>{0, 0, 0}));
    // Near the top the triangle is narrow. At y = 4 its hypotenuse sits at about x = 3, so x = 28
    // is outside it.
    EXPECT_EQ(pixel(rgb, kWidth / 2 - 4, 4), (std::array<int, 3>{0, 0, 0}));
    display->releaseResource(shader);
}
