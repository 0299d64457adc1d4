/*
 * Holds state the demo's effects share: view, camera and ring matrices, two triggers turned into
 * per-frame beat flags, and the buffer textures that Clear creates and hands over. render samples
 * both triggers at the frame's time. drawPointLight uses those textures with the light shader to
 * add one light over the pixels inside a box around its position. It needs setup to have loaded
 * the shader and Clear's setup to have filled the textures, and otherwise returns without drawing.
 */
#include "zlv_common.h"

#include <GL/glew.h>

#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_fbo.h"
#include "dis_shader.h"
#include "dis_texture.h"
#include "zlv_uniforms.h"

Common::Common() : mLightPosition(0.0f, 0.0f, 0.0f), mBallPosition(0.0f, 0.0f, 0.0f)
{
    // Readers before the first camera effect's write see a neutral camera.
    mViewMatrix.setIdentity();
    mCameraMatrix.setIdentity();
    // Ring matrices start as identity for the same reason.
    for (kelmora::Matrix4f& ring : mRingMatrices)
        ring.setIdentity();
    // The triggers are registered by name; render reads their counts.
    addPlugin("beat it", &mBeatTrigger);
    addPlugin("takt", &mTaktTrigger);
}

Common::~Common()
{
    display::releaseHeld(mLightShader);
    // Clear makes the buffer textures; Common holds them for the point lights and gives
    // them back.
    for (display::Texture** texture :
         {&mColorTexture, &mNormalTexture, &mPositionTexture, &mDepthTexture, &mLightTexture})
        display::releaseHeld(*texture);
    display::releaseHeld(mGeometryTarget);
}

void Common::setup()
{
    mLightShader = mDisplay->loadShader("cubes/light", nullptr);
}

void Common::render(float localTime, float, float)
{
    // A nonzero count at this frame's time sets the flag until the next render.
    mBeat = mBeatTrigger.getCount(localTime) != 0;
    mTakt = mTaktTrigger.getCount(localTime) != 0;
}

void Common::drawPointLight(const kelmora::Matrix4f& projection, const kelmora::Matrix4f& view,
                            const kelmora::Vector3f& position, const kelmora::Vector3f& colour, float size, float power)
{
    // A missing shader, display or buffer texture skips the light without touching GL state.
    if (mLightShader == nullptr || mDisplay == nullptr || mColorTexture == nullptr || mNormalTexture == nullptr ||
        mPositionTexture == nullptr)
        return;

    // Faces are wound counter-clockwise seen from outside: clockwise fronts keep the inside
    // faces, so a camera within the light's box still lights the pixels.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);

    mDisplay->setShader(mLightShader);
    // The light shader gets the reciprocal of the box size.
    setUniform(mLightShader, "lightsize", 1.0f / size);
    setUniform(mLightShader, "power", power);
    setUniform(mLightShader, "projectmatrix", projection);
    setUniform(mLightShader, "cameramatrix", view);
    const display::Texture::TextureDeclaration& size2d = mColorTexture->getDeclaration();
    // One buffer pixel in texture coordinates: 1/1280 for a 1280-wide colour texture.
    setUniform(mLightShader, "xres", 1.0f / static_cast<float>(size2d.width));
    setUniform(mLightShader, "yres", 1.0f / static_cast<float>(size2d.height));

    mDisplay->setTexture(mPositionTexture, 0);
    setUniform(mLightShader, "texPos", 0);
    mDisplay->setTexture(mNormalTexture, 1);
    setUniform(mLightShader, "texNormal", 1);
    mDisplay->setTexture(mColorTexture, 2);
    setUniform(mLightShader, "texColor", 2);
    setUniform(mLightShader, "lightpos", position);

    display::setColorRGB(colour);
    display::drawBox(position, kelmora::Vector3f(size, size, size));

    // Front faces go back to counter-clockwise; face culling stays enabled.
    glFrontFace(GL_CCW);
    mDisplay->setShader(nullptr);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}
