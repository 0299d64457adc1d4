// Resource model, texture declarations and cache, shader text and buffer client copies,
// through the fake display (no GL).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <functional>

#include "am_archivemanager.h"
#include "dis_buffers.h"
#include "dis_fbo_gl.h"
#include "dis_font.h"
#include "dis_glerror.h"
#include "dis_shader.h"
#include "dis_shader_gl.h"
#include "dis_texture_gl.h"
#include "dis_vboibo_gl.h"
#include "dis_vertexdef.h"
#include "resource_checks.h"
#include "ts_exception.h"
#include "ts_fake_display.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"

using namespace zolvane;
using namespace zolvane::display;
using test::exceptionMessage;

namespace {

// A directory archive with a few small files.
struct Files {
    // Writes three files into the temporary directory, then adds that directory to the archive
    // manager. They are a 2 x 2 PNG whose 16 samples (4 pixels of 4 channels) are all 0xff, a file
    // named .png that holds plain text, and a vertex shader of 15 bytes.
    Files()
    {
        test::PngSpec png;
        png.width = 2;
        png.height = 2;
        png.samples.assign(16, 0xff);
        dir.write("a.png", test::makePng(png));
        dir.write("broken.png", "not a png");
        dir.write("shader.vert", "void main() {}\n");
        archive.addArchive(dir.path());
    }
    // Members are built in declaration order and destroyed in reverse, so the archive manager is
    // destroyed before the directory it reads from.
    test::TempDir dir;
    am::ArchiveManager archive;
};

} // namespace

TEST(DisplayResources, BornDisposedWithOneReferenceAndDeletedAtZero)
{
    test::FakeDisplay display;
    VertexDef def(12);
    // A resource made by the display starts disposed, holds the one reference its creator owns,
    // and is entered once in the display's resource set.
    VBO* vbo = display.createVBO(4, &def, DisplayGL::RESOURCE_STATIC);
    EXPECT_TRUE(vbo->isDisposed());
    EXPECT_EQ(vbo->getReferenceCount(), 1);
    EXPECT_EQ(display.getResources().count(vbo), 1u);
    EXPECT_EQ(vbo->addReference(), 2);
    // With two references, releasing through the display only drops the count to 1, and the
    // resource stays in the set until the last reference goes.
    display.releaseResource(vbo);
    EXPECT_EQ(display.getResources().count(vbo), 1u);
    // The last reference may also be dropped on the resource itself, and the display's set still
    // loses it.
    vbo->release();
    EXPECT_TRUE(display.getResources().empty());
}

TEST(DisplayResources, AttachedTextureLivesUntilTheTargetLetsGo)
{
    test::FakeDisplay display;
    // The steps live in resource_checks.h and run again on the GLFW display in the GL tests, so
    // both displays are held to the same attachment rules.
    test::expectTargetHoldsItsTextures(display);
}

TEST(DisplayResources, DisposeAllAndRestoreAllKeepCounts)
{
    test::FakeDisplay display;
    VertexDef def(12);
    // One resource is restored and given a second reference while the other is never restored, so
    // the pair shows that dispose-all and restore-all treat both alike.
    VBO* restored = display.createVBO(1, &def, DisplayGL::RESOURCE_STATIC);
    VBO* disposed = display.createVBO(1, &def, DisplayGL::RESOURCE_STATIC);
    restored->restoreResource();
    restored->addReference();
    test::LogCapture log;
    display.disposeResources();
    EXPECT_TRUE(log.contains("DisplayGLFW::disposeResources"));
    EXPECT_TRUE(restored->isDisposed());
    EXPECT_TRUE(disposed->isDisposed());
    // Disposing keeps references and membership: the extra reference survives and both resources
    // stay in the set.
    EXPECT_EQ(restored->getReferenceCount(), 2);
    EXPECT_EQ(display.getResources().size(), 2u);
    // restoreResources also restores the resource that had never been restored before.
    display.restoreResources();
    EXPECT_TRUE(log.contains("DisplayGLFW::restoreResources"));
    EXPECT_FALSE(restored->isDisposed());
    EXPECT_FALSE(disposed->isDisposed());
}

TEST(DisplayResources, DisplayDeletesAShaderWithItsSources)
{
    Files files;
    // Made on the heap so that the delete at the end decides when the display, and everything it
    // still holds, is destroyed.
    auto* display = new test::FakeDisplay();
    display->setArchive(&files.archive);
    Shader* shader = display->loadShader("shader", nullptr);
    // loadShader enters three resources: the program and its two stages.
    EXPECT_EQ(display->getResources().size(), 3u);
    // The caller holds the only reference to the program, and deleting the display must still free
    // it and both stages.
    EXPECT_EQ(shader->getReferenceCount(), 1);
    delete display; // the sanitizers report anything left behind
}

TEST(DisplayResources, TextureCacheSharesByFileAndDeclaration)
{
    test::FakeDisplay display;
    // The shared steps leave some cached textures deleted, so the count below covers only those
    // still alive.
    test::expectTextureCacheSharing(display);
    // Entries of deleted textures are gone: a.png twice and b.png are left.
    EXPECT_EQ(display.getTextureCache().size(), 3u);
}

TEST(DisplayResources, ProgramsHoldTheOnlyReferenceToTheirStages)
{
    test::FakeDisplay display;
    // The shared check needs each stage's file name. The fake stage keeps it in a public field and
    // the GL stage returns it from getFilename, so the caller passes in how to read it.
    test::expectShaderHoldsItsStages(display,
                                     [](ShaderSource* s) { return static_cast<test::FakeShaderSource*>(s)->file; });
}

TEST(DisplayResources, FileLoadingMessages)
{
    Files files;
    test::FakeDisplay display;
    VertexDef def(4);
    VBO* resource = display.createVBO(1, &def, DisplayGL::RESOURCE_STATIC);
    // With no archive set, the display can not supply files. Both kinds of load throw with a
    // message that names the file and says whether it was an image.
    EXPECT_FALSE(resource->canLoadFiles());
    EXPECT_EQ(exceptionMessage([&] { resource->loadFile("x.txt"); }),
              "Display::Resource; This resource can not load files (when loading 'x.txt')");
    EXPECT_EQ(exceptionMessage([&] { resource->loadImage("a.png", false); }),
              "Display::Resource; This resource can not load files (when loading image 'a.png')");

    display.setArchive(&files.archive);
    // canLoadFiles follows the display's archive at the time of the call, so the same resource can
    // load once setArchive has run.
    EXPECT_TRUE(resource->canLoadFiles());
    EXPECT_EQ(exceptionMessage([&] { resource->loadFile("missing.txt"); }),
              "Display::Resource; File 'missing.txt' could not be read");
    // Writing a file below folder.frag makes folder.frag a directory, so the read fails with the
    // system's error text instead of the not-found message.
    files.dir.write("folder.frag/inside", "");
    EXPECT_EQ(exceptionMessage([&] { resource->loadFile("folder.frag"); }),
              "readFile; could not read the file (folder.frag): Is a directory");
    // The whole text "void main() {}\n" is 15 bytes.
    EXPECT_EQ(resource->loadFile("shader.vert")->getSize(), 15);
    EXPECT_EQ(resource->loadImage("a.png", false)->getWidth(), 2);
    EXPECT_EQ(exceptionMessage([&] { resource->loadImage("missing.png", false); }),
              "Display::Resource; Could not read (or decode) image 'missing.png' "
              "(am msg was 'loadImage, File not found (missing.png)')");
    // Only the prefix is compared, since the text after "am msg was '" comes from the image
    // decoder.
    const std::string broken = exceptionMessage([&] { resource->loadImage("broken.png", false); });
    EXPECT_EQ(broken.rfind("Display::Resource; Could not read (or decode) image 'broken.png' (am msg was '", 0), 0u)
        << broken;

    const std::string png = files.dir.read("a.png");
    // Decoding from memory takes the same 2 x 2 PNG bytes; the two bytes "xx" are not an image and
    // must throw.
    EXPECT_EQ(resource->loadImageFromMemory("mem.png", png.data(), png.size())->getHeight(), 2);
    EXPECT_NE(exceptionMessage([&] { resource->loadImageFromMemory("mem.png", "xx", 2); }), "<no exception>");
}

TEST(DisplayTextures, DeclarationDefaultsAndFormats)
{
    const Texture::TextureDeclaration decl;
    EXPECT_EQ(decl.width, -1);
    EXPECT_EQ(decl.target, 4);
    EXPECT_EQ(decl.repeat, 7);
    EXPECT_TRUE(decl.useMipmaps);
    EXPECT_EQ(decl.minification, 2);
    EXPECT_EQ(decl.magnification, 1);
    // The raw defaults above are compared as plain numbers; applyTextureDefaults turns the default
    // target, type and format into concrete ones.
    const Texture::TextureDeclaration applied = applyTextureDefaults(decl);
    EXPECT_EQ(applied.target, Texture::TARGET_2D);
    EXPECT_EQ(applied.type, Texture::DATA_UINT8);
    EXPECT_EQ(applied.format, Texture::FORMAT_RGBA);

    // Each row is a format number and a data type number with the GL internal format expected; 0
    // means the pair has no GL format.
    struct Case {
        int format, type;
        unsigned int gl;
    };
    // Worked rows: format 5 with types 2, 3 and 4 picks 16-, 24- and 32-bit depth, types 1, 5 and
    // 9 fall back to the unsized GL_DEPTH_COMPONENT, and formats 1 and 6 give 0.
    const Case cases[] = {
        {2, 1, GL_RGB8},
        {2, 2, GL_RGB16},
        {2, 3, 0},
        {2, 4, 0},
        {2, 5, GL_RGB16F_ARB},
        {2, 6, GL_RGB32F_ARB},
        {2, 7, GL_RGB16},
        {2, 8, 0},
        {3, 1, GL_RGBA8},
        {3, 3, 0},
        {3, 5, GL_RGBA16F_ARB},
        {3, 7, GL_RGBA16},
        {4, 1, GL_LUMINANCE8_ALPHA8},
        {4, 2, GL_LUMINANCE16_ALPHA16},
        {4, 6, GL_LUMINANCE_ALPHA32F_ARB},
        {5, 1, GL_DEPTH_COMPONENT},
        {5, 2, GL_DEPTH_COMPONENT16},
        {5, 3, GL_DEPTH_COMPONENT24},
        {5, 4, GL_DEPTH_COMPONENT32},
        {5, 5, GL_DEPTH_COMPONENT},
        {5, 9, GL_DEPTH_COMPONENT},
        {1, 1, 0},
        {6, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getTextureFormatGL(c.format, c.type), c.gl) << "format " << c.format << " type " << c.type;
    }
    // The default target resolves to the same GL target as a 2D texture.
    EXPECT_EQ(getTextureTargetGL(Texture::TARGET_DEFAULT), static_cast<unsigned int>(GL_TEXTURE_2D));
    EXPECT_EQ(getTextureTargetGL(Texture::TARGET_CUBE), static_cast<unsigned int>(GL_TEXTURE_CUBE_MAP));

    const struct {
        int in, out;
    } powers[] = {{100, 128}, {50, 64}, {3, 4}, {5, 8}, {1, 1}, {128, 128}, {0, 1}};
    for (const auto& p : powers) {
        EXPECT_EQ(nextPowerOfTwo(p.in), p.out) << p.in;
    }
}

TEST(DisplayTextures, DeclarationWithoutGLFormatMakesNothing)
{
    test::FakeDisplay display;
    Texture::TextureDeclaration bad;
    bad.format = 1;
    // Format 1 has no GL internal format in the table above, so the constructor throws instead of
    // making a texture.
    EXPECT_EQ(exceptionMessage([&] { Texture_GL texture(&display, bad); }), "Unknown mFormatGL for texture");
    bad.format = Texture::FORMAT_RGBA;
    bad.type = Texture::DATA_UINT24;
    // The constructor that takes a file name refuses such a declaration the same way, here with
    // RGBA format and 24-bit data.
    EXPECT_EQ(exceptionMessage([&] { Texture_GL texture(&display, "a.png", bad); }), "Unknown mFormatGL for texture");
}

// Arguments a caller gets wrong are refused before any GL call, in every build.
TEST(DisplayResources, BadArgumentsThrowBeforeTouchingGL)
{
    test::FakeDisplay display;
    display.setExtensions({}); // buffers then make no GL call either
    test::LogCapture log;
    Texture::TextureDeclaration decl;
    decl.width = decl.height = 4;
    Texture::TextureDeclaration badTarget = decl;
    badTarget.target = 9;
    Texture::TextureDeclaration cube = decl;
    cube.target = Texture::TARGET_CUBE;
    VertexDef noType(4);
    noType.addAttribute(VertexAttribute(0, "position", 0, TYPE_NONE, 1));
    // Built directly rather than through the display. It is still alive at the end, yet the
    // display's set is empty there, so direct construction enters nothing in the set.
    Texture_GL texture(&display, decl);

    struct Case {
        const char* message;
        std::function<void()> call;
    };
    // Each case must throw exactly its message. In the FBO messages the size reads width x height,
    // so 0x16 means width 0 by height 16.
    const Case cases[] = {
        {"Display::Resource; No display given", [&] { Texture_GL t(nullptr, decl); }},
        {"Texture_GL; Unknown texture target 9", [&] { Texture_GL t(&display, badTarget); }},
        {"Texture_GL::restoreResource; Cube textures can not be restored",
         [&] { Texture_GL(&display, cube).restoreResource(); }},
        {"Texture_GL::updateMipmaps; The texture is not on the GPU", [&] { texture.updateMipmaps(); }},
        {"FBO; Render target of 0x16 pixels", [&] { FBO_GL f(&display, 0, 16); }},
        {"FBO; Render target of 16x-1 pixels", [&] { FBO_GL f(&display, 16, -1); }},
        {"FBO::attach; No texture given", [&] { FBO_GL(&display, 4, 4).attach(FBO::ATTACHMENT_COLOR0, nullptr); }},
        {"FBO::attach; Unknown attachment 99",
         [&] { FBO_GL(&display, 4, 4).attach(static_cast<FBO::Attachment>(99), &texture); }},
        {"VBO_GL; Vertex buffer without a vertex definition",
         [&] { VBO_GL v(&display, 4, nullptr, DisplayGL::RESOURCE_STATIC); }},
        {"VBO_GL; Vertex attribute of type 'none' can not be drawn",
         [&] { VBO_GL(&display, 4, &noType, DisplayGL::RESOURCE_STATIC).bind(); }},
        {"IBO_GL; Unknown index format 0",
         [&] { IBO_GL i(&display, 4, IBO::FORMAT_NONE, DisplayGL::RESOURCE_STATIC); }},
        {"ShaderSource_GL::restoreResource; The shader stage has no file name",
         [&] { VertexShaderSource_GL(&display, "").restoreResource(); }},
        {"ShaderSource_GL::compile; No source text for 'a.frag'",
         [&] { PixelShaderSource_GL(&display, "a.frag").compile(nullptr, 5, "a.frag"); }},
        {"Shader::addSource; No source given", [&] { Shader_GL(&display).addSource(nullptr); }},
        {"Shader::setVertexAttrib; No vertex definition given", [&] { Shader_GL(&display).setVertexAttrib(nullptr); }},
        {"Shader_GL::getVertexAttribLocation; The shader is not linked",
         [&] { Shader_GL(&display).getVertexAttribLocation("position"); }},
        {"Shader_GL::getUniforms; The shader is not linked",
         [&] {
             std::vector<VertexAttribute> out;
             Shader_GL(&display).getUniforms(out);
         }},
        {"Shader_GL::getVertexAttribs; The shader is not linked",
         [&] {
             std::vector<VertexAttribute> out;
             Shader_GL(&display).getVertexAttribs(out);
         }},
        {"Font; No display given", [&] { Font f(nullptr); }},
        {"Font::print; The font is not loaded",
         [&] { Font(&display).print("a", 1, 1, kelmora::Vector4f(1, 1, 1, 1)); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exceptionMessage(c.call), c.message);
    }
    EXPECT_EQ(texture.getReferenceCount(), 1); // the refused attachment took no reference
    EXPECT_TRUE(display.getResources().empty());
}

TEST(DisplayResources, ReleasingWhatTheDisplayDoesNotHoldIsReportedAndIgnored)
{
    // Two fake displays, so one of them can be asked to release a texture the other made.
    test::FakeDisplay owner;
    test::FakeDisplay other;
    Texture::TextureDeclaration decl;
    decl.width = decl.height = 4;
    Texture* texture = owner.createTexture(decl);
    {
        test::LogCapture log;
        other.releaseResource(texture);
        EXPECT_TRUE(log.contains("[warning]"));
        EXPECT_TRUE(log.contains("which this display does not own"));
    }
    // The foreign release only warns: the count stays at 1 and the owner still lists the texture.
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_EQ(owner.getResources().count(texture), 1u);

    texture->removeReference(); // a holder that gave its reference back by hand
    {
        test::LogCapture log;
        // The count is already 0 after the release by hand, so the display's release is one too
        // many and is only logged.
        owner.releaseResource(texture);
        EXPECT_TRUE(log.contains("more often than it was referenced"));
    }
    EXPECT_EQ(owner.getResources().count(texture), 1u); // the display still deletes it at the end
}

TEST(DisplayShaders, DefinesComeFirstInNameOrder)
{
    std::map<std::string, std::string> defines;
    // A std::map orders its keys, so A comes out before B although B was inserted first.
    defines["B"] = "2";
    defines["A"] = "1";
    const char source[] = "void main() {}";
    EXPECT_EQ(buildShaderText(defines, source, sizeof(source) - 1), "#define A 1\n#define B 2\nvoid main() {}");
    // The length argument bounds how much of the source is used, so 4 gives "void".
    EXPECT_EQ(buildShaderText({}, source, 4), "void");

    Files files;
    test::FakeDisplay display;
    display.setArchive(&files.archive);
    ShaderSource* stage = display.loadVertexShaderSource("shader.vert", false);
    // Defines set on a stage go into its text at the next restore, in name order, and a later
    // value for the same name replaces the earlier one.
    stage->setDefine("B", "2");
    stage->setDefine("A", "0");
    stage->setDefine("A", "1"); // replaces
    // The fake stage keeps the text it was given to compile, including the file's trailing
    // newline.
    stage->restoreResource();
    EXPECT_EQ(static_cast<test::FakeShaderSource*>(stage)->compiledText, "#define A 1\n#define B 2\nvoid main() {}\n");
    display.releaseResource(stage);
}

TEST(DisplayShaders, LoadShaderNamesTheTwoFilesAndReadsNothingYet)
{
    test::FakeDisplay display; // no archive: a read would throw
    VertexDef def(24);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 3));
    def.addAttribute(VertexAttribute(1, "normal", 12, TYPE_FLOAT, 3));
    // ".vert" and ".frag" are appended to the name, and stage types 0 and 1 follow that order.
    // Each stage's one reference is held by the program, and the definition's attribute indices
    // become bindings by name, so normal is bound to 1.
    auto* shader = static_cast<test::FakeShader*>(display.loadShader("shaders/glow", &def));
    ASSERT_EQ(shader->getSources().size(), 2u);
    EXPECT_EQ(static_cast<test::FakeShaderSource*>(shader->getSources()[0])->file, "shaders/glow.vert");
    EXPECT_EQ(static_cast<test::FakeShaderSource*>(shader->getSources()[1])->file, "shaders/glow.frag");
    EXPECT_EQ(shader->getSources()[0]->getType(), 0);
    EXPECT_EQ(shader->getSources()[1]->getType(), 1);
    EXPECT_EQ(shader->getSources()[0]->getReferenceCount(), 1);
    EXPECT_EQ(shader->bindings.at("normal"), 1);
}

TEST(DisplayShaders, GLTypeTable)
{
    struct Case {
        unsigned int gl;
        VariableType type;
        int count;
    };
    // Vector types count their components and matrices count every element, so mat3 is 9 floats; a
    // sampler has no variable form and returns false.
    const Case cases[] = {
        {GL_INT, TYPE_INT, 1},          {GL_FLOAT, TYPE_FLOAT, 1},      {GL_FLOAT_VEC3, TYPE_FLOAT, 3},
        {GL_INT_VEC4, TYPE_INT, 4},     {GL_BOOL, TYPE_BOOL, 1},        {GL_BOOL_VEC2, TYPE_BOOL, 2},
        {GL_FLOAT_MAT2, TYPE_FLOAT, 4}, {GL_FLOAT_MAT3, TYPE_FLOAT, 9}, {GL_FLOAT_MAT4, TYPE_FLOAT, 16},
    };
    for (const Case& c : cases) {
        Variable v;
        ASSERT_TRUE(getVariableFromGLType(c.gl, &v)) << c.gl;
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.numElements, c.count);
    }
    Variable v;
    EXPECT_FALSE(getVariableFromGLType(GL_SAMPLER_2D, &v));
}

TEST(DisplayBuffers, VariableTypesAndIndexSizes)
{
    const struct {
        VariableType type;
        const char* name;
        int bytes;
    } types[] = {{TYPE_NONE, "none", 0},   {TYPE_BOOL, "bool", 1},     {TYPE_BYTE, "byte", 1}, {TYPE_UBYTE, "ubyte", 1},
                 {TYPE_SHORT, "short", 2}, {TYPE_USHORT, "ushort", 2}, {TYPE_INT, "int", 4},   {TYPE_UINT, "uint", 4},
                 {TYPE_FLOAT, "float", 4}, {TYPE_DOUBLE, "double", 8}};
    // Sizes are in bytes; bool takes one.
    for (const auto& t : types) {
        EXPECT_STREQ(getVariableTypeName(t.type), t.name);
        EXPECT_EQ(getVariableTypeSize(t.type), t.bytes);
    }
    // Values outside the enum, such as 12 and -1, fall back to the name "none" and size 0; an
    // unknown index format also has size 0.
    EXPECT_STREQ(getVariableTypeName(static_cast<VariableType>(12)), "none");
    EXPECT_EQ(getVariableTypeSize(static_cast<VariableType>(12)), 0);
    EXPECT_EQ(getVariableTypeSize(static_cast<VariableType>(-1)), 0);
    EXPECT_EQ(getIndexSize(IBO::FORMAT_UBYTE), 1);
    EXPECT_EQ(getIndexSize(IBO::FORMAT_USHORT), 2);
    EXPECT_EQ(getIndexSize(IBO::FORMAT_UINT), 4);
    EXPECT_EQ(getIndexSize(IBO::FORMAT_NONE), 0);
    EXPECT_EQ(getIndexSize(7), 0);
}

TEST(DisplayBuffers, ClientCopyLocksAndReportsTheWrittenRange)
{
    // 4 entries of 24 bytes make 96 bytes, all zero at first.
    ClientBuffer buffer("VBO", 4, 24);
    ASSERT_EQ(buffer.getByteSize(), 96u);
    for (size_t i = 0; i < 96; ++i) {
        ASSERT_EQ(buffer.getData()[i], 0);
    }
    size_t offset = 0, bytes = 0;
    bool whole = false;

    // First -1 with count 0 locks the whole buffer, and a write-only lock of the whole buffer
    // reports all 96 bytes as written.
    EXPECT_EQ(buffer.lock(true, false, -1, 0), buffer.getData());
    EXPECT_EQ(buffer.getAccess(), ClientBuffer::ACCESS_WRITE);
    EXPECT_TRUE(buffer.unlock(&offset, &bytes, &whole));
    EXPECT_TRUE(whole);
    EXPECT_EQ(bytes, 96u);

    // The lock covers entry 2, one entry long. The pointer is 2 x 24 = 48 bytes in, and the unlock
    // reports offset 48 and 24 bytes rather than the whole buffer.
    uint8_t* p = buffer.lock(true, true, 2, 1);
    EXPECT_EQ(p, buffer.getData() + 48);
    EXPECT_EQ(buffer.getAccess(), ClientBuffer::ACCESS_READ_WRITE);
    p[0] = 7;
    EXPECT_TRUE(buffer.unlock(&offset, &bytes, &whole));
    EXPECT_FALSE(whole);
    EXPECT_EQ(offset, 48u);
    EXPECT_EQ(bytes, 24u);
    EXPECT_EQ(buffer.getData()[48], 7);

    buffer.lock(false, true, 0, 4);
    EXPECT_FALSE(buffer.unlock(&offset, &bytes, &whole)); // read-only: nothing to upload
    EXPECT_FALSE(buffer.isLocked());

    const uint8_t bytes24[24] = {1, 2, 3};
    // setData copies whole entries: entry 3 starts at byte 72, so the source's third byte lands at
    // byte 74.
    buffer.setData(3, 1, bytes24);
    EXPECT_EQ(buffer.getData()[72 + 2], 3);
}

TEST(DisplayBuffers, RangesOutsideTheBufferThrow)
{
    test::LogCapture log;
    // 4 entries of 2 bytes each.
    ClientBuffer buffer("IBO", 4, 2);
    const uint16_t data[8] = {};
    const struct {
        int first, count;
    } bad[] = {{-2, 1}, {0, -1}, {4, 1}, {3, 2}, {0, 5}, {2147483647, 2}};
    for (const auto& r : bad) {
        EXPECT_NE(exceptionMessage([&] { buffer.setData(r.first, r.count, data); }), "<no exception>")
            << r.first << "+" << r.count;
        EXPECT_NE(exceptionMessage([&] { buffer.lock(true, false, r.first, r.count); }), "<no exception>");
        // A refused lock must leave the buffer unlocked.
        EXPECT_FALSE(buffer.isLocked());
    }
    EXPECT_EQ(exceptionMessage([&] { buffer.setData(3, 2, data); }),
              "IBO::setData; Range 3+2 lies outside the buffer of 4 entries");
    buffer.setData(4, 0, data); // an empty range at the end is fine
    buffer.setData(0, 4, data);

    // 2^30 entries of 24 bytes, and a negative count, are both refused at construction.
    EXPECT_NE(exceptionMessage([] { ClientBuffer huge("VBO", 1 << 30, 24); }), "<no exception>");
    EXPECT_NE(exceptionMessage([] { ClientBuffer negative("VBO", -1, 24); }), "<no exception>");

    test::FakeDisplay display;
    VertexDef def(24);
    // 200000000 entries of 24 bytes, 4.8 billion bytes, are refused, and the failed creation
    // leaves nothing in the display's set.
    EXPECT_NE(exceptionMessage([&] { display.createVBO(200000000, &def, DisplayGL::RESOURCE_STATIC); }),
              "<no exception>");
    EXPECT_TRUE(display.getResources().empty());
}

TEST(DisplayBuffers, LockMisuseThrowsAndKeepsTheLockAsItWas)
{
    ClientBuffer buffer("VBO", 2, 4);
    const uint8_t data[8] = {};
    // Asking for neither read nor write access is an error and leaves the buffer unlocked.
    EXPECT_EQ(exceptionMessage([&] { buffer.lock(false, false, -1, 0); }),
              "VBO::lock; A lock neither writes nor reads");
    EXPECT_FALSE(buffer.isLocked());
    size_t offset = 0, bytes = 0;
    bool whole = false;
    EXPECT_EQ(exceptionMessage([&] { buffer.unlock(&offset, &bytes, &whole); }),
              "VBO::unlock; The buffer is not locked");

    buffer.lock(true, false, 1, 1);
    // A second lock throws and keeps the first one: access stays write-only, and the unlock
    // reports the first lock's entry 1, bytes 4 to 8.
    EXPECT_EQ(exceptionMessage([&] { buffer.lock(true, true, -1, 0); }), "VBO::lock; The buffer is locked already");
    EXPECT_EQ(buffer.getAccess(), ClientBuffer::ACCESS_WRITE);
    EXPECT_TRUE(buffer.unlock(&offset, &bytes, &whole));
    EXPECT_EQ(offset, 4u); // the first lock's range
    EXPECT_EQ(bytes, 4u);

    // A null source is refused only when there are entries to copy.
    EXPECT_EQ(exceptionMessage([&] { buffer.setData(0, 1, nullptr); }), "VBO::setData; No data for 1 entries");
    buffer.setData(0, 0, nullptr); // nothing to copy
    buffer.setData(0, 2, data);
}

TEST(DisplayBuffers, ReplaceConvertsIndexWidths)
{
    test::FakeDisplay display;
    // A 4-entry buffer of one-byte indices.
    auto* bytes = static_cast<test::FakeIBO*>(display.createIBO(4, IBO::FORMAT_UBYTE, DisplayGL::RESOURCE_STATIC));
    const uint16_t source[3] = {0, 1, 2};
    // replace copies count indices from a source of another width and adds the offset to each, so
    // 0, 1 and 2 plus 10 give 10, 11 and 12.
    bytes->replace(0, 3, source, 10, IBO::FORMAT_USHORT);
    EXPECT_EQ(bytes->getIndex(0), 10u);
    EXPECT_EQ(bytes->getIndex(1), 11u);
    EXPECT_EQ(bytes->getIndex(2), 12u);

    const uint32_t wide[2] = {0x1234, 0x10005};
    bytes->replace(2, 2, wide, 0, IBO::FORMAT_UINT); // narrowing keeps the low byte
    EXPECT_EQ(bytes->getIndex(2), 0x34u);
    EXPECT_EQ(bytes->getIndex(3), 0x05u);

    auto* shorts = static_cast<test::FakeIBO*>(display.createIBO(3, IBO::FORMAT_USHORT, DisplayGL::RESOURCE_STATIC));
    {
        test::LogCapture log;
        shorts->replace(0, 3, source, 0, 0); // own format, no offset: straight to setData
        EXPECT_TRUE(log.contains("replace(0, 3, "));
    }
    EXPECT_EQ(shorts->getIndex(2), 2u);
    const uint8_t small[2] = {250, 3};
    // Widening adds the offset too: 250 + 1000 = 1250 and 3 + 1000 = 1003.
    shorts->replace(1, 2, small, 1000, IBO::FORMAT_UBYTE);
    EXPECT_EQ(shorts->getIndex(1), 1250u);
    EXPECT_EQ(shorts->getIndex(2), 1003u);

    // Source format 4 is not a known index format and is refused with the setup message.
    EXPECT_EQ(exceptionMessage([&] { shorts->replace(0, 1, source, 0, 4); }), "IBO::setup; Unknown dataformat");
    // Entries 2 and 3 of a 3-entry buffer pass its end, so the call throws.
    EXPECT_NE(exceptionMessage([&] { shorts->replace(2, 2, source, 1, IBO::FORMAT_USHORT); }), "<no exception>");
}

TEST(DisplayGLError, NamesAndMessage)
{
    // Known codes map to their names; 0 and codes missing from the table give nullptr.
    EXPECT_STREQ(getGLErrorName(0x501), "GL_INVALID_VALUE");
    EXPECT_STREQ(getGLErrorName(0x8031), "GL_TABLE_TOO_LARGE");
    EXPECT_EQ(getGLErrorName(0), nullptr);
    EXPECT_EQ(getGLErrorName(0x506), nullptr);
    // The message puts the line in brackets after "GL-error at", followed by the function, then
    // gives the statement and the quoted error name on lines of their own.
    EXPECT_EQ(formatGLError("f", 12, "s", "GL_INVALID_VALUE"),
              "GL-error at [12] f\nLine: s\nError: 'GL_INVALID_VALUE'\n");
}
