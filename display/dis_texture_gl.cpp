/*
 * Maps texture declarations to GL targets and internal formats, and builds GL texture objects from
 * a file, a kept image or nothing. Construction only resolves the declaration; the GL object is
 * made in restoreResource, which loads the image and calls init. init saves the four texture
 * bindings, generates the texture, has uploadImage send the pixels, sets filters and wrapping, and
 * then puts the bindings back. disposeResource and restoreResource flip mDisposed, and bind
 * restores on demand.
 */
#include "dis_texture_gl.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "am_archivemanager.h"
#include "am_image.h"
#include "dis_displaygl.h"
#include "dis_glerror.h"
#include "zlv_system.h"

namespace zolvane::display {

// Each of target, type and format that is still DEFAULT becomes 2-D, UINT8 and RGBA; all other
// fields are copied unchanged.
Texture::TextureDeclaration applyTextureDefaults(const Texture::TextureDeclaration& decl)
{
    Texture::TextureDeclaration out = decl;
    if (out.target == Texture::TARGET_DEFAULT)
        out.target = Texture::TARGET_2D;
    if (out.type == Texture::DATA_DEFAULT)
        out.type = Texture::DATA_UINT8;
    if (out.format == Texture::FORMAT_DEFAULT)
        out.format = Texture::FORMAT_RGBA;
    return out;
}

// Doubles from 1 until it reaches value, capped at 1 << 30; for example 300 gives 512, and any
// value of 1 or less gives 1.
int nextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

namespace {

bool isPowerOfTwo(int value)
{
    // Subtracting one clears the lowest set bit, so the AND is zero only for a single bit: 64 & 63
    // is 0, but 48 & 47 is 32.
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

// Unknown targets give 0, which initDecl turns into an exception.
unsigned int getTextureTargetGL(int target)
{
    switch (target) {
    case Texture::TARGET_1D:
        return GL_TEXTURE_1D;
    case Texture::TARGET_2D:
    case Texture::TARGET_DEFAULT:
        return GL_TEXTURE_2D;
    case Texture::TARGET_3D:
        return GL_TEXTURE_3D;
    case Texture::TARGET_CUBE:
        return GL_TEXTURE_CUBE_MAP;
    default:
        break;
    }
    return 0;
}

unsigned int getTextureFormatGL(int format, int type)
{
    // Columns: types 1 to 7 (7 behaves as 16 bits per channel for colours).
    static const GLenum kRGB[] = {GL_RGB8, GL_RGB16, 0, 0, GL_RGB16F_ARB, GL_RGB32F_ARB, GL_RGB16};
    static const GLenum kRGBA[] = {GL_RGBA8, GL_RGBA16, 0, 0, GL_RGBA16F_ARB, GL_RGBA32F_ARB, GL_RGBA16};
    static const GLenum kLA[] = {GL_LUMINANCE8_ALPHA8,      GL_LUMINANCE16_ALPHA16, 0, 0, GL_LUMINANCE_ALPHA16F_ARB,
                                 GL_LUMINANCE_ALPHA32F_ARB, GL_LUMINANCE16_ALPHA16};
    if (format == Texture::FORMAT_DEPTH) {
        switch (type) {
        case Texture::DATA_UINT16:
            return GL_DEPTH_COMPONENT16;
        case Texture::DATA_UINT24:
            return GL_DEPTH_COMPONENT24;
        case Texture::DATA_UINT32:
            return GL_DEPTH_COMPONENT32;
        default:
            // Any other type, the default among them, gives the unsized depth format.
            return GL_DEPTH_COMPONENT;
        }
    }
    // This keeps the index inside the seven-entry tables; zero entries in a column still give 0,
    // and initDecl throws on that.
    if (type < 1 || type > 7)
        return 0;
    switch (format) {
    case Texture::FORMAT_RGB:
        return kRGB[type - 1];
    case Texture::FORMAT_RGBA:
        return kRGBA[type - 1];
    case Texture::FORMAT_LUMINANCE_ALPHA:
        return kLA[type - 1];
    default:
        return 0;
    }
}

Texture_GL::Texture_GL(DisplayGL* display, const TextureDeclaration& decl) : Texture(display)
{
    // initDecl throws on an unknown target or format, so a constructed texture always has both GL
    // enums nonzero.
    initDecl(decl);
}

Texture_GL::Texture_GL(DisplayGL* display, const std::string& file, const TextureDeclaration& decl)
    : Texture(display), mFileName(file)
{
    initDecl(decl);
}

Texture_GL::Texture_GL(DisplayGL* display, const am::Image& image, const TextureDeclaration& decl)
    : Texture(display), mImage(image)
{
    initDecl(decl);
}

Texture_GL::~Texture_GL()
{
    disposeForDestruction();
}

void Texture_GL::initDecl(const TextureDeclaration& decl)
{
    mDecl = applyTextureDefaults(decl);
    mTargetGL = getTextureTargetGL(mDecl.target);
    if (mTargetGL == 0)
        throw Exception("Texture_GL; Unknown texture target %d", mDecl.target);
    mFormatGL = getTextureFormatGL(mDecl.format, mDecl.type);
    if (mFormatGL == 0)
        throw Exception("Unknown mFormatGL for texture");
}

void Texture_GL::disposeResource(bool contextLost)
{
    assert(!mDisposed && "!mDisposed");
    // With contextLost no GL call is made, and the name is simply forgotten.
    if (!contextLost && mTexture != 0)
        DIS_GL(glDeleteTextures(1, &mTexture));
    mTexture = 0;
    mDisposed = true;
}

void Texture_GL::restoreResource()
{
    assert(mDisposed && "mDisposed");
    am::Image loaded;
    // A file name wins over a kept image, and with neither an empty texture is made.
    const am::Image* image = mImage.isNull() ? nullptr : &mImage;
    if (!mFileName.empty()) {
        am::ArchiveManager* archive = getDisplay()->getArchive();
        if (archive == nullptr) {
            throw Exception("Display::Resource; This resource can not load files (when loading image '%s')",
                            mFileName.c_str());
        }
        loaded = archive->loadImage(mFileName, -1, false);
        image = &loaded;
    }
    // A cube target is refused, and mDisposed stays true.
    if (mDecl.target == Texture::TARGET_CUBE)
        throw Exception("Texture_GL::restoreResource; Cube textures can not be restored");
    init(image);
    // Cleared only after init succeeds, so a throw leaves the texture disposed.
    mDisposed = false;
}

void Texture_GL::init(const am::Image* image)
{
    DIS_GL_STATUS();
    if ((mDecl.type == DATA_FLOAT16 || mDecl.type == DATA_FLOAT32) &&
        !getDisplay()->supportsExtension("GL_ARB_texture_float"))
        throw Exception("OpenGL does not support float-textures on this computer!");
    // A size of -1 in the declaration means that side comes from the image; a -1 x 64 declaration
    // with a 100x50 image gives 100x64.
    int width = mDecl.width;
    int height = mDecl.height;
    int imageWidth = 0;
    int imageHeight = 0;
    if (image == nullptr || image->isNull()) {
        image = nullptr;
    } else {
        imageWidth = (*image)->getWidth();
        imageHeight = (*image)->getHeight();
        if (width == -1)
            width = imageWidth;
        if (height == -1)
            height = imageHeight;
        if (mDecl.target == TARGET_1D) {
            if (imageWidth > 1 && imageHeight > 1)
                throw Exception("Loaded 1d-texture but both dimensions are non-1!");
            // A one-pixel-wide column image becomes a row; with a -1 x -1 declaration, a 1x16
            // image gives width 16 and height 1.
            if (imageWidth == 1 && imageHeight > 1)
                std::swap(width, height);
        }
        // Only without mipmaps and without non-power-of-two support are the sizes grown; 300x200
        // becomes 512x256, and uploadImage then rescales because the sizes differ.
        if (!mDecl.useMipmaps && !(isPowerOfTwo(width) && isPowerOfTwo(height)) &&
            !getDisplay()->supportsExtension("GL_ARB_texture_non_power_of_two")) {
            width = nextPowerOfTwo(width);
            height = nextPowerOfTwo(height);
        }
    }
    // Without an image, the declaration's sizes must already be positive, so a -1 left there
    // throws here.
    if (width <= 0 || height <= 0) {
        throw Exception("Could not construct gl-image for '%s' of size %dx%d.",
                        mFileName.empty() ? "unknown" : mFileName.c_str(), width, height);
    }
    // A 1-D texture is uploaded as a single row, so it needs a height of 1.
    if (mDecl.target == TARGET_1D && height != 1)
        throw Exception("Texture_GL; A 1d-texture of %dx%d pixels is not one row high", width, height);

    static const GLenum kTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
    static const GLenum kBindings[] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                                       GL_TEXTURE_BINDING_CUBE_MAP};
    // Binding mTargetGL changes one of these bindings, so all four are saved and put back, and the
    // caller's bindings stay as they were.
    GLint previous[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        DIS_GL(glGetIntegerv(kBindings[i], &previous[i]));
    DIS_GL(glGenTextures(1, &mTexture));
    try {
        DIS_GL(glBindTexture(mTargetGL, mTexture));
        uploadImage(image, width, height);
        const GLint mode = mDecl.repeat;
        DIS_GL(glTexParameteri(mTargetGL, GL_TEXTURE_MAG_FILTER,
                               mDecl.magnification == MAG_NEAREST ? GL_NEAREST : GL_LINEAR));
        switch (mDecl.minification) {
        case MIN_NEAREST:
            DIS_GL(glTexParameteri(mTargetGL, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
            break;
        case MIN_LINEAR:
            DIS_GL(glTexParameteri(mTargetGL, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
            break;
        // Without mipmaps, MIN_MIPMAP falls back to linear, because a mipmap filter on a texture
        // with a single level would leave it incomplete.
        case MIN_MIPMAP:
            DIS_GL(glTexParameteri(mTargetGL, GL_TEXTURE_MIN_FILTER,
                                   mDecl.useMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
            break;
        // Other minification values keep GL's default filter.
        default:
            break;
        }
        DIS_GL(
            glTexParameteri(mTargetGL, GL_TEXTURE_WRAP_S, (mode & Texture::REPEAT_X) ? GL_REPEAT : GL_CLAMP_TO_EDGE));
        DIS_GL(
            glTexParameteri(mTargetGL, GL_TEXTURE_WRAP_T, (mode & Texture::REPEAT_Y) ? GL_REPEAT : GL_CLAMP_TO_EDGE));
        // The R wrap is set for every target, though only 3-D and cube textures use it.
        DIS_GL(
            glTexParameteri(mTargetGL, GL_TEXTURE_WRAP_R, (mode & Texture::REPEAT_Z) ? GL_REPEAT : GL_CLAMP_TO_EDGE));
    } catch (const Exception&) {
        // A failed restore leaves the texture disposed and the bindings as they were.
        glDeleteTextures(1, &mTexture);
        mTexture = 0;
        for (int i = 0; i < 4; ++i)
            glBindTexture(kTargets[i], static_cast<GLuint>(previous[i]));
        // The cleanup calls are not wrapped in DIS_GL, so they cannot throw during the rethrow,
        // and glGetError drops any error they set.
        glGetError();
        throw;
    }
    for (int i = 0; i < 4; ++i)
        DIS_GL(glBindTexture(kTargets[i], static_cast<GLuint>(previous[i])));
    // Only file textures write the loaded image's own size into the declaration, before any
    // power-of-two growth, and getDeclaration then reports that size.
    if (!mFileName.empty() && image != nullptr) {
        mDecl.width = imageWidth;
        mDecl.height = imageHeight;
    }
}

void Texture_GL::uploadImage(const am::Image* image, int width, int height)
{
    const char* name = mFileName.empty() ? "unknown" : mFileName.c_str();
    // Four bytes per pixel, matching the BGRA unsigned-byte upload; a 256x128 texture takes 131072
    // bytes.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> buffer;
    const void* data = nullptr;
    if (image == nullptr) {
        // Without an image, the texture starts out all zero bytes.
        buffer.assign(bytes, 0);
        data = buffer.data();
    } else if ((*image)->getWidth() == width && (*image)->getHeight() == height) {
        // When the sizes match, the image's own bytes are uploaded without a copy.
        data = (*image)->getData();
    } else {
        logMessage("warning", "display", __FILE__, __LINE__, "loadImage", "Warning: Manually rescaling picture '%s'!",
                   mFileName.c_str());
        buffer.assign(bytes, 0);
        // The image is scaled into the buffer at the target width and height.
        const GLint error = gluScaleImage(GL_RGBA, (*image)->getWidth(), (*image)->getHeight(), GL_UNSIGNED_BYTE,
                                          (*image)->getData(), width, height, GL_UNSIGNED_BYTE, buffer.data());
        if (error != 0) {
            throw Exception("Error %s when scaling image",
                            reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(error))));
        }
        data = buffer.data();
    }
    try {
        // Depth textures get storage only, with no pixel data and the unsized depth format instead
        // of mFormatGL.
        if (mDecl.format == FORMAT_DEPTH) {
            DIS_GL(glTexImage2D(mTargetGL, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT,
                                GL_UNSIGNED_BYTE, nullptr));
        } else if (mDecl.useMipmaps) {
            const GLint error = gluBuild2DMipmaps(mTargetGL, static_cast<GLint>(mFormatGL), width, height, GL_BGRA,
                                                  GL_UNSIGNED_BYTE, data);
            DIS_GL_STATUS();
            if (error != 0) {
                throw Exception("gluBuild2DMipmaps; %s",
                                reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(error))));
            }
        } else {
            DIS_GL(glTexImage2D(mTargetGL, 0, static_cast<GLint>(mFormatGL), width, height, 0, GL_BGRA,
                                GL_UNSIGNED_BYTE, data));
        }
    } catch (const Exception&) {
        // Any upload failure is replaced by one message that gives the file name and size.
        throw Exception("Could not construct gl-image for '%s' of size %dx%d.", name, width, height);
    }
}

void Texture_GL::updateMipmaps()
{
    if (mDisposed)
        throw Exception("Texture_GL::updateMipmaps; The texture is not on the GPU");
    if (!mDecl.useMipmaps)
        throw Exception("Texture_GL::updateMipmaps; The texture has no mipmaps");
    // This works on whatever texture is bound to the target, so the texture has to be bound before
    // the call.
    DIS_GL(glGenerateMipmapEXT(mTargetGL));
}

void Texture_GL::bind()
{
    // A disposed texture is rebuilt here, so bind works after a lost context.
    if (mDisposed)
        restoreResource();
    DIS_GL(glBindTexture(mTargetGL, mTexture));
}

void Texture_GL::unbind()
{
    // Binds 0 to the target, whichever texture was bound before.
    DIS_GL(glBindTexture(mTargetGL, 0));
}

} // namespace zolvane::display
