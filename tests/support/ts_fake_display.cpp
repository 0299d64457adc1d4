#include "ts_fake_display.h"

#include <algorithm>
#include <cstring>

#include "am_archivemanager.h"
#include "am_image.h"
#include "km_matrix.h"
#include "km_vector2.h"
#include "km_vector4.h"
#include "zlv_system.h"

namespace zolvane::test {

using display::Texture;

// Texture

FakeTexture::FakeTexture(display::DisplayGL* display, const std::string& file, const zolvane::am::Image* image,
                         const TextureDeclaration& declaration)
    : display::Texture(display), decl(display::applyTextureDefaults(declaration)), file(file),
      fromImage(image != nullptr && !image->isNull())
{
}

FakeTexture::~FakeTexture() = default;

void FakeTexture::disposeResource(bool)
{
    mDisposed = true;
}

void FakeTexture::restoreResource()
{
    if (!file.empty()) {
        if (getDisplay()->getArchive() == nullptr) {
            throw Exception("Display::Resource; This resource can not load files (when loading image '%s')",
                            file.c_str());
        }
        const zolvane::am::Image image = getDisplay()->getArchive()->loadImage(file, -1, false);
        decl.width = image->getWidth();
        decl.height = image->getHeight();
    }
    ++restores;
    mDisposed = false;
}

// Shader stages and programs

FakeShaderSource::FakeShaderSource(display::DisplayGL* display, int type, const std::string& file)
    : display::ShaderSource(display), type(type), file(file)
{
}

void FakeShaderSource::disposeResource(bool)
{
    mDisposed = true;
}

void FakeShaderSource::restoreResource()
{
    const zolvane::am::File data = loadFile(file);
    compiledText = display::buildShaderText(defines, reinterpret_cast<const char*>(data->getData()),
                                            static_cast<size_t>(data->getSize()));
    mDisposed = false;
}

FakeShader::~FakeShader()
{
    releaseReferences();
}

void FakeShader::disposeResource(bool)
{
    mDisposed = true;
}

void FakeShader::restoreResource()
{
    link();
}

void FakeShader::link()
{
    for (const display::ShaderSourceList::Entry& e : mSources.entries()) {
        if (e.source->isDisposed()) {
            e.source->restoreResource();
        }
    }
    ++links;
    mDisposed = false;
}

int FakeShader::getUniformLocation(const char* name)
{
    auto it = uniformLocations.find(name);
    if (it != uniformLocations.end()) {
        return it->second;
    }
    const int location = static_cast<int>(uniformLocations.size());
    uniformLocations[name] = location;
    return location;
}

void FakeShader::getUniforms(std::vector<display::VertexAttribute>& out) const
{
    out.clear();
    for (const auto& u : uniformLocations) {
        out.emplace_back(u.second, u.first, -1, display::TYPE_FLOAT, 1);
    }
}

int FakeShader::getVertexAttribLocation(const char* name)
{
    auto it = bindings.find(name);
    return it != bindings.end() ? it->second : -1;
}

void FakeShader::getVertexAttribs(std::vector<display::VertexAttribute>& out) const
{
    out.clear();
    for (const auto& b : bindings) {
        out.emplace_back(b.second, b.first, -1, display::TYPE_FLOAT, 1);
    }
}

namespace {

std::vector<float> toFloats(const float* values, size_t n)
{
    return std::vector<float>(values, values + n);
}

} // namespace

void FakeShader::setUniformInt(int location, const int* values, int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(static_cast<float>(values[i]));
    }
    uniformValues[location] = v;
}

void FakeShader::setUniformFloat(int location, const float* values, int count)
{
    uniformValues[location] = toFloats(values, static_cast<size_t>(count));
}

void FakeShader::setUniformVector2(int location, const kelmora::Vector2f* values, int count)
{
    uniformValues[location] = toFloats(reinterpret_cast<const float*>(values), static_cast<size_t>(count) * 2);
}

void FakeShader::setUniformVector3(int location, const kelmora::Vector3T<float>* values, int count)
{
    uniformValues[location] = toFloats(reinterpret_cast<const float*>(values), static_cast<size_t>(count) * 3);
}

void FakeShader::setUniformVector4(int location, const kelmora::Vector4f* values, int count)
{
    uniformValues[location] = toFloats(reinterpret_cast<const float*>(values), static_cast<size_t>(count) * 4);
}

void FakeShader::setUniformMatrix4(int location, const kelmora::Matrix4f* values, int count)
{
    uniformValues[location] = toFloats(reinterpret_cast<const float*>(values), static_cast<size_t>(count) * 16);
}

std::vector<float> FakeShader::getUniform(const std::string& name) const
{
    auto location = uniformLocations.find(name);
    if (location == uniformLocations.end()) {
        return {};
    }
    auto values = uniformValues.find(location->second);
    return values != uniformValues.end() ? values->second : std::vector<float>();
}

// Render targets

FakeFBO::FakeFBO(display::DisplayGL* display, int width, int height) : display::FBO(display, width, height)
{
}

FakeFBO::~FakeFBO()
{
    releaseReferences();
}

void FakeFBO::disposeResource(bool)
{
    mDisposed = true;
}

void FakeFBO::restoreResource()
{
    restoreAttachments();
    mDisposed = false;
}

// Buffers

FakeVBO::FakeVBO(display::DisplayGL* display, int numVertices, const display::VertexDef* def)
    : display::VBO(display), def(def), buffer("VBO", numVertices, def ? def->getVertexSize() : 0)
{
    if (def == nullptr) {
        throw Exception("VBO_GL; Vertex buffer without a vertex definition");
    }
}

void FakeVBO::bind()
{
    if (mDisposed) {
        restoreResource();
    }
    ++binds;
}

void FakeVBO::unlock()
{
    size_t offset = 0;
    size_t bytes = 0;
    bool whole = false;
    buffer.unlock(&offset, &bytes, &whole);
}

FakeIBO::FakeIBO(display::DisplayGL* display, int numIndices, Format format)
    : display::IBO(display), format(format), buffer("IBO", numIndices, display::getIndexSize(format))
{
    if (display::getIndexSize(format) == 0) {
        throw Exception("IBO_GL; Unknown index format %d", static_cast<int>(format));
    }
}

void FakeIBO::bind()
{
    if (mDisposed) {
        restoreResource();
    }
    ++binds;
}

void FakeIBO::unlock()
{
    size_t offset = 0;
    size_t bytes = 0;
    bool whole = false;
    buffer.unlock(&offset, &bytes, &whole);
}

uint32_t FakeIBO::getIndex(int i) const
{
    const uint8_t* p = buffer.getData() + static_cast<size_t>(i) * static_cast<size_t>(buffer.getEntitySize());
    switch (format) {
    case FORMAT_UBYTE:
        return p[0];
    case FORMAT_USHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Display

FakeDisplay::FakeDisplay()
{
    mExtensions = {"GL_ARB_shader_objects",           "GL_ARB_shading_language_100", "GL_ARB_vertex_shader",
                   "GL_ARB_fragment_shader",          "GL_EXT_framebuffer_object",   "GL_ARB_texture_float",
                   "GL_ARB_texture_non_power_of_two", "GL_ARB_vertex_buffer_object", "GL_ARB_vertex_array_object"};
    mWindowMode.fps = 60.0f;
    mWindowMode.loopMode = display::LOOP_FREE;
}

FakeDisplay::~FakeDisplay()
{
    const std::vector<display::Listener*> listeners = mListeners;
    for (display::Listener* listener : listeners) {
        if (listener->getDisplay() == this) {
            listener->setDisplay(nullptr);
        }
    }
    mListeners.clear();
    mResources.destroyAll();
}

void FakeDisplay::setMouse(float x, float y, float wheel)
{
    mPointerX = x;
    mPointerY = y;
    mWheel = wheel;
}

void FakeDisplay::fillEvent(display::Event& event, int modifiers) const
{
    event.position = kelmora::Vector2f(mPointerX, mPointerY);
    event.relativePosition = kelmora::Vector2f(mWindowMode.width ? mPointerX / mWindowMode.width : 0.0f,
                                               mWindowMode.height ? mPointerY / mWindowMode.height : 0.0f);
    event.wheel = mWheel;
    event.modifiers = modifiers;
}

bool FakeDisplay::dispatch(const std::function<int(display::Listener*)>& call)
{
    for (size_t i = 0; i < mListeners.size(); ++i) {
        const int result = call(mListeners[i]);
        if (result & display::RESULT_REDRAW) {
            mRedraw = true;
        }
        if (result & display::RESULT_CONSUMED) {
            return true;
        }
        if (result & display::RESULT_QUIT) {
            requestClose();
        }
    }
    return false;
}

bool FakeDisplay::sendKey(bool down, int key, int modifiers)
{
    display::KeyEvent event;
    fillEvent(event, modifiers);
    event.key = key;
    return dispatch([&](display::Listener* l) { return down ? l->onKeyDown(&event) : l->onKeyUp(&event); });
}

bool FakeDisplay::sendChar(int character, int modifiers)
{
    display::CharEvent event;
    fillEvent(event, modifiers);
    event.character = character;
    return dispatch([&](display::Listener* l) { return l->onCharDown(&event); });
}

bool FakeDisplay::sendMouseButton(bool down, int button, float x, float y, bool doubleClick, int modifiers)
{
    mPointerX = x;
    mPointerY = y;
    display::MouseButtonEvent event;
    fillEvent(event, modifiers);
    event.button = button;
    event.doubleClick = doubleClick;
    return dispatch([&](display::Listener* l) { return down ? l->onMouseDown(&event) : l->onMouseUp(&event); });
}

bool FakeDisplay::sendMouseMove(float x, float y, int modifiers)
{
    display::MouseMoveEvent event;
    event.movement = kelmora::Vector2f(mPointerX - x, mPointerY - y);
    mPointerX = x;
    mPointerY = y;
    fillEvent(event, modifiers);
    return dispatch([&](display::Listener* l) { return l->onMouseMove(&event); });
}

bool FakeDisplay::sendWheel(float delta, int modifiers)
{
    mWheel += delta;
    display::MouseMoveEvent event;
    fillEvent(event, modifiers);
    event.wheelDelta = delta;
    return dispatch([&](display::Listener* l) { return l->onMouseWheel(&event); });
}

void FakeDisplay::resize(int width, int height)
{
    const int oldWidth = mWindowMode.width;
    const int oldHeight = mWindowMode.height;
    mWindowMode.width = mWindowMode.renderWidth = width;
    mWindowMode.height = mWindowMode.renderHeight = height;
    for (size_t i = 0; i < mListeners.size(); ++i) {
        mListeners[i]->onResize(oldWidth, oldHeight);
    }
    mRedraw = true;
}

bool FakeDisplay::requestClose()
{
    for (size_t i = 0; i < mListeners.size(); ++i) {
        if (mListeners[i]->onClose() & 1) {
            return false;
        }
    }
    mQuitRequested = true;
    return true;
}

void FakeDisplay::drawFrame()
{
    for (size_t i = 0; i < mListeners.size(); ++i) {
        mListeners[i]->onDraw();
    }
    ++mFramesDrawn;
}

void FakeDisplay::getVideoModes(std::vector<display::WindowMode>& modes)
{
    modes.clear();
    display::WindowMode mode;
    mode.title.clear();
    modes.push_back(mode);
}

void FakeDisplay::open(const display::WindowMode& mode)
{
    mWindowMode = mode;
    mOpened = true;
    mQuitRequested = false;
    for (size_t i = 0; i < mListeners.size(); ++i) {
        mListeners[i]->onResize(mWindowMode.width, mWindowMode.height);
    }
}

void FakeDisplay::close()
{
    resetState();
    mResources.disposeResources();
    mOpened = false;
}

bool FakeDisplay::runFrame()
{
    if (mQuitRequested) {
        mQuitRequested = false;
        return false;
    }
    resetState();
    drawFrame();
    resetState();
    mTime += mTimeStep;
    return !mQuitRequested;
}

void FakeDisplay::run()
{
    while (runFrame()) {
    }
}

void FakeDisplay::addListener(display::Listener* listener)
{
    mListeners.push_back(listener);
    if (mOpened) {
        listener->onResize(mWindowMode.width, mWindowMode.height);
    }
}

void FakeDisplay::removeListener(display::Listener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end()) {
        mListeners.erase(it);
    }
}

void FakeDisplay::getScreenShotRGB24(std::vector<uint8_t>& buffer) const
{
    buffer.assign(static_cast<size_t>(mWindowMode.width) * static_cast<size_t>(mWindowMode.height) * 3, 0x80);
}

void FakeDisplay::getScreenShot(zolvane::am::Image& image) const
{
    if (image.isNull() || image->getWidth() != mWindowMode.width || image->getHeight() != mWindowMode.height) {
        throw Exception("DisplayGLFW::getScreenShot; Image does not match the window of %dx%d", mWindowMode.width,
                        mWindowMode.height);
    }
    uint8_t* pixels = static_cast<uint8_t*>(image->getWriteData());
    const size_t bytes = static_cast<size_t>(mWindowMode.width) * static_cast<size_t>(mWindowMode.height) * 4;
    for (size_t i = 0; i < bytes; ++i) {
        pixels[i] = (i % 4 == 3) ? 255 : 0x80;
    }
}

kelmora::Vector3T<float> FakeDisplay::getMouse() const
{
    return kelmora::Vector3T<float>(mPointerX, mPointerY, mWheel);
}

void FakeDisplay::setVBO(display::VBO* vbo)
{
    if (vbo != nullptr && vbo != mVBO) {
        vbo->bind();
    }
    mVBO = vbo;
}

void FakeDisplay::setIBO(display::IBO* ibo)
{
    if (ibo != nullptr && ibo != mIBO) {
        ibo->bind();
    }
    mIBO = ibo;
}

void FakeDisplay::setFBO(display::FBO* fbo)
{
    if (fbo != nullptr && fbo != mFBO && fbo->isDisposed()) {
        fbo->restoreResource();
    }
    mFBO = fbo;
}

void FakeDisplay::setTexture(display::Texture* texture, int channel)
{
    if (channel < 0 || channel >= 8) {
        throw Exception("DisplayGLFW::setTexture; Texture channel %d outside 0 to 7", channel);
    }
    if (texture != nullptr && texture->isDisposed()) {
        texture->restoreResource();
    }
    mTextures[channel] = texture;
}

void FakeDisplay::setShader(display::Shader* shader)
{
    if (shader != nullptr && shader != mShader && shader->isDisposed()) {
        shader->restoreResource();
    }
    mShader = shader;
}

void FakeDisplay::draw(DrawMode mode, int firstIndex, int numIndices, int firstVertex, int numVertices)
{
    if (mode == DRAW_NONE) {
        throw Exception("outerMode!=DisplayGL::DRAW_NONE");
    }
    DrawCall call{mode, firstIndex, numIndices, firstVertex, numVertices, mVBO, mIBO, mShader, mFBO, {}};
    std::copy(std::begin(mTextures), std::end(mTextures), std::begin(call.textures));
    mDrawCalls.push_back(call);
}

void FakeDisplay::resetState()
{
    mVBO = nullptr;
    mIBO = nullptr;
    mFBO = nullptr;
    mShader = nullptr;
    std::fill(std::begin(mTextures), std::end(mTextures), nullptr);
}

void FakeDisplay::setRenderSize(int width, int height)
{
    mWindowMode.renderWidth = width == -1 ? mWindowMode.width : width;
    mWindowMode.renderHeight = height == -1 ? mWindowMode.height : height;
    mRedraw = true;
}

display::VBO* FakeDisplay::createVBO(int numVertices, const display::VertexDef* def, ResourceMode)
{
    return mResources.adopt(new FakeVBO(this, numVertices, def));
}

display::IBO* FakeDisplay::createIBO(int numIndices, display::IBO::Format format, ResourceMode)
{
    return mResources.adopt(new FakeIBO(this, numIndices, format));
}

display::FBO* FakeDisplay::createFBO(int width, int height, bool)
{
    return mResources.adopt(new FakeFBO(this, width, height));
}

display::Texture* FakeDisplay::loadTexture(const std::string& file, bool unique)
{
    return loadTextureDecl(file, Texture::TextureDeclaration(), unique);
}

display::Texture* FakeDisplay::loadTextureDecl(const std::string& file, const Texture::TextureDeclaration& decl,
                                               bool unique)
{
    return mResources.loadTexture(file, decl, unique, [&] { return new FakeTexture(this, file, nullptr, decl); });
}

display::Texture* FakeDisplay::createTextureFromImage(const zolvane::am::Image& image,
                                                      const Texture::TextureDeclaration& decl)
{
    return mResources.adopt(new FakeTexture(this, std::string(), &image, decl));
}

display::Texture* FakeDisplay::createTexture(const Texture::TextureDeclaration& decl)
{
    return mResources.adopt(new FakeTexture(this, std::string(), nullptr, decl));
}

display::Shader* FakeDisplay::createShader(const display::VertexDef* def)
{
    display::Shader* shader = mResources.adopt(new FakeShader(this));
    if (def != nullptr) {
        shader->setVertexAttrib(def);
    }
    return shader;
}

display::Shader* FakeDisplay::loadShaderFiles(const std::string& vertexFile, const std::string& pixelFile,
                                              const display::VertexDef* def)
{
    display::Shader* shader = createShader(def);
    shader->addSourceFiles(vertexFile, pixelFile);
    return shader;
}

display::ShaderSource* FakeDisplay::loadVertexShaderSource(const std::string& file, bool)
{
    return mResources.adopt(new FakeShaderSource(this, display::ShaderSource::TYPE_VERTEX, file));
}

display::ShaderSource* FakeDisplay::loadPixelShaderSource(const std::string& file, bool)
{
    return mResources.adopt(new FakeShaderSource(this, display::ShaderSource::TYPE_PIXEL, file));
}

display::OcclusionQueries* FakeDisplay::createOcclusionQueries()
{
    return mResources.adopt(new FakeOcclusionQueries(this));
}

void FakeDisplay::releaseResource(display::Resource* resource)
{
    if (resource == nullptr) {
        return;
    }
    if (resource->getReferenceCount() == 1) {
        if (resource == mVBO)
            mVBO = nullptr;
        if (resource == mIBO)
            mIBO = nullptr;
        if (resource == mFBO)
            mFBO = nullptr;
        if (resource == mShader)
            mShader = nullptr;
        for (display::Texture*& t : mTextures) {
            if (t == resource)
                t = nullptr;
        }
    }
    mResources.release(resource);
}

} // namespace zolvane::test
