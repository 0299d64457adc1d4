#include "dm_effect_gl.h"

#include "dis_texture.h"

namespace {

using zolvane::test::EffectGlTest;
using CommonGl = EffectGlTest;

TEST_F(CommonGl, PointLightWithoutGeometryBufferDrawsNothingAndChangesNoState)
{
    addCommon();
    setupAll();
    ASSERT_NE(common->mLightShader, nullptr);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    kelmora::Matrix4f identity;
    identity.setIdentity();
    common->drawPointLight(identity, identity, kelmora::Vector3f(0, 0, 0), kelmora::Vector3f(1, 1, 1), 100, 100);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(CommonGl, PointLightLeavesDepthTestOnTexturingOffAndCounterClockwiseFronts)
{
    addCommon();
    setupAll();
    display::Texture::TextureDeclaration decl;
    decl.width = kWidth;
    decl.height = kHeight;
    decl.format = display::Texture::FORMAT_RGBA;
    decl.type = display::Texture::DATA_FLOAT16;
    decl.useMipmaps = false;
    decl.target = display::Texture::TARGET_2D;
    decl.repeat = 0;
    decl.minification = display::Texture::MIN_NEAREST;
    decl.magnification = display::Texture::MAG_NEAREST;
    common->mColorTexture = sDisplay->createTexture(decl);
    common->mNormalTexture = sDisplay->createTexture(decl);
    common->mPositionTexture = sDisplay->createTexture(decl);

    kelmora::Matrix4f projection;
    projection.setPerspective(0.785398f, static_cast<float>(kWidth) / kHeight, 1.0f, 3200.0f);
    kelmora::Matrix4f view;
    view.setIdentity();
    glDisable(GL_CULL_FACE);
    common->drawPointLight(projection, view, kelmora::Vector3f(0, 0, -5), kelmora::Vector3f(1, 0.5f, 0.25f), 100,
                           100);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CCW);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

} // namespace
