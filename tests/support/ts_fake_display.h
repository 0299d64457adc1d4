// A display for headless tests: no window and no GL. Time, window mode and extensions are
// set by the test; resources keep their client data and record how they are used; draw
// calls are recorded with the bindings in force.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dis_buffers.h"
#include "dis_displaygl.h"
#include "dis_fbo.h"
#include "dis_occlusionqueries.h"
#include "dis_resourceset.h"
#include "dis_shader.h"
#include "dis_texture.h"
#include "dis_vertexdef.h"
#include "km_vector3.h"

namespace zolvane::test {

class FakeDisplay;

// A Texture with no GL storage that keeps its declaration and source, and counts the work done on
// it for tests to read.
class FakeTexture : public display::Texture {
public:
    // One constructor serves file, image and empty textures; the display pointer goes to the
    // Texture base.
    FakeTexture(display::DisplayGL* display, const std::string& file, const zolvane::am::Image* image,
                const TextureDeclaration& decl);
    ~FakeTexture() override;

    void disposeResource(bool contextLost) override;
    // File textures load their image through the archive (so a missing file fails as it would).
    void restoreResource() override;
    // Does no GL work and only counts calls, so a test can assert how often mipmaps were
    // regenerated.
    void updateMipmaps() override { ++mipmapUpdates; }
    const TextureDeclaration& getDeclaration() const override { return decl; }

    TextureDeclaration decl; // defaults applied
    std::string file;        // empty for image and empty textures
    // Tells image-made textures apart from empty ones, since both have an empty file.
    bool fromImage = false;
    int restores = 0;
    int mipmapUpdates = 0;
};

// A shader source with no compiler that keeps the defines and the text a compiler would get, for
// tests to inspect.
class FakeShaderSource : public display::ShaderSource {
public:
    FakeShaderSource(display::DisplayGL* display, int type, const std::string& file);

    int getType() const override { return type; }
    // The map keeps one value per name, so a later define of the same name replaces the earlier
    // one.
    void setDefine(const std::string& name, const std::string& value) override { defines[name] = value; }
    void disposeResource(bool contextLost) override;
    // Reads the file through the archive and keeps the text a compiler would get.
    void restoreResource() override;

    int type;
    std::string file;
    std::map<std::string, std::string> defines;
    // Filled by restoreResource.
    std::string compiledText;
};

// A Shader with no GL program; attribute bindings, uniform locations and uniform values are kept
// in maps a test can read.
class FakeShader : public display::Shader {
public:
    explicit FakeShader(display::DisplayGL* display) : display::Shader(display) {}
    ~FakeShader() override;

    void disposeResource(bool contextLost) override;
    void restoreResource() override;
    void link() override;
    // Hands out a location per new name.
    int getUniformLocation(const char* name) override;
    void getUniforms(std::vector<display::VertexAttribute>& out) const override;
    int getVertexAttribLocation(const char* name) override;
    void getVertexAttribs(std::vector<display::VertexAttribute>& out) const override;
    // Binding the same name again overwrites its index.
    void bindVertexAttrib(int index, const std::string& name) override { bindings[name] = index; }
    // uniformValues stores floats per location, which is the form getUniform reports for every
    // setter type.
    void setUniformInt(int location, const int* values, int count) override;
    void setUniformFloat(int location, const float* values, int count) override;
    void setUniformVector2(int location, const kelmora::Vector2f* values, int count) override;
    void setUniformVector3(int location, const kelmora::Vector3T<float>* values, int count) override;
    void setUniformVector4(int location, const kelmora::Vector4f* values, int count) override;
    void setUniformMatrix4(int location, const kelmora::Matrix4f* values, int count) override;
    using display::Shader::setUniformFloat;
    using display::Shader::setUniformInt;
    using display::Shader::setUniformMatrix4;
    using display::Shader::setUniformVector3;

    // The last values set for a uniform name (as floats); empty when never set.
    std::vector<float> getUniform(const std::string& name) const;

    // Maps each attribute name to the index given to bindVertexAttrib.
    std::map<std::string, int> bindings;
    // Names resolve to the locations that uniformValues is keyed by.
    std::map<std::string, int> uniformLocations;
    std::map<int, std::vector<float>> uniformValues;
    int links = 0;
};

// A render target with no framebuffer object, sized by the constructor.
class FakeFBO : public display::FBO {
public:
    FakeFBO(display::DisplayGL* display, int width, int height);
    ~FakeFBO() override;

    void disposeResource(bool contextLost) override;
    // Restores and checks the attached textures as a real target does.
    void restoreResource() override;
};

// Vertex data lives in a ClientBuffer in memory, so lock, unlock and setData act on client memory
// that a test can read back.
class FakeVBO : public display::VBO {
public:
    FakeVBO(display::DisplayGL* display, int numVertices, const display::VertexDef* def);

    const display::VertexDef* getVertexDef() const override { return def; }
    // The count comes from the buffer's entities rather than from a stored number.
    int getNumVertices() const override { return buffer.getEntities(); }
    void bind() override;
    void unbind() override {}
    void* lock(bool write, bool read, int first, int count) override { return buffer.lock(write, read, first, count); }
    void unlock() override;
    void setData(int first, int count, const void* data) override { buffer.setData(first, count, data); }
    // Dispose and restore only flip mDisposed; the client buffer keeps its data, so there is
    // nothing to reload after a context loss.
    void disposeResource(bool) override { mDisposed = true; }
    void restoreResource() override { mDisposed = false; }

    const display::VertexDef* def;
    display::ClientBuffer buffer;
    int binds = 0;
};

// An index buffer held in client memory like FakeVBO; format sets the width that getIndex reads.
class FakeIBO : public display::IBO {
public:
    FakeIBO(display::DisplayGL* display, int numIndices, Format format);

    Format getFormat() const override { return format; }
    int getNumIndices() const override { return buffer.getEntities(); }
    void bind() override;
    void unbind() override {}
    void setData(int first, int count, const void* data) override { buffer.setData(first, count, data); }
    void* lock(bool write, bool read, int first, int count) override { return buffer.lock(write, read, first, count); }
    void unlock() override;
    // As with FakeVBO, the data survives dispose and restore.
    void disposeResource(bool) override { mDisposed = true; }
    void restoreResource() override { mDisposed = false; }

    // Index i as an unsigned value of the buffer's width.
    uint32_t getIndex(int i) const;

    Format format;
    display::ClientBuffer buffer;
    int binds = 0;
};

// Every query lets samples pass: nothing is ever hidden.
class FakeOcclusionQueries : public display::OcclusionQueries {
public:
    explicit FakeOcclusionQueries(display::DisplayGL* display) : display::OcclusionQueries(display) {}

    void disposeResource(bool) override { mDisposed = true; }
    void restoreResource() override { mDisposed = false; }
    // Never shrinks, so reserve(4) followed by reserve(2) leaves the count at 4.
    void reserve(int n) override { count = n > count ? n : count; }
    int getCount() const override { return count; }
    // Counts queries begun and ignores the index.
    void beginQuery(int) override { ++queries; }
    void endQuery() override {}
    // A fixed non-zero count means occlusion never culls anything.
    unsigned int getSamplesPassed(int) override { return 1; }

    int count = 0;
    int queries = 0;
};

// A DisplayGL whose state is plain fields. The set* calls store the bound resources, and each draw
// adds a DrawCall snapshot of the arguments and those bindings. Created resources are held in
// mResources, and events reach listeners through dispatch. Tests steer it through the test
// controls and read it back through the getters.
class FakeDisplay : public display::DisplayGL {
public:
    // Pointers are copied raw, so they are valid only while the resources they name are alive.
    struct DrawCall {
        DrawMode mode;
        int firstIndex;
        int numIndices;
        int firstVertex;
        int numVertices;
        display::VBO* vbo;
        display::IBO* ibo;
        display::Shader* shader;
        display::FBO* fbo;
        // One slot per texture channel, matching mTextures.
        display::Texture* textures[8];
    };

    FakeDisplay();
    ~FakeDisplay() override;

    // Test controls.
    void setTime(float time) { mTime = time; }
    // runFrame adds this to the time each frame; the default of zero keeps the time still.
    void setTimeStep(float step) { mTimeStep = step; }
    // Changes what getWindowMode returns without opening a window.
    void setWindowMode(const display::WindowMode& mode) { mWindowMode = mode; }
    // Replaces the whole set that getExtensions and supportsExtension consult.
    void setExtensions(const std::set<std::string>& extensions) { mExtensions = extensions; }
    void setMouse(float x, float y, float wheel);
    const std::vector<DrawCall>& getDrawCalls() const { return mDrawCalls; }
    // Clearing before a frame lets a test check only the draws of that frame.
    void clearDrawCalls() { mDrawCalls.clear(); }
    const std::vector<display::Listener*>& getListeners() const { return mListeners; }
    bool isOpen() const { return mOpened; }
    bool isQuitRequested() const { return mQuitRequested; }
    void setQuitRequested(bool quit) { mQuitRequested = quit; }
    bool isRedrawRequested() const { return mRedraw; }
    int getFramesDrawn() const { return mFramesDrawn; }
    // channel must be in 0..7, the size of mTextures.
    display::Texture* getBoundTexture(int channel) const { return mTextures[channel]; }
    display::Shader* getShader() const { return mShader; }
    display::VBO* getVBO() const { return mVBO; }
    display::IBO* getIBO() const { return mIBO; }
    // Exposes the resource set's cache of loaded textures, keyed by TextureKey.
    const std::map<display::TextureKey, display::Texture*>& getTextureCache() const
    {
        return mResources.getTextureCache();
    }

    // Deliver one event to the listeners as the real display does (result bits applied,
    // consumed events stop); true when a listener consumed it.
    bool sendKey(bool down, int key, int modifiers = 0);
    // Like sendKey, each of these returns true when a listener consumed the event.
    bool sendChar(int character, int modifiers = 0);
    bool sendMouseButton(bool down, int button, float x, float y, bool doubleClick = false, int modifiers = 0);
    bool sendMouseMove(float x, float y, int modifiers = 0);
    bool sendWheel(float delta, int modifiers = 0);
    // The window-size handler: new size, letterboxing off, listeners get the old size.
    void resize(int width, int height);
    // Asks every listener's onClose; true when none vetoed (the quit request is then set).
    bool requestClose();
    // Calls every listener's onDraw once.
    void drawFrame();

    // DisplayGL
    void getVideoModes(std::vector<display::WindowMode>& modes) override;
    const std::set<std::string>& getExtensions() const override { return mExtensions; }
    // Matches names exactly.
    bool supportsExtension(const std::string& name) const override { return mExtensions.count(name) != 0; }
    void open(const display::WindowMode& mode) override;
    void close() override;
    // Draws one frame, advances the time by the time step; false once quit is requested.
    bool runFrame() override;
    void run() override;
    void addListener(display::Listener* listener) override;
    void removeListener(display::Listener* listener) override;
    display::WindowMode getWindowMode() const override { return mWindowMode; }
    // A grey picture (every byte 0x80, alpha 255).
    void getScreenShotRGB24(std::vector<uint8_t>& buffer) const override;
    void getScreenShot(zolvane::am::Image& image) const override;
    void setArchive(zolvane::am::ArchiveManager* archive) override { mArchive = archive; }
    zolvane::am::ArchiveManager* getArchive() const override { return mArchive; }
    float getFPS() const override { return mFps; }
    float getTime() const override { return mTime; }
    kelmora::Vector3T<float> getMouse() const override;
    void setVBO(display::VBO* vbo) override;
    void setIBO(display::IBO* ibo) override;
    void setFBO(display::FBO* fbo) override;
    void setTexture(display::Texture* texture, int channel) override;
    void setShader(display::Shader* shader) override;
    void draw(DrawMode mode, int firstIndex, int numIndices, int firstVertex, int numVertices) override;
    void resetState() override;
    void setRedraw(bool redraw) override { mRedraw = redraw; }
    void setRenderSize(int width, int height) override;
    // Fixed capabilities: shaders and render targets are always supported, with 16 vertex
    // attributes.
    bool supportsShaders() const override { return true; }
    bool supportsRenderTargets() const override { return true; }
    int getMaxVertexAttribs() const override { return 16; }
    display::VBO* createVBO(int numVertices, const display::VertexDef* def, ResourceMode mode) override;
    display::IBO* createIBO(int numIndices, display::IBO::Format format, ResourceMode mode) override;
    // The bool is not named, in keeping with the unused flags on the shader-source loaders.
    display::FBO* createFBO(int width, int height, bool unused) override;
    display::FBO* getFBO() const override { return mFBO; }
    display::Texture* loadTexture(const std::string& file, bool unique) override;
    display::Texture* loadTextureDecl(const std::string& file, const display::Texture::TextureDeclaration& decl,
                                      bool unique) override;
    display::Texture* createTextureFromImage(const zolvane::am::Image& image,
                                             const display::Texture::TextureDeclaration& decl) override;
    display::Texture* createTexture(const display::Texture::TextureDeclaration& decl) override;
    display::Shader* createShader(const display::VertexDef* def) override;
    display::Shader* loadShaderFiles(const std::string& vertexFile, const std::string& pixelFile,
                                     const display::VertexDef* def) override;
    display::ShaderSource* loadVertexShaderSource(const std::string& file, bool unused) override;
    display::ShaderSource* loadPixelShaderSource(const std::string& file, bool unused) override;
    display::OcclusionQueries* createOcclusionQueries() override;
    void releaseResource(display::Resource* resource) override;
    const std::set<display::Resource*>& getResources() const override { return mResources.getResources(); }

    // Together these simulate a context loss and its recovery for every resource in the set.
    void disposeResources() { mResources.disposeResources(); }
    void restoreResources() { mResources.restoreResources(); }

private:
    // Fills the fields shared by every event, including the modifiers.
    void fillEvent(display::Event& event, int modifiers) const;
    // call returns a listener's result bits; dispatch applies them and stops once one consumes the
    // event.
    bool dispatch(const std::function<int(display::Listener*)>& call);

    // Holds the resources the display created, and is what getResources and getTextureCache
    // report.
    display::ResourceSet mResources;
    std::vector<display::Listener*> mListeners;
    std::vector<DrawCall> mDrawCalls;
    std::set<std::string> mExtensions;
    display::WindowMode mWindowMode;
    zolvane::am::ArchiveManager* mArchive = nullptr;
    // Current bindings, each written by its set* call and read by its getter.
    display::VBO* mVBO = nullptr;
    display::IBO* mIBO = nullptr;
    display::FBO* mFBO = nullptr;
    display::Shader* mShader = nullptr;
    // Zero-initialised, so an unbound channel reads as null.
    display::Texture* mTextures[8] = {};
    float mTime = 0.0f;
    float mTimeStep = 0.0f;
    // Returned by getFPS; no setter changes it.
    float mFps = 60.0f;
    // Pointer and wheel state written by setMouse.
    float mPointerX = 0.0f;
    float mPointerY = 0.0f;
    float mWheel = 0.0f;
    bool mOpened = false;
    bool mQuitRequested = false;
    bool mRedraw = false;
    // Read through getFramesDrawn.
    int mFramesDrawn = 0;
};

} // namespace zolvane::test
