/*
 * Sets up a real GLFW display whose archive reads from the fixture's temporary directory, then
 * lets tests open a window, draw one frame and read it back as RGB bytes. drawFrame attaches a
 * DrawListener for a single runFrame, so the callback's GL calls and the screenshot both happen
 * inside that frame. pixel and savePng size the buffer from the window mode, so openWindow must
 * come first.
 */
#include "fixture_gl.h"

#include <GL/glew.h>

#include "am_image.h"

#include <cstdlib>
#include "ts_gl_driver.h"

namespace zolvane::test {

GLFixture::GLFixture()
{
    owned.reset(display::DisplayGLFW::create());
    // owned keeps the display alive; display is a typed view of the same object and is valid only
    // while owned holds it.
    display = static_cast<display::DisplayGLFW*>(owned.get());
    archive.addArchive(dir.path());
}

GLFixture::~GLFixture() = default;

void GLFixture::openWindow(int width, int height, int loopMode, float fps)
{
    display::WindowMode mode("test", width, height, false);
    mode.loopMode = loopMode;
    mode.fps = fps;
    display->open(mode);
    display->setArchive(&archive);
    pinGLDriver();
}

std::vector<uint8_t> GLFixture::drawFrame(const std::function<void()>& draw)
{
    std::vector<uint8_t> rgb;
    DrawListener listener([&] {
        draw();
        // Read inside onDraw, right after draw, so the picture is the one this frame drew.
        display->getScreenShotRGB24(rgb);
    });
    // Removed also when the frame throws.
    struct Attached {
        display::DisplayGL* display;
        display::Listener* listener;
        ~Attached() { display->removeListener(listener); }
    } attached{display, &listener};
    display->addListener(&listener);
    display->runFrame();
    return rgb;
}

Rgb GLFixture::pixel(const std::vector<uint8_t>& rgb, int x, int y) const
{
    // Three bytes a pixel, rows of window width: at width 64, (2, 1) starts at (1 * 64 + 2) * 3 =
    // 198; at() throws past the end.
    const size_t i = (static_cast<size_t>(y) * display->getWindowMode().width + x) * 3;
    return Rgb{rgb.at(i), rgb.at(i + 1), rgb.at(i + 2)};
}

void GLFixture::savePng(const std::string& name, const std::vector<uint8_t>& rgb) const
{
    // Only when asked for: ZLV_TEST_PNG_DIR names a directory to look at the pictures in.
    const char* outDir = std::getenv("ZLV_TEST_PNG_DIR");
    if (outDir == nullptr || rgb.empty()) {
        return;
    }
    const int w = display->getWindowMode().width;
    const int h = display->getWindowMode().height;
    am::Image image(new am::ImageObject(w, h));
    unsigned char* p = image->getWriteData();
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        // Channels go in as B, G, R, then an opaque alpha, four bytes a pixel.
        p[i * 4 + 0] = rgb[i * 3 + 2];
        p[i * 4 + 1] = rgb[i * 3 + 1];
        p[i * 4 + 2] = rgb[i * 3 + 0];
        p[i * 4 + 3] = 255;
    }
    am::ArchiveManager out;
    out.addArchive(outDir);
    out.saveImage(name, image);
}

void GLFixture::drawFullQuad(float z)
{
    // With both matrices identity, corners at plus or minus 1 are the window's corners; z outside
    // -1..1 would be clipped away.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, z);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, z);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, z);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, z);
    glEnd();
}

} // namespace zolvane::test
