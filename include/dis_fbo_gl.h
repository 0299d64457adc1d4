// OpenGL render targets.
#pragma once

#include <vector>

#include "dis_fbo.h"

namespace zolvane::display {

class Texture_GL;

class FBO_GL : public FBO {
public:
    FBO_GL(DisplayGL* display, int width, int height);
    ~FBO_GL() override;

    int getWidth() const override { return mWidth; }
    int getHeight() const override { return mHeight; }
    void attach(Attachment attachment, Texture* texture) override;
    void disposeResource(bool contextLost) override;
    void restoreResource() override;
    void releaseReferences() override;

    // Restores first when disposed; draws into the attachments at the target's size.
    void bind();
    // Back to the window, with the whole window as viewport.
    void unbind();

    unsigned int getFrameBufferGL() const { return mFrameBuffer; }
    // The GL colour attachments that bind selects as draw buffers.
    std::vector<unsigned int> getDrawBuffers() const;

private:
    struct Entry {
        Attachment attachment;
        unsigned int attachmentGL;
        Texture_GL* texture;
    };

    std::vector<Entry> mAttachments;
    int mWidth;
    int mHeight;
    unsigned int mFrameBuffer = 0;
};

} // namespace zolvane::display
