// Render targets.
#pragma once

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

    using Resource::Resource;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // Takes one reference on the texture; takes effect at the next restore.
    virtual void attach(Attachment attachment, Texture* texture) = 0;
};

} // namespace zolvane::display
