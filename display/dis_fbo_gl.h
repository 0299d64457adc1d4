// OpenGL render targets.
#pragma once

#include <vector>

#include "dis_fbo.h"

namespace zolvane::display {

class FBO_GL : public FBO {
public:
    FBO_GL(DisplayGL* display, int width, int height);
    ~FBO_GL() override;

    void disposeResource(bool contextLost) override;
    void restoreResource() override;

    // Restores first when disposed; draws into the attachments at the target's size.
    void bind();
    // Back to the window, with the whole window as viewport.
    void unbind();

    unsigned int getFrameBufferGL() const { return mFrameBuffer; }
    // The GL colour attachments that bind selects as draw buffers.
    std::vector<unsigned int> getDrawBuffers() const;

private:
    unsigned int mFrameBuffer = 0;
};

} // namespace zolvane::display
