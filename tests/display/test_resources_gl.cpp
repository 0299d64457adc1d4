// Textures, shaders, render targets, buffers and the font on a real GL context, read back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <map>

#include "am_image.h"
#include "dis_display_glfw_testhook.h"
#include "dis_draw.h"
#include "dis_fbo_gl.h"
#include "dis_glerror.h"
#include "dis_font.h"
#include "dis_shader_gl.h"
#include "dis_texture_gl.h"
#include "dis_vboibo_gl.h"
#include "fixture_gl.h"
#include "resource_checks.h"
#include "km_matrix.h"
#include "ts_exception.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"

using namespace zolvane;
using namespace zolvane::display;
using test::exceptionMessage;
using test::Rgb;
using Hook = DisplayGLFW::TestHook;

namespace {

// A BGRA image of 2 x 2: red, green on the top row; blue, white below.
am::Image makeQuadImage()
{
    // Four bytes per pixel, 16 in all. In BGRA order the first pixel's 0, 0, 255 is red, matching
    // the RGBA file quad.png written in the first GL test.
    am::Image image(new am::ImageObject(2, 2));
    const unsigned char pixels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    std::copy(pixels, pixels + 16, image->getWriteData());
    return image;
}

// No mipmaps and nearest filtering in both directions, so a 2 x 2 texture stretched over the
// window shows four flat quadrants whose pixels can be compared exactly.
Texture::TextureDeclaration nearest()
{
    Texture::TextureDeclaration decl;
    decl.useMipmaps = false;
    decl.minification = Texture::MIN_NEAREST;
    decl.magnification = Texture::MAG_NEAREST;
    return decl;
}

// Passes a 2D position straight through as clip coordinates with z 0 and w 1. Corners at -1 and 1
// therefore cover the window, and every fragment lands in the middle of the depth range.
const char* kPassVertex = "attribute vec2 position;\n"
                          "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";

class DisplayResourcesGL : public test::GLFixture {
protected:
    // Every test opens a 64 x 48 window, and the pixel positions checked below are worked out from
    // that size.
    void SetUp() override { openWindow(64, 48); }

    // Draws a full-window textured quad and checks the four quadrants.
    void expectQuadrants(Texture* texture)
    {
        // pixel() counts rows from the top. In a 64 x 48 window the samples sit at x 8 and 56 and
        // at y 40 (bottom half) and 8 (top half), one inside each quadrant.
        const auto rgb = drawFrame([&] {
            display->setTexture(texture, 0);
            glEnable(GL_TEXTURE_2D);
            glColor4f(1, 1, 1, 1);
            drawFullQuad();
        });
        // Image rows go top-down and GL's t runs bottom-up: the image's top row lands at the bottom.
        const int w = display->getWindowMode().width;
        const int h = display->getWindowMode().height;
        EXPECT_EQ(pixel(rgb, w / 8, h * 5 / 6), (Rgb{255, 0, 0}));
        EXPECT_EQ(pixel(rgb, w * 7 / 8, h * 5 / 6), (Rgb{0, 255, 0}));
        EXPECT_EQ(pixel(rgb, w / 8, h / 6), (Rgb{0, 0, 255}));
        EXPECT_EQ(pixel(rgb, w * 7 / 8, h / 6), (Rgb{255, 255, 255}));
    }

    // Reads a level-0 parameter straight from GL for the texture's own GL name, then binds 0 to
    // the 2D target of the current unit.
    GLint textureParameter(Texture* texture, GLenum name)
    {
        auto* gl = static_cast<Texture_GL*>(texture);
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, gl->getTextureGL());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
};

} // namespace

TEST_F(DisplayResourcesGL, TexturedQuadFromImageAndFromFile)
{
    // The texture keeps its image, so it can be made at first bind and remade after a dispose
    // without any file.
    Texture* fromImage = display->createTextureFromImage(makeQuadImage(), nearest());
    EXPECT_TRUE(fromImage->isDisposed());
    expectQuadrants(fromImage);
    EXPECT_FALSE(fromImage->isDisposed()); // made at first bind

    // The same four colours as the image, written as RGBA samples row by row.
    test::PngSpec png;
    png.width = 2;
    png.height = 2;
    png.samples = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    dir.write("quad.png", test::makePng(png));
    // The declaration's width of -1 is filled in from the file once it has been read.
    Texture* fromFile = display->loadTextureDecl("quad.png", nearest(), false);
    expectQuadrants(fromFile);
    EXPECT_EQ(fromFile->getDeclaration().width, 2);

    // Dispose-all and restore-all rebuild both from their kept data.
    display->disposeResources();
    EXPECT_TRUE(fromFile->isDisposed());
    display->restoreResources();
    expectQuadrants(fromFile);
    expectQuadrants(fromImage);

    // A file that is gone fails the restore and leaves the texture disposed.
    display->disposeResources();
    // With the file removed, the next restore fails with the archive's not-found message, and the
    // texture stays disposed instead of half made.
    std::remove(dir.file("quad.png").c_str());
    EXPECT_EQ(exceptionMessage([&] { fromFile->restoreResource(); }), "loadImage, File not found (quad.png)");
    EXPECT_TRUE(fromFile->isDisposed());
}

TEST_F(DisplayResourcesGL, EmptyTexturesGetTheirFormatAndSize)
{
    Texture::TextureDeclaration decl;
    decl.width = 640;
    decl.height = 480;
    decl.format = Texture::FORMAT_RGBA;
    decl.type = Texture::DATA_FLOAT16;
    decl.useMipmaps = false;
    decl.repeat = 5;
    // 640 x 480 RGBA half floats with no mipmaps: the GL texture must get GL_RGBA16F_ARB and keep
    // the exact size.
    Texture* floats = display->createTexture(decl);
    floats->restoreResource();
    EXPECT_EQ(textureParameter(floats, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F_ARB);
    EXPECT_EQ(textureParameter(floats, GL_TEXTURE_WIDTH), 640);
    EXPECT_EQ(textureParameter(floats, GL_TEXTURE_HEIGHT), 480);
    // repeat 5 is expected to give repeat on S and R and clamp to edge on T.
    GLint wrap[3] = {};
    glBindTexture(GL_TEXTURE_2D, static_cast<Texture_GL*>(floats)->getTextureGL());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, &wrap[2]);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ((std::array<GLint, 3>{wrap[0], wrap[1], wrap[2]}),
              (std::array<GLint, 3>{GL_REPEAT, GL_CLAMP_TO_EDGE, GL_REPEAT}));

    decl.format = Texture::FORMAT_DEPTH;
    decl.type = Texture::DATA_FLOAT16;
    // A depth texture with half-float data gets the unsized GL_DEPTH_COMPONENT, so GL picks the
    // bit depth and only a nonzero depth size is checked.
    Texture* depth = display->createTexture(decl);
    depth->restoreResource();
    EXPECT_EQ(textureParameter(depth, GL_TEXTURE_DEPTH_SIZE) > 0, true);
    EXPECT_EQ(static_cast<Texture_GL*>(depth)->getFormatGL(), static_cast<unsigned int>(GL_DEPTH_COMPONENT));
}

// The same bookkeeping as on the fake display, through the GLFW display's own factories.
TEST_F(DisplayResourcesGL, CacheStagesAndAttachmentsAreKeptByTheDisplay)
{
    test::expectTextureCacheSharing(*display);
    test::expectShaderHoldsItsStages(*display,
                                     [](ShaderSource* s) { return static_cast<ShaderSource_GL*>(s)->getFilename(); });
    test::expectTargetHoldsItsTextures(*display);

    // What the cache hands out is a working texture of that file.
    test::PngSpec png;
    png.width = 4;
    png.height = 2;
    // 4 x 2 pixels of 4 channels, all 255: a white image.
    png.samples.assign(4 * 2 * 4, 255);
    dir.write("white.png", test::makePng(png));
    Texture* texture = display->loadTextureDecl("white.png", nearest(), false);
    // A second load of the same file with the same declaration returns the cached pointer, not a
    // new texture.
    EXPECT_EQ(display->loadTextureDecl("white.png", nearest(), false), texture);
    const auto rgb = drawFrame([&] {
        display->setTexture(texture, 0);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        drawFullQuad();
    });
    EXPECT_EQ(pixel(rgb, 32, 24), (Rgb{255, 255, 255}));
    EXPECT_EQ(texture->getDeclaration().width, 4);
}

TEST_F(DisplayResourcesGL, TexturesAndStagesTheGLCannotMakeAreRefused)
{
    Texture::TextureDeclaration row;
    row.target = Texture::TARGET_1D;
    row.width = 4;
    row.height = 4;
    row.useMipmaps = false;
    // A 1D texture must be one row high, so with height 4 the restore throws and the texture stays
    // disposed.
    Texture* tall = display->createTexture(row);
    EXPECT_EQ(exceptionMessage([&] { tall->restoreResource(); }),
              "Texture_GL; A 1d-texture of 4x4 pixels is not one row high");
    EXPECT_TRUE(tall->isDisposed());

    Texture::TextureDeclaration unsized; // no image to take a size from
    unsized.width = 8;
    Texture* empty = display->createTexture(unsized);
    // With no image and the height still at its default of -1, no GL image can be made; the
    // message names 'unknown' because there is no file, and gives the size as 8x-1.
    EXPECT_EQ(exceptionMessage([&] { empty->restoreResource(); }),
              "Could not construct gl-image for 'unknown' of size 8x-1.");
    EXPECT_TRUE(empty->isDisposed());

    Texture::TextureDeclaration plain;
    plain.width = plain.height = 4;
    plain.useMipmaps = false;
    Texture* flat = display->createTexture(plain);
    flat->restoreResource();
    // updateMipmaps needs a texture restored with mipmaps, and this one has none.
    EXPECT_EQ(exceptionMessage([&] { flat->updateMipmaps(); }),
              "Texture_GL::updateMipmaps; The texture has no mipmaps");

    dir.write("pass.vert", kPassVertex);
    // The hook removes the extension from the display's list, so the compile is refused before GL
    // is asked for a shader object.
    Hook::removeExtension(*display, "GL_ARB_vertex_shader");
    ShaderSource* stage = display->loadVertexShaderSource("pass.vert", false);
    EXPECT_EQ(exceptionMessage([&] { stage->restoreResource(); }),
              "ShaderSource_GL::compile; This GL has no shaders (when loading pass.vert)");
    EXPECT_TRUE(stage->isDisposed());
    // The refused stage leaves no GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DisplayResourcesGL, WithoutNonPowerOfTwoSupportImagesAreRescaled)
{
    Hook::removeExtension(*display, "GL_ARB_texture_non_power_of_two");
    // Worked cases: 100 x 50 becomes 128 x 64 and 3 x 5 becomes 4 x 8, while 1 x 1 and 64 x 32 are
    // already powers of two and stay as they are.
    const struct {
        int width, height, glWidth, glHeight;
        bool mipmaps;
    } cases[] = {{100, 50, 128, 64, false},
                 {3, 5, 4, 8, false},
                 {1, 1, 1, 1, false},
                 {64, 32, 64, 32, false},
                 {100, 50, 128, 64, true}};
    for (const auto& c : cases) {
        test::PngSpec png;
        png.width = c.width;
        png.height = c.height;
        png.samples.assign(static_cast<size_t>(c.width) * c.height * 4, 200);
        // The mipmap case gets its own file name, so every case loads and restores a texture of
        // its own.
        const std::string name = "npot" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 (c.mipmaps ? "m" : "") + ".png";
        dir.write(name, test::makePng(png));
        Texture::TextureDeclaration decl;
        decl.useMipmaps = c.mipmaps;
        Texture* texture = display->loadTextureDecl(name, decl, false);
        // Captures only the log lines of the explicit restore below.
        test::LogCapture log;
        texture->restoreResource();
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WIDTH), c.glWidth) << name;
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_HEIGHT), c.glHeight) << name;
        // The declaration keeps the file's own size, not the rounded GL size.
        EXPECT_EQ(texture->getDeclaration().width, c.width);
        EXPECT_EQ(texture->getDeclaration().height, c.height);
        // With mipmaps GLU builds the levels (and rounds on its own): nothing rescaled here.
        EXPECT_EQ(log.contains("Warning: Manually rescaling picture '" + name + "'!"),
                  !c.mipmaps && c.width != c.glWidth);
    }
}

TEST_F(DisplayResourcesGL, RenderTargetWithTwoColoursAndDepth)
{
    // Two colour textures and one 24-bit depth texture, each 32 x 16 like the target.
    Texture::TextureDeclaration colour = nearest();
    colour.width = 32;
    colour.height = 16;
    Texture::TextureDeclaration depthDecl = colour;
    depthDecl.format = Texture::FORMAT_DEPTH;
    depthDecl.type = Texture::DATA_UINT24;
    Texture* first = display->createTexture(colour);
    Texture* second = display->createTexture(colour);
    Texture* depth = display->createTexture(depthDecl);
    FBO* target = display->createFBO(32, 16, false);
    // Attaching takes a reference on each texture, which the end of the test checks.
    target->attach(FBO::ATTACHMENT_COLOR0, first);
    target->attach(FBO::ATTACHMENT_COLOR1, second);
    target->attach(FBO::ATTACHMENT_DEPTH, depth);

    dir.write("mrt.vert", kPassVertex);
    // The pixel stage writes red to the first draw buffer and green to the second.
    dir.write("mrt.frag", "void main() { gl_FragData[0] = vec4(1.0, 0.0, 0.0, 1.0);\n"
                          " gl_FragData[1] = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    VertexDef def(8);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 2));
    Shader* shader = display->loadShader("mrt", &def);
    VBO* vbo = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    // Corners at -1 and 1, so the quad covers the whole 32 x 16 target.
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    vbo->setData(0, 4, corners);

    GLint viewport[4] = {};
    GLint buffers[3] = {};
    GLint windowViewport[4] = {};
    drawFrame([&] {
        display->setFBO(target);
        // Read while the target is bound: the viewport and the first three draw buffers.
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_DRAW_BUFFER0, &buffers[0]);
        glGetIntegerv(GL_DRAW_BUFFER1, &buffers[1]);
        glGetIntegerv(GL_DRAW_BUFFER2, &buffers[2]);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        display->setShader(shader);
        display->setVBO(vbo);
        display->draw(DisplayGL::DRAW_QUADS, -1, 0, -1, 0);
        // Unbinding the target must restore the window's 64 x 48 viewport, which is read right
        // after.
        display->setFBO(nullptr);
        glGetIntegerv(GL_VIEWPORT, windowViewport);
    });
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 0, 32, 16}));
    // Draw buffers follow the colour attachments: slots 0 and 1 are set and the third slot is
    // none.
    EXPECT_EQ(buffers[0], GL_COLOR_ATTACHMENT0_EXT);
    EXPECT_EQ(buffers[1], GL_COLOR_ATTACHMENT1_EXT);
    EXPECT_EQ(buffers[2], GL_NONE);
    EXPECT_EQ(windowViewport[2], 64);
    EXPECT_EQ(windowViewport[3], 48);

    // Reads level 0 of a texture's GL name into out, with the given format and type.
    auto read = [&](Texture* texture, GLenum format, GLenum type, void* out) {
        glBindTexture(GL_TEXTURE_2D, static_cast<Texture_GL*>(texture)->getTextureGL());
        glGetTexImage(GL_TEXTURE_2D, 0, format, type, out);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    std::vector<uint8_t> pixels(32 * 16 * 4);
    read(first, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Bytes 100 to 103 are pixel 25 of row 0.
    EXPECT_EQ((std::array<int, 4>{pixels[100], pixels[101], pixels[102], pixels[103]}),
              (std::array<int, 4>{255, 0, 0, 255}));
    read(second, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ((std::array<int, 4>{pixels[100], pixels[101], pixels[102], pixels[103]}),
              (std::array<int, 4>{0, 255, 0, 255}));
    // Entry 200 is row 6, column 8 of the 32-wide depth image.
    std::vector<float> depths(32 * 16);
    read(depth, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    EXPECT_NEAR(depths[200], 0.5f, 0.01f); // z 0 in the middle of the depth range

    // The target holds its textures: releasing the target gives one reference back on each.
    EXPECT_EQ(first->getReferenceCount(), 2);
    display->releaseResource(target);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(depth->getReferenceCount(), 1);
}

TEST_F(DisplayResourcesGL, DepthOnlyTargetAndMismatchedSizes)
{
    Texture::TextureDeclaration decl = nearest();
    decl.width = 16;
    decl.height = 16;
    decl.format = Texture::FORMAT_DEPTH;
    Texture* depth = display->createTexture(decl);
    FBO* target = display->createFBO(16, 16, false);
    target->attach(FBO::ATTACHMENT_DEPTH, depth);
    // The caller's reference is given back right after attaching, and the target's reference keeps
    // the depth texture alive for the frame below.
    display->releaseResource(depth);
    GLint drawBuffer = -1;
    drawFrame([&] {
        display->setFBO(target);
        glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
        glClear(GL_DEPTH_BUFFER_BIT);
    });
    // With only a depth attachment, the target draws to no colour buffer.
    EXPECT_EQ(drawBuffer, GL_NONE);

    decl.format = Texture::FORMAT_RGBA;
    decl.width = 128;
    decl.height = 128;
    Texture* small = display->createTexture(decl);
    FBO* wrong = display->createFBO(256, 256, false);
    // A 128 x 128 texture attached to a 256 x 256 target.
    wrong->attach(FBO::ATTACHMENT_COLOR0, small);
    // Binding runs the target's restore, which rejects the size mismatch; afterwards nothing is
    // bound, in the display's record or in GL.
    EXPECT_EQ(exceptionMessage([&] { display->setFBO(wrong); }),
              "FBO_GL::restoreResource; Texture dimension doesn't match FBO dimensions!");
    EXPECT_TRUE(wrong->isDisposed());
    EXPECT_EQ(display->getFBO(), nullptr);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);

    // A target without attachments is only reported; its GL error code passes the check.
    FBO* empty = display->createFBO(8, 8, false);
    // The report on the incomplete target goes to standard output, so it is captured there.
    testing::internal::CaptureStdout();
    display->setFBO(empty);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Framebuffer incomplete, missing attachment"), std::string::npos) << printed;
    glClear(GL_COLOR_BUFFER_BIT); // GL_INVALID_FRAMEBUFFER_OPERATION
    EXPECT_EQ(exceptionMessage([] { checkGLError("f", 1, "glClear"); }), "<no exception>");
    display->setFBO(nullptr);
}

TEST_F(DisplayResourcesGL, ShaderCompileAndLinkFailures)
{
    dir.write("ok.vert", kPassVertex);
    dir.write("bad.frag", "void main() { gl_FragColor = undefined_thing; }\n");
    // The pixel stage uses an undefined name, so its compile fails when the program is first
    // bound.
    Shader* broken = display->loadShaderFiles("ok.vert", "bad.frag", nullptr);
    const std::string compile = exceptionMessage([&] { display->setShader(broken); });
    EXPECT_EQ(compile.rfind("Could not compile 'bad.frag'.\nCompile message:\n", 0), 0u) << compile;
    // More than 5 characters follow the fixed header, so the driver's compile log is part of the
    // message.
    EXPECT_GT(compile.size(), std::string("Could not compile 'bad.frag'.\nCompile message:\n").size() + 5);
    EXPECT_TRUE(broken->isDisposed());
    EXPECT_EQ(display->getFBO(), nullptr);

    // A vertex stage with no main compiles but can not be linked.
    dir.write("nomain.vert", "attribute vec2 position;\nvoid helper() {}\n");
    dir.write("ok.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
    Shader* unlinked = display->loadShaderFiles("nomain.vert", "ok.frag", nullptr);
    const std::string link = exceptionMessage([&] { display->setShader(unlinked); });
    EXPECT_EQ(link.rfind("Could not link.\n\nLink message:\n", 0), 0u) << link;
    EXPECT_TRUE(unlinked->isDisposed());
    // Binding again tries the link again.
    EXPECT_EQ(exceptionMessage([&] { display->setShader(unlinked); }).rfind("Could not link.", 0), 0u);

    // Fixed on disk, the same program links at the next restore.
    dir.write("nomain.vert", kPassVertex);
    // Writing the good text is not enough on its own. Every restored resource is disposed, so the
    // next bind reads the stage files from disk again.
    for (Resource* r : display->getResources()) {
        if (!r->isDisposed()) {
            r->disposeResource(false);
        }
    }
    display->setShader(unlinked);
    EXPECT_FALSE(unlinked->isDisposed());
    display->setShader(nullptr);
}

TEST_F(DisplayResourcesGL, DefinesBindingsAndUniforms)
{
    dir.write("u.vert", kPassVertex);
    dir.write("u.frag", "uniform vec3 tint;\nuniform float scale;\n"
                        "void main() { gl_FragColor = vec4(tint * scale + vec3(0.0, GREEN, 0.0), 1.0); }\n");
    VertexDef def(8);
    // The definition puts position at index 3, and the check after the first frame shows the
    // program uses that index.
    def.addAttribute(VertexAttribute(3, "position", 0, TYPE_FLOAT, 2));
    auto* shader = static_cast<Shader_GL*>(display->createShader(&def));
    ShaderSource* vertex = display->loadVertexShaderSource("u.vert", false);
    ShaderSource* pixelStage = display->loadPixelShaderSource("u.frag", false);
    // The define makes GREEN 1.0 in the pixel text, so the green channel is full.
    pixelStage->setDefine("GREEN", "1.0");
    shader->addSource(vertex);
    shader->addSource(pixelStage);
    // The stages' own references are given back, and the program keeps the stages alive.
    display->releaseResource(vertex);
    display->releaseResource(pixelStage);
    VBO* vbo = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    vbo->setData(0, 4, corners);

    auto drawWith = [&](float red, float scale) {
        return drawFrame([&] {
            display->setShader(shader);
            const kelmora::Vector3T<float> tint(red, 0.0f, 0.5f);
            shader->setUniformVector3("tint", &tint, 1);
            shader->setUniformFloat("scale", &scale, 1);
            // Setting a uniform the program does not have must not throw.
            shader->setUniformFloat("no_such_uniform", &scale, 1);
            display->setVBO(vbo);
            display->draw(DisplayGL::DRAW_QUADS, -1, 0, -1, 0);
        });
    };
    auto rgb = drawWith(1.0f, 1.0f);
    // tint (1, 0, 0.5) times scale 1, plus (0, 1, 0), gives (1, 1, 0.5), which reads back as 255,
    // 255, 128.
    EXPECT_EQ(pixel(rgb, 32, 24), (Rgb{255, 255, 128}));
    EXPECT_EQ(shader->getVertexAttribLocation("position"), 3);

    std::vector<VertexAttribute> uniforms;
    shader->getUniforms(uniforms);
    // Two active uniforms; each reports offset -1, its location as index, and 3 elements for the
    // vec3 or 1 for the float.
    ASSERT_EQ(uniforms.size(), 2u);
    for (const VertexAttribute& u : uniforms) {
        EXPECT_EQ(u.offset, -1);
        EXPECT_EQ(u.index, shader->getUniformLocation(u.name.c_str()));
        EXPECT_EQ(u.numElements, u.name == "tint" ? 3 : 1);
        EXPECT_EQ(u.type, TYPE_FLOAT);
    }
    std::vector<VertexAttribute> attributes;
    shader->getVertexAttribs(attributes);
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].index, 3);

    // A later binding replaces the index at the next link; dispose and restore keep it.
    shader->bindVertexAttrib(5, "position");
    def.addAttribute(VertexAttribute(5, "unused", 0, TYPE_FLOAT, 1));
    display->disposeResources();
    display->restoreResources();
    EXPECT_EQ(shader->getVertexAttribLocation("position"), 5);
}

TEST_F(DisplayResourcesGL, BuffersDrawRangesAndSurviveVertexArraySwitches)
{
    dir.write("b.vert", kPassVertex);
    dir.write("b.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
    VertexDef def(8);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 2));
    Shader* shader = display->loadShader("b", &def);
    // Left half and right half of the window as two quads of two triangles each.
    VBO* left = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    VBO* right = display->createVBO(4, &def, DisplayGL::RESOURCE_DYNAMIC);
    // A write-only lock of the whole buffer, filled by hand and then unlocked, uploads all four
    // corners.
    auto* l = static_cast<float*>(left->lock(true, false, -1, 0));
    const float leftCorners[8] = {-1, -1, 0, -1, 0, 1, -1, 1};
    std::copy(leftCorners, leftCorners + 8, l);
    left->unlock();
    const float rightCorners[8] = {0, -1, 1, -1, 1, 1, 0, 1};
    right->setData(0, 4, rightCorners);
    IBO* ibo = display->createIBO(6, IBO::FORMAT_USHORT, DisplayGL::RESOURCE_STATIC);
    // Two triangles over the four corners: 0, 1, 2 and 0, 2, 3.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ibo->setData(0, 6, indices);

    GLint arrayAfterFirstBind = -1;
    auto rgb = drawFrame([&] {
        display->setShader(shader);
        display->setVBO(left);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &arrayAfterFirstBind);
        display->setIBO(ibo);
        display->draw(DisplayGL::DRAW_TRIANGLES, 0, 3, 0, 0); // the lower-right triangle of the left half
        display->setVBO(right);                               // another vertex array
        // With the index buffer still set, first -1 draws all 6 indices over the right quad and
        // fills the right half.
        display->draw(DisplayGL::DRAW_TRIANGLES, -1, 0, -1, 0);
    });
    savePng("buffers.png", rgb);
    // pixel() counts rows from the top, so y 44 lies near the bottom of the left half.
    EXPECT_EQ(pixel(rgb, 28, 44), (Rgb{255, 255, 255})); // left half, lower right
    EXPECT_EQ(pixel(rgb, 3, 3), (Rgb{0, 0, 0}));         // left half, upper left: not drawn
    EXPECT_EQ(pixel(rgb, 40, 10), (Rgb{255, 255, 255})); // right half
    EXPECT_EQ(pixel(rgb, 60, 44), (Rgb{255, 255, 255}));
    // The left buffer has its own vertex array, and that array is the one bound right after
    // setVBO.
    EXPECT_NE(static_cast<VBO_GL*>(left)->getVertexArrayGL(), 0u);
    EXPECT_EQ(static_cast<GLuint>(arrayAfterFirstBind), static_cast<VBO_GL*>(left)->getVertexArrayGL());

    // Updating a buffer that is not current writes into that buffer.
    const float moved[2] = {-1, 1};
    rgb = drawFrame([&] {
        display->setVBO(left);
        display->setVBO(nullptr);
        right->setData(1, 1, moved); // the right quad's second corner to the top-left
        display->setShader(shader);
        display->setVBO(right);
        display->setIBO(ibo);
        // Only the first triangle is drawn, which after the move is (0, -1), (-1, 1), (1, 1).
        display->draw(DisplayGL::DRAW_TRIANGLES, 0, 3, 0, 0);
    });
    // Pixel (8, 40) is at about (-0.75, -0.69) in clip space, left of the edge from (0, -1) to
    // (-1, 1); pixel (30, 4) is at about (-0.05, 0.81) and lies inside.
    EXPECT_EQ(pixel(rgb, 8, 40), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(rgb, 30, 4), (Rgb{255, 255, 255}));

    // A buffer given back while current is not unbound after its deletion.
    drawFrame([&] {
        VBO* temporary = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
        display->setVBO(temporary);
        display->releaseResource(temporary);
    });

    // Ranges outside the buffers throw instead of reading past them.
    drawFrame([&] {
        display->setShader(shader);
        display->setVBO(left);
        // Vertices 2 plus 3 pass the 4 in the buffer.
        EXPECT_NE(exceptionMessage([&] { display->draw(DisplayGL::DRAW_TRIANGLES, -1, 0, 2, 3); }), "<no exception>");
        display->setIBO(ibo);
        // Indices 4 plus 3 pass the 6 in the index buffer.
        EXPECT_NE(exceptionMessage([&] { display->draw(DisplayGL::DRAW_TRIANGLES, 4, 3, 0, 0); }), "<no exception>");
    });
}

TEST_F(DisplayResourcesGL, ClientArraysWithoutBufferObjects)
{
    // Without the buffer-object extension both buffers keep their data in client memory, and
    // creating them logs that.
    Hook::removeExtension(*display, "GL_ARB_vertex_buffer_object");
    dir.write("c.vert", kPassVertex);
    dir.write("c.frag", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    VertexDef def(8);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 2));
    Shader* shader = display->loadShader("c", &def);
    test::LogCapture log;
    VBO* vbo = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    IBO* ibo = display->createIBO(6, IBO::FORMAT_USHORT, DisplayGL::RESOURCE_STATIC);
    EXPECT_TRUE(log.contains("GL_ARB_vertex_buffer_object not supported, emulating fool"));
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    vbo->setData(0, 4, corners);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ibo->setData(0, 6, indices);
    // Index 5 of 2-byte indices is 10 bytes into the client copy, and that address is what
    // getPointerGL hands to GL.
    EXPECT_EQ(static_cast<IBO_GL*>(ibo)->getPointerGL(5),
              static_cast<const uint8_t*>(static_cast<IBO_GL*>(ibo)->getClientBuffer().getData()) + 10);
    const auto rgb = drawFrame([&] {
        display->setShader(shader);
        display->setVBO(vbo);
        display->setIBO(ibo);
        display->draw(DisplayGL::DRAW_TRIANGLES, -1, 0, -1, 0);
    });
    // No GL buffer name is made, even after drawing.
    EXPECT_EQ(static_cast<VBO_GL*>(vbo)->getBufferGL(), 0u);
    EXPECT_EQ(pixel(rgb, 32, 24), (Rgb{0, 255, 0}));
}

TEST_F(DisplayResourcesGL, FontPrintsGlyphsAndKeepsTheTextureUnitRecord)
{
    // A 128 x 128 font: 8 x 8 cells, glyph 'X' fully inked in red.
    test::PngSpec png;
    png.width = 128;
    png.height = 128;
    png.samples.assign(128 * 128 * 4, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // 'X' is character 88, so its cell is column 88 % 16 = 8 and row 88 / 16 = 5: pixels
            // 64 to 71 across and 40 to 47 down.
            const size_t px = ('X' % 16) * 8 + x;
            const size_t py = ('X' / 16) * 8 + y;
            png.samples[(py * 128 + px) * 4 + 0] = 255;
            png.samples[(py * 128 + px) * 4 + 3] = 255;
        }
    }
    dir.write("font.png", test::makePng(png));
    Font font(display);
    font.load("font.png", false, 64.0f, 48.0f); // scale 1: window pixels
    Texture* other = display->createTextureFromImage(makeQuadImage(), nearest());
    GLint activeAfter = -1;
    const auto rgb = drawFrame([&] {
        kelmora::Matrix4f ortho;
        // Orthographic units equal window pixels, with y counting up from the bottom.
        ortho.setOrtho(0, 64, 0, 48, -1, 1);
        setProjection(ortho);
        ModelView view;
        kelmora::Matrix4f at;
        at.setTranslation(kelmora::Vector3T<float>(20, 24, 0));
        view.setModel(at);
        // A texture is bound on channel 3 first, so the active unit after printing can be checked
        // against the display's record.
        display->setTexture(other, 3);
        font.print("XX", 2.0f, 2.0f, kelmora::Vector4f(1, 1, 1, 1));
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeAfter);
    });
    savePng("font.png.out.png", rgb);
    EXPECT_EQ(activeAfter - GL_TEXTURE0, display->getActiveChannel());
    // Two 16 x 16 glyphs centred on y 24 from x 20, the second 20 pixels on (advance (7 + 2) x 2).
    EXPECT_EQ(pixel(rgb, 22, 24), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(rgb, 42, 30), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(rgb, 18, 24), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(rgb, 22, 34), (Rgb{0, 0, 0}));
}

TEST_F(DisplayResourcesGL, DrawModesPickTheirPrimitives)
{
    dir.write("m.vert", kPassVertex);
    dir.write("m.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
    VertexDef def(8);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 2));
    Shader* shader = display->loadShader("m", &def);
    // Four corners on pixel centres, (16, 12) (47, 12) (47, 35) (16, 35) counted from the bottom.
    auto x = [](int column) { return (column + 0.5f) / 32.0f - 1.0f; };
    // Each column or row maps to its pixel centre in clip space, (c + 0.5) / 32 - 1 across and (r
    // + 0.5) / 24 - 1 up, so column 16 gives -0.484375.
    auto y = [](int row) { return (row + 0.5f) / 24.0f - 1.0f; };
    const float corners[8] = {x(16), y(12), x(47), y(12), x(47), y(35), x(16), y(35)};
    VBO* square = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    square->setData(0, 4, corners);

    using Spot = std::array<int, 2>; // column, row from the bottom
    const Spot centre{32, 24}, bottomEdge{32, 12}, topEdge{32, 35}, leftEdge{16, 24}, corner{16, 12};
    const Spot lowerRight{40, 16}, upperLeft{20, 30};
    struct Case {
        DisplayGL::DrawMode mode;
        std::vector<Spot> lit;
        std::vector<Spot> dark;
    };
    // With four vertices, triangles draw only 0, 1, 2, the lower right half. Lines draw segments
    // 0-1 and 2-3, the bottom and top edges but not the left one, and points light only the
    // corners.
    const Case cases[] = {
        {DisplayGL::DRAW_QUADS, {centre, lowerRight, upperLeft}, {}},
        {DisplayGL::DRAW_TRIANGLES, {lowerRight}, {upperLeft}},
        {DisplayGL::DRAW_LINES, {bottomEdge, topEdge}, {centre, leftEdge, lowerRight}},
        {DisplayGL::DRAW_POINTS, {corner}, {bottomEdge, centre}},
        {static_cast<DisplayGL::DrawMode>(5), {lowerRight}, {upperLeft}}, // beyond the table: triangles
    };
    for (const Case& c : cases) {
        const auto rgb = drawFrame([&] {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            display->setShader(shader);
            display->setVBO(square);
            display->draw(c.mode, -1, 0, -1, 0);
        });
        savePng("mode" + std::to_string(c.mode) + ".png", rgb);
        for (const Spot& spot : c.lit) {
            // Rows here are counted from the bottom while pixel() counts from the top, hence 47 -
            // row.
            EXPECT_EQ(pixel(rgb, spot[0], 47 - spot[1]), (Rgb{255, 255, 255}))
                << "mode " << c.mode << " at " << spot[0] << ", " << spot[1];
        }
        for (const Spot& spot : c.dark) {
            EXPECT_EQ(pixel(rgb, spot[0], 47 - spot[1]), (Rgb{0, 0, 0}))
                << "mode " << c.mode << " at " << spot[0] << ", " << spot[1];
        }
    }
}

// Caught in GL's feedback mode: six quads, one on each side of the box, covering it whole.
TEST_F(DisplayResourcesGL, BoxHasAllSixFaces)
{
    const kelmora::Vector3T<float> centre(0.1f, 0.2f, 0.3f);
    const kelmora::Vector3T<float> half(0.2f, 0.3f, 0.4f);
    std::vector<GLfloat> feedback(4096);
    GLint values = -1;
    drawFrame([&] {
        // lo and hi below assume these two calls leave the box's coordinates unchanged as clip
        // coordinates.
        resetProjection();
        ModelView().apply();
        // In GL_3D feedback each polygon is a token, its vertex count n, then n vertices of x, y
        // and depth.
        glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
        glRenderMode(GL_FEEDBACK);
        drawBox(centre, half);
        // Going back to render mode returns the number of floats written.
        values = glRenderMode(GL_RENDER);
    });
    ASSERT_GT(values, 0);

    // Window coordinates of the box's sides: 64 x 48 pixels, depth 0 to 1.
    const float lo[3] = {(centre.x - half.x + 1) * 32, (centre.y - half.y + 1) * 24, (centre.z - half.z + 1) / 2};
    // Window x is (c + 1) * 32, y is (c + 1) * 24 and depth is (z + 1) / 2, so the box spans x
    // 28.8 to 41.6, y 21.6 to 36 and depth 0.45 to 0.85.
    const float hi[3] = {(centre.x + half.x + 1) * 32, (centre.y + half.y + 1) * 24, (centre.z + half.z + 1) / 2};
    std::map<std::pair<int, int>, double> areaBySide; // (axis, 0 low or 1 high) -> area
    int polygons = 0;
    // i moves past each polygon, 2 + 3n floats, before the polygon is examined.
    for (GLint i = 0; i < values;) {
        ASSERT_EQ(static_cast<GLint>(feedback[i]), GL_POLYGON_TOKEN) << "at " << i;
        const int n = static_cast<int>(feedback[i + 1]);
        const GLfloat* v = &feedback[i + 2];
        i += 2 + 3 * n;
        ++polygons;
        int side = -1;
        // A side is found on the first axis where every vertex shares one coordinate, and that
        // coordinate must be the box's low or high bound.
        for (int axis = 0; axis < 3 && side < 0; ++axis) {
            bool flat = true;
            for (int k = 1; k < n; ++k) {
                flat = flat && std::fabs(v[3 * k + axis] - v[axis]) < 1e-3f;
            }
            if (flat) {
                const int which = std::fabs(v[axis] - lo[axis]) < 1e-3f   ? 0
                                  : std::fabs(v[axis] - hi[axis]) < 1e-3f ? 1
                                                                          : -1;
                ASSERT_NE(which, -1) << "a polygon inside the box";
                side = axis * 2 + which;
                // The area in the plane of the two other axes.
                const int a = (axis + 1) % 3;
                const int b = (axis + 2) % 3;
                double area = 0;
                for (int k = 0; k < n; ++k) {
                    const int next = (k + 1) % n;
                    // Shoelace sum: half its absolute value is the polygon's area in that plane.
                    area += v[3 * k + a] * v[3 * next + b] - v[3 * next + a] * v[3 * k + b];
                }
                areaBySide[{axis, which}] += std::fabs(area) / 2;
            }
        }
        ASSERT_NE(side, -1) << "a polygon off the box's sides";
    }
    EXPECT_GE(polygons, 6);
    ASSERT_EQ(areaBySide.size(), 6u);
    for (const auto& entry : areaBySide) {
        const int a = (entry.first.first + 1) % 3;
        const int b = (entry.first.first + 2) % 3;
        // Each side must be covered whole; for example, the x sides must each sum to 14.4 x 0.4 =
        // 5.76, the y extent times the depth extent.
        EXPECT_NEAR(entry.second, (hi[a] - lo[a]) * (hi[b] - lo[b]), 1e-3) << "axis " << entry.first.first;
    }
}

TEST_F(DisplayResourcesGL, AfterPrintingTheTextureRecordAgreesWithGL)
{
    test::PngSpec png;
    png.width = 64;
    png.height = 64;
    png.samples.assign(64 * 64 * 4, 255);
    dir.write("font.png", test::makePng(png));
    Font font(display);
    font.load("font.png", false, 64.0f, 48.0f);
    Texture* first = display->createTextureFromImage(makeQuadImage(), nearest());
    // Two separate textures, so binding one on channel 0 changes what GL has bound there.
    Texture* second = display->createTextureFromImage(makeQuadImage(), nearest());

    // What GL has bound on each unit against the display's record, and the active unit.
    auto expectAgreement = [&](const std::string& when) {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active - GL_TEXTURE0, display->getActiveChannel()) << when;
        // Checks units 0 to 7, switching the active unit to read each binding and then putting
        // back the unit GL had active.
        for (int channel = 0; channel < 8; ++channel) {
            glActiveTexture(GL_TEXTURE0 + channel);
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            const auto* recorded = static_cast<const Texture_GL*>(display->getBoundTexture(channel));
            EXPECT_EQ(static_cast<GLuint>(bound), recorded ? recorded->getTextureGL() : 0u)
                << when << ", channel " << channel;
        }
        glActiveTexture(static_cast<GLenum>(active));
    };
    const struct {
        const char* name;
        Texture* onChannel0;
        Texture* onChannel3;
        int activeBefore;
    } cases[] = {
        {"nothing bound", nullptr, nullptr, 0},
        {"a texture on channel 0", first, nullptr, 0},
        {"channel 3 active", first, second, 3},
    };
    for (const auto& c : cases) {
        display->setTexture(c.onChannel0, 0);
        display->setTexture(c.onChannel3, 3);
        // Setting the texture once more on the case's channel makes that channel the display's
        // active one before printing.
        display->setTexture(c.activeBefore == 3 ? c.onChannel3 : c.onChannel0, c.activeBefore);
        font.print("ab", 1.0f, 1.0f, kelmora::Vector4f(1, 1, 1, 1));
        expectAgreement(std::string(c.name) + ", after print");
        // Unbinding now reaches GL: untextured drawing stays untextured.
        display->setTexture(nullptr, 0);
        expectAgreement(std::string(c.name) + ", after unbinding channel 0");
        display->setTexture(first, 0);
        expectAgreement(std::string(c.name) + ", after binding channel 0");
    }
    // Leaves both channels empty afterwards.
    display->setTexture(nullptr, 3);
    display->setTexture(nullptr, 0);
}

TEST_F(DisplayResourcesGL, DrawingHelpers)
{
    const auto rgb = drawFrame([&] {
        kelmora::Matrix4f ortho;
        ortho.setOrtho(0, 64, 48, 0, -1, 1); // y down, as the editor draws
        setProjection(ortho);
        ModelView().apply();
        setColor(1, 0, 0, 1);
        drawRect(2, 2, 10, 10, 0);
        setColorRGB(kelmora::Vector3T<float>(0, 1, 0));
        drawCircle(40, 10, 6, 0);
        setColorRGBA(kelmora::Vector4f(0, 0, 1, 1));
        drawRing(40, 34, 8, 2, 0);
        setColor(1, 1, 1, 1);
        const kelmora::Vector3T<float> z(0, 0, 1);
        drawThickLine(kelmora::Vector3T<float>(4, 30, 0), kelmora::Vector3T<float>(20, 30, 0), z, 4, true, 4);
        // Degenerate lines draw nothing.
        drawThickLine(kelmora::Vector3T<float>(4, 44, 0), kelmora::Vector3T<float>(4, 44, 0), z, 4, true, 4);
        // The second line runs straight along z, the same direction as the axis it is given.
        drawThickLine(kelmora::Vector3T<float>(4, 44, 0), kelmora::Vector3T<float>(4, 44, 5), z, 4, true, 4);
    });
    savePng("helpers.png", rgb);
    // With y down and pixel() counting from the top, drawing coordinates and checked pixels
    // coincide.
    EXPECT_EQ(pixel(rgb, 5, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(rgb, 40, 10), (Rgb{0, 255, 0}));
    // Pixel 48 is 8 from the ring's centre at 40.
    EXPECT_EQ(pixel(rgb, 48, 34), (Rgb{0, 0, 255})); // on the ring
    EXPECT_EQ(pixel(rgb, 40, 34), (Rgb{0, 0, 0}));   // its hole
    EXPECT_EQ(pixel(rgb, 12, 30), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(rgb, 2, 30), (Rgb{255, 255, 255})); // the start cap bulges past the end
    EXPECT_EQ(pixel(rgb, 4, 44), (Rgb{0, 0, 0}));
}

TEST_F(DisplayResourcesGL, FullScreenToggleDisposesAndRestoresEverything)
{
    Texture* texture = display->createTextureFromImage(makeQuadImage(), nearest());
    dir.write("t.vert", kPassVertex);
    dir.write("t.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
    VertexDef def(8);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 2));
    Shader* shader = display->loadShader("t", &def);
    VBO* vbo = display->createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    vbo->setData(0, 4, corners);
    // Everything is restored first, so the count and the restored state can be compared after the
    // toggle.
    display->restoreResources();
    const size_t count = display->getResources().size();

    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_LALT), Hook::PRESS);
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_ENTER), Hook::PRESS); // a press does nothing
    display->runFrame();
    EXPECT_FALSE(display->getWindowMode().fullscreen);
    Hook::key(*display, glfw2KeyToGlfw(GLFW2_KEY_ENTER), Hook::RELEASE);
    EXPECT_FALSE(display->getWindowMode().fullscreen); // pending: the window is not remade inside the callback
    EXPECT_TRUE(display->isOpen());
    {
        test::LogCapture log;
        // The pending toggle runs in this frame: the window is remade, and all resources are
        // disposed and restored around it.
        display->runFrame();
        EXPECT_TRUE(log.contains("DisplayGLFW - ALT+ENTER"));
        EXPECT_TRUE(log.contains("DisplayGLFW::disposeResources"));
        EXPECT_TRUE(log.contains("DisplayGLFW::restoreResources"));
    }
    EXPECT_TRUE(display->getWindowMode().fullscreen);
    EXPECT_TRUE(display->isOpen());
    // The same resources are present after the toggle, none is left disposed, and both the texture
    // and the shader draw again.
    EXPECT_EQ(display->getResources().size(), count);
    for (Resource* r : display->getResources()) {
        EXPECT_FALSE(r->isDisposed());
    }
    expectQuadrants(texture);
    const auto rgb = drawFrame([&] {
        display->setShader(shader);
        display->setVBO(vbo);
        display->draw(DisplayGL::DRAW_QUADS, -1, 0, -1, 0);
    });
    EXPECT_EQ(pixel(rgb, 10, 10), (Rgb{255, 255, 255}));

    // A consumed release does not toggle.
    test::DrawListener consumer(nullptr);
    // A listener that consumes every key release keeps ALT+ENTER from toggling.
    struct Consumer : Listener {
        int onKeyUp(const KeyEvent*) override { return RESULT_CONSUMED; }
    } eater;
    display->addListener(&eater);
    Hook::altEnter(*display);
    display->runFrame();
    EXPECT_TRUE(display->getWindowMode().fullscreen);
    display->removeListener(&eater);

    // Back from full screen the window has the size it had before, not the monitor's; after a
    // resize, the new size.
    const auto toggle = [&] {
        Hook::altEnter(*display);
        display->runFrame();
    };
    toggle();
    EXPECT_FALSE(display->getWindowMode().fullscreen);
    EXPECT_EQ(display->getWindowMode().width, 64);
    EXPECT_EQ(display->getWindowMode().height, 48);
    // The hook reports a resize to 80 x 60 while windowed, and leaving full screen later must
    // return to that size.
    Hook::windowSize(*display, 80, 60);
    toggle();
    EXPECT_TRUE(display->getWindowMode().fullscreen);
    toggle();
    EXPECT_FALSE(display->getWindowMode().fullscreen);
    EXPECT_EQ(display->getWindowMode().width, 80);
    EXPECT_EQ(display->getWindowMode().height, 60);
    EXPECT_EQ(display->getWindowMode().renderWidth, 80);
    EXPECT_EQ(display->getWindowMode().renderHeight, 60);
    expectQuadrants(texture);

    // Opened full screen, the first window is the size that was asked for.
    display->close();
    // Opened straight into full screen at 100 x 70, the first windowed size is the size that was
    // asked for.
    WindowMode fullscreen("full", 100, 70, true);
    fullscreen.loopMode = LOOP_FREE;
    display->open(fullscreen);
    toggle();
    EXPECT_FALSE(display->getWindowMode().fullscreen);
    EXPECT_EQ(display->getWindowMode().width, 100);
    EXPECT_EQ(display->getWindowMode().height, 70);
}
