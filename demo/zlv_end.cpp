#include "zlv_end.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dis_displaygl.h"
#include "dis_shader.h"
#include "dis_texture.h"
#include "dis_vertexbatch.h"

End::End() : mShader(nullptr), mTexture(nullptr), mStrips(display::VertexBatch::COLOR | display::VertexBatch::TEXCOORD)
{
    addPlugin("color", &mColor);
}

End::~End()
{
    display::releaseHeld(mShader);
    display::releaseHeld(mTexture);
}

void End::setup()
{
    mShader = mDisplay->loadShader("cubes/shader", nullptr);
    display::Texture::TextureDeclaration declaration;
    declaration.useMipmaps = false;
    mTexture = mDisplay->loadTextureDecl("end/end.png", declaration, false);
    // Binding makes the texture, which gives its declaration the picture's size.
    mDisplay->setTexture(mTexture, 0);
    const display::Texture::TextureDeclaration& loaded = mTexture->getDeclaration();
    std::printf("w:%d, h:%d\n", loaded.width, loaded.height);
    mDisplay->setTexture(nullptr, 0);
}

End::Strip End::strip(int index, float fraction)
{
    const float p = std::min(2.0f * fraction, 1.0f);
    const float i = static_cast<float>(index);
    Strip s;
    s.u = i * 0.00078125f;
    s.du = 0.00078125f;
    s.x = 2.0f * s.u - 1.0f;
    s.dx = 0.0015625f;
    s.e = 1.0f - 0.01f * (1280.0f - i) * p;
    if (s.e < 0.0f)
        s.e = 0.0f;
    s.y = (1.0f - std::cos(8.0f * s.e)) * 5.0f;
    float g = 1.0f - 1.2f * s.e;
    if (g < 0.0f)
        g = 0.0f;
    s.colour = kelmora::Vector3f(1.0f, 1.0f, 1.0f) * g + kelmora::Vector3f(0.6f, 0.5f, 1.2f) * (1.0f - g);
    return s;
}

void End::renderPass(float, float, float fraction, int pass)
{
    if (pass != PASS_COMPOSITE)
        return;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    mDisplay->setTexture(mTexture, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    display::resetProjection();
    mModelView.resetModel();
    mModelView.resetView();

    // Strips in place (e = 0) all lie at height 0 in white, and each begins where the one before
    // it ends, in the picture as on the screen: a run of them is drawn as one quad. A pixel column
    // then costs the GL one wide quad instead of one thin quad each, which it rasterises in
    // blocks of 4 x 4 pixels mostly left empty.
    mStrips.clear();
    for (int i = 0; i < kStrips;) {
        const Strip s = strip(i, fraction);
        Strip last = s;
        int next = i + 1;
        while (s.e == 0.0f && next < kStrips) {
            const Strip following = strip(next, fraction);
            if (following.e != 0.0f)
                break;
            last = following;
            ++next;
        }
        const float right = last.x + last.dx;
        const float rightU = last.u + last.du;
        mStrips.setColor(s.colour);
        mStrips.setTexCoord(s.u, 0.0f);
        mStrips.addVertex(s.x, s.y + 1.0f, 0.0f);
        mStrips.setTexCoord(rightU, 0.0f);
        mStrips.addVertex(right, s.y + 1.0f, 0.0f);
        mStrips.setTexCoord(rightU, 1.0f);
        mStrips.addVertex(right, s.y - 1.0f, 0.0f);
        mStrips.setTexCoord(s.u, 1.0f);
        mStrips.addVertex(s.x, s.y - 1.0f, 0.0f);
        i = next;
    }
    mStrips.draw(mDisplay, GL_QUADS);

    mDisplay->setTexture(nullptr, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
