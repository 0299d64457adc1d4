// Render targets.
#pragma once

#include <vector>

#include "dis_resource.h"

namespace zolvane::display {

class Texture;

class FBO : public Resource {
public:
    enum Attachment {
        ATTACHMENT_COLOR0 = 0,
        ATTACHMENT_COLOR1 = 1,
        ATTACHMENT_COLOR2 = 2,
        ATTACHMENT_COLOR3 = 3,
        ATTACHMENT_DEPTH = 4,
        ATTACHMENT_STENCIL = 5
    };

    struct Attached {
        Attachment attachment;
        Texture* texture;
    };

    // Throws for a size that is not positive.
    FBO(DisplayGL* display, int width, int height);

    virtual int getWidth() const { return mWidth; }
    virtual int getHeight() const { return mHeight; }
    // Takes one reference on the texture; takes effect at the next restore.
    virtual void attach(Attachment attachment, Texture* texture);
    // Gives the attached textures back.
    void releaseReferences() override;
    const std::vector<Attached>& getAttachments() const { return mAttachments; }

protected:
    // At restore: every attached texture restored when disposed and of the target's size.
    void restoreAttachments();

private:
    std::vector<Attached> mAttachments;
    int mWidth;
    int mHeight;
};

} // namespace zolvane::display
