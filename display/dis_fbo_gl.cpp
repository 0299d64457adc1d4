/*
 * OpenGL render target built on the EXT framebuffer object extension. restoreResource creates the
 * framebuffer and binds each attached texture into it; bind restores it on demand, directs drawing
 * into its colour attachments and sets the viewport to its size, and unbind returns to the window
 * framebuffer and a window-sized viewport. disposeResource deletes the GL framebuffer unless the
 * context is lost, and the destructor releases the texture references before disposing.
 */
#include "dis_fbo_gl.h"

#include <GL/glew.h>

#include <cassert>
#include <cstdio>

#include "dis_displaygl.h"
#include "dis_glerror.h"
#include "dis_texture_gl.h"
#include "zlv_system.h"

namespace zolvane::display {

namespace {

GLenum attachmentGL(FBO::Attachment attachment)
{
    switch (attachment) {
    case FBO::ATTACHMENT_COLOR0:
        return GL_COLOR_ATTACHMENT0_EXT;
    case FBO::ATTACHMENT_COLOR1:
        return GL_COLOR_ATTACHMENT1_EXT;
    case FBO::ATTACHMENT_COLOR2:
        return GL_COLOR_ATTACHMENT2_EXT;
    case FBO::ATTACHMENT_COLOR3:
        return GL_COLOR_ATTACHMENT3_EXT;
    case FBO::ATTACHMENT_DEPTH:
        return GL_DEPTH_ATTACHMENT_EXT;
    case FBO::ATTACHMENT_STENCIL:
        return GL_STENCIL_ATTACHMENT_EXT;
    }
    return GL_NONE; // attach refuses other values
}

// Only prints; it never throws, and any status without a case here, the complete status included,
// prints nothing.
void printStatus(GLenum status)
{
    const char* line = nullptr;
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        line = "Framebuffer incomplete, missing attachment";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        line = "Framebuffer incomplete, attached images must have same dimensions";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        line = "Framebuffer incomplete, attached images must have same format";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        line = "Framebuffer incomplete, missing draw buffer";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        line = "Framebuffer incomplete, missing read buffer";
        break;
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        line = "Unsupported framebuffer format";
        break;
    default:
        break;
    }
    if (line != nullptr) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
}

} // namespace

FBO_GL::FBO_GL(DisplayGL* display, int width, int height) : FBO(display, width, height)
{
}

FBO_GL::~FBO_GL()
{
    releaseReferences();
    disposeForDestruction();
}

std::vector<unsigned int> FBO_GL::getDrawBuffers() const
{
    std::vector<unsigned int> buffers;
    // Only colour attachments become draw buffers, in the order they were attached; depth and
    // stencil are skipped.
    for (const Attached& a : getAttachments())
        if (a.attachment <= ATTACHMENT_COLOR3)
            buffers.push_back(attachmentGL(a.attachment));
    return buffers;
}

void FBO_GL::disposeResource(bool contextLost)
{
    assert(!mDisposed && "!mDisposed");
    // After a lost context there is no GL object left to delete, so only the fields are reset.
    if (!contextLost && mFrameBuffer != 0)
        DIS_GL(glDeleteFramebuffersEXT(1, &mFrameBuffer));
    mFrameBuffer = 0;
    mDisposed = true;
}

void FBO_GL::restoreResource()
{
    assert(mDisposed && "mDisposed");
    // This throws before any GL object exists, so the target stays disposed.
    if (!getDisplay()->supportsExtension("GL_EXT_framebuffer_object"))
        throw Exception("Display::FBO_GL; Render Targets not supported [GL_EXT_framebuffer_object]");
    // The textures are checked before the framebuffer is made, so a size mismatch throws with
    // nothing to delete.
    restoreAttachments();
    DIS_GL(glGenFramebuffersEXT(1, &mFrameBuffer));
    try {
        DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer));
        for (const Attached& a : getAttachments()) {
            const Texture_GL* texture = static_cast<const Texture_GL*>(a.texture);
            DIS_GL(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachmentGL(a.attachment), texture->getTargetGL(),
                                             texture->getTextureGL(), 0));
        }
        // An incomplete framebuffer is only reported; the target is still marked restored.
        printStatus(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
        DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0));
    } catch (const Exception&) {
        // Stay disposed, drawing into the window again.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glDeleteFramebuffersEXT(1, &mFrameBuffer);
        mFrameBuffer = 0;
        throw;
    }
    // Cleared only after every step has succeeded.
    mDisposed = false;
}

void FBO_GL::bind()
{
    // The first bind, and the first after a dispose, builds the framebuffer.
    if (mDisposed)
        restoreResource();
    DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer));
    const std::vector<unsigned int> buffers = getDrawBuffers();
    // With no colour attachment the list is empty, and a count of 0 is passed.
    DIS_GL(glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data()));
    DIS_GL(glViewport(0, 0, getWidth(), getHeight()));
}

void FBO_GL::unbind()
{
    DIS_GL(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0));
    // The viewport goes back to the window mode's width and height, not its render size.
    const WindowMode mode = getDisplay()->getWindowMode();
    DIS_GL(glViewport(0, 0, mode.width, mode.height));
}

} // namespace zolvane::display
