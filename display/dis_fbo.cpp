/*
 * The part of a render target that does not depend on GL: it checks its size, keeps the textures
 * attached to it with a reference held on each, and releases or restores them for a subclass.
 * attach adds one reference per call, releaseReferences hands each back through the display, and
 * restoreAttachments restores disposed textures and requires each one to match the target's size.
 */
#include "dis_fbo.h"

#include "dis_displaygl.h"
#include "dis_texture.h"
#include "zlv_system.h"

namespace zolvane::display {

FBO::FBO(DisplayGL* display, int width, int height) : Resource(display), mWidth(width), mHeight(height)
{
    // A zero or negative width or height throws.
    if (width <= 0 || height <= 0)
        throw Exception("FBO; Render target of %dx%d pixels", width, height);
}

void FBO::attach(Attachment attachment, Texture* texture)
{
    if (attachment < ATTACHMENT_COLOR0 || attachment > ATTACHMENT_STENCIL)
        throw Exception("FBO::attach; Unknown attachment %d", static_cast<int>(attachment));
    if (texture == nullptr)
        throw Exception("FBO::attach; No texture given");
    texture->addReference();
    // Attaching to the same point twice keeps both entries, each holding its own reference.
    mAttachments.push_back(Attached{attachment, texture});
}

void FBO::releaseReferences()
{
    // Releasing may delete a texture: the list is empty by then.
    std::vector<Attached> attachments;
    attachments.swap(mAttachments);
    for (const Attached& a : attachments)
        getDisplay()->releaseResource(a.texture);
}

void FBO::restoreAttachments()
{
    for (const Attached& a : mAttachments) {
        if (a.texture->isDisposed())
            a.texture->restoreResource();
        const Texture::TextureDeclaration& decl = a.texture->getDeclaration();
        if (decl.width != mWidth || decl.height != mHeight)
            throw Exception("FBO_GL::restoreResource; Texture dimension doesn't match FBO dimensions!");
    }
}

} // namespace zolvane::display
