/*
 * Tests a point-light draw on a live GL context through a fixture that can give `common` its
 * geometry-buffer textures. The textures must be added after `addCommon` and `setupAll`. Without
 * them, the draw must leave the captured GL state exactly as it found it. With them, the tests
 * read back its uniforms, texture bindings and the fixed-function state it leaves behind.
 */
#include "dm_effect_gl.h"
#include "dm_state_gl.h"

#include "dis_shader_gl.h"
#include "dis_texture.h"

namespace {

using zolvane::test::EffectGlTest;
using zolvane::test::GlState;

class CommonGl : public EffectGlTest {
protected:
    // The three geometry-buffer textures a point light reads, as Clear declares them.
    void addGeometryBuffer()
    {
        // All three textures share one declaration: half-float RGBA, no mipmaps and nearest
        // filtering, so every lookup returns one stored texel unblended.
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
    }
};

TEST_F(CommonGl, PointLightWithoutGeometryBufferDrawsNothingAndChangesNoState)
{
    addCommon();
    setupAll();
    // Requiring the shader shows the draw does nothing because the geometry buffer is missing, not
    // because the shader is.
    ASSERT_NE(common->mLightShader, nullptr);
    kelmora::Matrix4f identity;
    identity.setIdentity();

    // Off, then on: whichever way the state stands, the call leaves it so.
    for (bool enabled : {false, true}) {
        enabled ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        enabled ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        enabled ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        // The state is captured after each toggle, so restoration is checked with the flags both
        // off and on.
        const GlState before = GlState::capture();
        common->drawPointLight(identity, identity, kelmora::Vector3f(0, 0, 0), kelmora::Vector3f(1, 0, 0), 100, 100);
        EXPECT_TRUE(GlState::capture() == before) << enabled;
    }
    // The loop ends with 2D texturing on, so it is switched back off.
    glDisable(GL_TEXTURE_2D);
}

TEST_F(CommonGl, PointLightSetsItsUniformsBindsTheGeometryBufferAndRestoresTheFixedState)
{
    addCommon();
    setupAll();
    // The buffer textures are created only once setup has run.
    addGeometryBuffer();

    kelmora::Matrix4f projection;
    projection.setPerspective(0.785398f, static_cast<float>(kWidth) / kHeight, 1.0f, 3200.0f);
    kelmora::Matrix4f view;
    view.setIdentity();
    // Culling starts off, so the `cullFace` check below shows the draw itself turns it on.
    glDisable(GL_CULL_FACE);
    const kelmora::Vector3f position(0, 0, -5);
    const kelmora::Vector3f colour(1, 0.5f, 0.25f);
    common->drawPointLight(projection, view, position, colour, 100, 100);
    // Any GL error flag still set after the draw fails the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const GlState s = GlState::capture();
    EXPECT_TRUE(s.depthTest);
    EXPECT_FALSE(s.texture2d);
    EXPECT_TRUE(s.cullFace);
    EXPECT_EQ(s.frontFace, GL_CCW);
    EXPECT_EQ(s.program, 0);
    // A loose tolerance allows for the precision of the stored current colour.
    EXPECT_NEAR(s.colour[0], colour.x, 1e-3f);
    EXPECT_NEAR(s.colour[1], colour.y, 1e-3f);
    EXPECT_NEAR(s.colour[2], colour.z, 1e-3f);

    // Position, normal and colour stay bound on units 0 to 2.
    EXPECT_EQ(sDisplay->getBoundTexture(0), common->mPositionTexture);
    EXPECT_EQ(sDisplay->getBoundTexture(1), common->mNormalTexture);
    EXPECT_EQ(sDisplay->getBoundTexture(2), common->mColorTexture);

    // The GL program handle lets uniforms be read back from GL directly instead of through the
    // shader wrapper.
    const GLuint program = static_cast<display::Shader_GL*>(common->mLightShader)->getHandle();
    struct Uniform {
        const char* name;
        float value;
    };
    // The size and the buffer's resolution go in inverted, the power as it is.
    for (const Uniform& u : {Uniform{"lightsize", 0.01f}, Uniform{"power", 100.0f}, Uniform{"xres", 1.0f / kWidth},
                             Uniform{"yres", 1.0f / kHeight}}) {
        // Starting at -1 makes a read that never happened show as a mismatch. For example, a size
        // of 100 is expected as 0.01.
        GLfloat value = -1.0f;
        glGetUniformfv(program, glGetUniformLocation(program, u.name), &value);
        EXPECT_FLOAT_EQ(value, u.value) << u.name;
    }
    // The sampler units are held as floats and compared as integers, matching units 0 to 2 bound
    // above.
    for (const Uniform& u : {Uniform{"texPos", 0}, Uniform{"texNormal", 1}, Uniform{"texColor", 2}}) {
        // The shader file may leave a texture unread, and the compiler then drops its sampler.
        const GLint location = glGetUniformLocation(program, u.name);
        if (location == -1)
            continue;
        GLint value = -1;
        glGetUniformiv(program, location, &value);
        EXPECT_EQ(value, static_cast<GLint>(u.value)) << u.name;
    }
    GLfloat lightpos[3] = {};
    // With an identity view, the light position is expected exactly as it was passed.
    glGetUniformfv(program, glGetUniformLocation(program, "lightpos"), lightpos);
    EXPECT_FLOAT_EQ(lightpos[0], position.x);
    EXPECT_FLOAT_EQ(lightpos[1], position.y);
    EXPECT_FLOAT_EQ(lightpos[2], position.z);
    GLfloat projected[16] = {};
    // The matrix is compared element by element in storage order against the projection that was
    // passed in.
    glGetUniformfv(program, glGetUniformLocation(program, "projectmatrix"), projected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projected[i], projection.m[i]) << i;
}

} // namespace
