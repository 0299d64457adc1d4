/*
 * Drives the deferred pipeline one pass number at a time. setup loads five shaders and builds
 * full-size half-float render targets plus three quarter-size glow targets, handing the
 * geometry-buffer and light textures to Common. The geometry pass binds and clears the geometry
 * target. The light pass switches to the light target with additive blending. The composite pass
 * then runs five full-screen quad steps: combine colour with light, keep the bright parts in glow
 * image 0, blur horizontally into image 1 and vertically into image 2, and add that glow to the
 * combined image on the window. Every pass uses objects created in setup, so setup must come
 * first.
 */
#include "zlv_clear.h"

#include <GL/glew.h>

#include <algorithm>

#include "dis_displaygl.h"
#include "dis_fbo.h"
#include "dis_shader.h"
#include "dis_texture.h"
#include "zlv_common.h"
#include "zlv_uniforms.h"

namespace {

// Brighter than this (after lighting) feeds the glow image.
const float kGlowCutoff = 0.8f;
// Passed as sampleWidth to both blur shaders.
const float kBlurSampleWidth = 1.0f;
// Weight of the blurred glow over the combined image.
const float kGlowWeight = 2.0f;

// Texture sizes as float, for the pixel-size and size uniforms.
float widthOf(const display::Texture* texture)
{
    return static_cast<float>(texture->getDeclaration().width);
}

float heightOf(const display::Texture* texture)
{
    return static_cast<float>(texture->getDeclaration().height);
}

// The full-screen quad, texture coordinates 0 to 1 over it.
void drawScreenQuad()
{
    // The corners span -1 to 1, so the quad covers the target only under the transforms
    // compositePass resets before its steps.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

} // namespace

Clear::Clear() = default;

Clear::~Clear()
{
    // The five texture members Common holds are absent here because Common releases them. The
    // geometry target is released both here and in Common, which setup balances with an extra
    // reference.
    for (display::Shader** shader :
         {&mCombineShader, &mMinifyShader, &mBlurVerticalShader, &mBlurHorizontalShader, &mGlowShader})
        display::releaseHeld(*shader);
    for (display::FBO** target : {&mGeometryTarget, &mLightTarget, &mCombineTarget})
        display::releaseHeld(*target);
    display::releaseHeld(mCombineTexture);
    for (int i = 0; i < 3; ++i) {
        display::releaseHeld(mGlowTargets[i]);
        display::releaseHeld(mGlowTextures[i]);
    }
}

// Example: 1280x720 gives 320x180, and 3x2 truncates to 0x0 before the max raises it to 1x1.
Clear::Size Clear::getGlowSize(int windowWidth, int windowHeight)
{
    // A window narrower than 4 pixels still gets a glow image: GL has no texture of size 0.
    return Size{std::max(1, static_cast<int>(windowWidth / 4.0)), std::max(1, static_cast<int>(windowHeight / 4.0))};
}

void Clear::setup()
{
    // Every full-size target and texture takes the window size read here, once.
    const display::WindowMode mode = mDisplay->getWindowMode();
    const int width = mode.width;
    const int height = mode.height;

    mCombineShader = mDisplay->loadShader("post/combine", nullptr);
    mMinifyShader = mDisplay->loadShader("glow/minify", nullptr);
    mBlurHorizontalShader = mDisplay->loadShaderFiles("glow/glow.vert", "glow/glow_hor.frag", nullptr);
    mBlurVerticalShader = mDisplay->loadShaderFiles("glow/glow.vert", "glow/glow_vertical.frag", nullptr);
    mGlowShader = mDisplay->loadShader("glow/combine", nullptr);

    // One declaration is reused and edited between creations. The buffers are 16-bit float RGBA
    // without mipmaps and with nearest filtering, so each pixel is read back unblended.
    display::Texture::TextureDeclaration decl;
    decl.width = width;
    decl.height = height;
    decl.format = display::Texture::FORMAT_RGBA;
    decl.type = display::Texture::DATA_FLOAT16;
    decl.target = display::Texture::TARGET_2D;
    decl.useMipmaps = false;
    decl.minification = display::Texture::MIN_NEAREST;
    decl.magnification = display::Texture::MAG_NEAREST;
    decl.repeat = 0;

    mGeometryTarget = mDisplay->createFBO(width, height, true);
    mCommon->mColorTexture = mDisplay->createTexture(decl);
    mGeometryTarget->attach(display::FBO::ATTACHMENT_COLOR0, mCommon->mColorTexture);
    mCommon->mNormalTexture = mDisplay->createTexture(decl);
    mGeometryTarget->attach(display::FBO::ATTACHMENT_COLOR1, mCommon->mNormalTexture);
    mCommon->mPositionTexture = mDisplay->createTexture(decl);
    mGeometryTarget->attach(display::FBO::ATTACHMENT_COLOR2, mCommon->mPositionTexture);
    // Only the format changes for depth; RGBA is set back before the light texture is made.
    decl.format = display::Texture::FORMAT_DEPTH;
    mCommon->mDepthTexture = mDisplay->createTexture(decl);
    mGeometryTarget->attach(display::FBO::ATTACHMENT_DEPTH, mCommon->mDepthTexture);
    mCommon->mGeometryTarget = mGeometryTarget;
    // Common keeps this pointer too and releases it, so the extra reference matches the second
    // release.
    mGeometryTarget->addReference();

    mLightTarget = mDisplay->createFBO(width, height, true);
    decl.format = display::Texture::FORMAT_RGBA;
    mCommon->mLightTexture = mDisplay->createTexture(decl);
    mLightTarget->attach(display::FBO::ATTACHMENT_COLOR0, mCommon->mLightTexture);

    mCombineTarget = mDisplay->createFBO(width, height, true);
    mCombineTexture = mDisplay->createTexture(decl);
    mCombineTarget->attach(display::FBO::ATTACHMENT_COLOR0, mCombineTexture);

    const Size glow = getGlowSize(width, height);
    decl.width = glow.width;
    decl.height = glow.height;
    // The glow images switch to linear filtering; the size and format are kept from above.
    decl.minification = display::Texture::MIN_LINEAR;
    decl.magnification = display::Texture::MAG_LINEAR;
    for (int i = 0; i < 3; ++i) {
        mGlowTargets[i] = mDisplay->createFBO(glow.width, glow.height, true);
        mGlowTextures[i] = mDisplay->createTexture(decl);
        mGlowTargets[i]->attach(display::FBO::ATTACHMENT_COLOR0, mGlowTextures[i]);
        // The blur reads past the image's edges: those samples fade to the border's black.
        mDisplay->setTexture(mGlowTextures[i], 0);
        // These parameters go to the texture bound as the current 2D texture, which the setTexture
        // call above is relied on to make the glow texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP);
    }
}

void Clear::renderPass(float localTime, float timeStep, float fraction, int pass)
{
    // Pass numbers other than these four do nothing.
    switch (pass) {
    case PASS_UPDATE:
        updatePass(localTime, timeStep, fraction);
        break;
    case PASS_GEOMETRY:
        beginGeometryPass();
        break;
    case PASS_LIGHT:
        beginLightPass();
        break;
    case PASS_COMPOSITE:
        compositePass();
        break;
    default:
        break;
    }
}

void Clear::updatePass(float, float, float)
{
}

void Clear::beginGeometryPass()
{
    // The three colour textures and the depth texture attached in setup receive whatever the later
    // drawing effects render.
    mDisplay->setFBO(mGeometryTarget);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A software GL's worker threads start only on what was flushed: they clear the buffers
    // while the scenes are set up.
    glFlush();
}

void Clear::beginLightPass()
{
    mDisplay->setFBO(nullptr);
    mDisplay->setFBO(mLightTarget);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Clearing alpha to 0 starts every pixel unlit.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Blending weighted by source alpha with the depth test off lets overlapping point-light boxes
    // add up instead of hiding one another.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void Clear::compositePass()
{
    display::Texture* colour = mCommon->mColorTexture;
    const kelmora::Vector3f white(1.0f, 1.0f, 1.0f);
    const kelmora::Vector3f black(0.0f, 0.0f, 0.0f);

    // The window is bound and blending, depth and transforms are reset, so every quad below is
    // written as it is over its whole target.
    mDisplay->setTexture(nullptr, 0);
    mDisplay->setFBO(nullptr);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    mModelView.resetModel();
    mModelView.resetView();
    display::resetProjection();
    display::setColorRGB(white);

    // Each step: its target, shader, textures and uniforms, then the quad.
    auto step = [&](display::FBO* target, display::Shader* shader, auto&& bind) {
        // The bind callback runs after setShader, so its uniforms reach this step's shader.
        // Texture units keep what earlier steps bound, which is why some callbacks first unbind
        // units.
        glEnable(GL_TEXTURE_2D);
        display::setColorAlpha(white, 1.0f);
        mDisplay->setFBO(target);
        mDisplay->setShader(shader);
        bind();
        drawScreenQuad();
        glDisable(GL_TEXTURE_2D);
        mDisplay->setShader(nullptr);
        display::setColorRGB(black);
    };

    // Colour lit by the light buffer.
    step(mCombineTarget, mCombineShader, [&] {
        // Each texture's unit number is handed to the shader by name. xres and yres are one pixel
        // in texture coordinates, 1/1280 for a 1280-wide window.
        mDisplay->setTexture(colour, 0);
        mDisplay->setTexture(mCommon->mLightTexture, 1);
        mDisplay->setTexture(mCommon->mNormalTexture, 2);
        mDisplay->setTexture(mCommon->mPositionTexture, 3);
        setUniform(mCombineShader, "texColor", 0);
        setUniform(mCombineShader, "texLight", 1);
        setUniform(mCombineShader, "texNormal", 2);
        setUniform(mCombineShader, "texPos", 3);
        setUniform(mCombineShader, "xres", 1.0f / widthOf(colour));
        setUniform(mCombineShader, "yres", 1.0f / heightOf(colour));
    });
    // The bright parts at a quarter of the size.
    step(mGlowTargets[0], mMinifyShader, [&] {
        // Units 1 to 3 still hold the combine step's light, normal and position textures, so they
        // are emptied before units 0 to 2 are rebound.
        for (int unit = 1; unit <= 3; ++unit)
            mDisplay->setTexture(nullptr, unit);
        mDisplay->setTexture(mCombineTexture, 0);
        mDisplay->setTexture(mCommon->mNormalTexture, 1);
        mDisplay->setTexture(mCommon->mDepthTexture, 2);
        setUniform(mMinifyShader, "tex", 0);
        setUniform(mMinifyShader, "texNormal", 1);
        setUniform(mMinifyShader, "texDepth", 2);
        setUniform(mMinifyShader, "cutoff", kGlowCutoff);
        // The full image's size goes to the minify shader, not the glow target's size.
        setUniform(mMinifyShader, "width", widthOf(colour));
        setUniform(mMinifyShader, "height", heightOf(colour));
    });
    step(mGlowTargets[1], mBlurHorizontalShader, [&] {
        // Units 1 and 2 from the minify step are emptied; this step binds only unit 0.
        mDisplay->setTexture(nullptr, 1);
        mDisplay->setTexture(nullptr, 2);
        mDisplay->setTexture(mGlowTextures[0], 0);
        setUniform(mBlurHorizontalShader, "sourceTexture", 0);
        setUniform(mBlurHorizontalShader, "sampleWidth", kBlurSampleWidth);
        // The blur sizes come from the glow textures, a quarter of the window on each axis.
        setUniform(mBlurHorizontalShader, "width", widthOf(mGlowTextures[0]));
    });
    step(mGlowTargets[2], mBlurVerticalShader, [&] {
        // Each blur reads one glow image and writes another, so no step samples the image it
        // renders into.
        mDisplay->setTexture(mGlowTextures[1], 0);
        setUniform(mBlurVerticalShader, "sourceTexture", 0);
        setUniform(mBlurVerticalShader, "sampleWidth", kBlurSampleWidth);
        setUniform(mBlurVerticalShader, "height", heightOf(mGlowTextures[1]));
    });
    // The combined image plus its glow onto the window.
    step(nullptr, mGlowShader, [&] {
        // A null target makes this step draw onto the window.
        mDisplay->setTexture(mCombineTexture, 0);
        mDisplay->setTexture(mGlowTextures[2], 1);
        setUniform(mGlowShader, "originalTexture", 0);
        setUniform(mGlowShader, "glowTexture", 1);
        setUniform(mGlowShader, "glow", kGlowWeight);
    });

    mDisplay->setTexture(nullptr, 0);
    // The depth test goes back on and units 0 and 1 are emptied; blending stays off.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
}
