/*
 * Runs Common's and Clear's deferred pipeline in a 320 by 180 GL window around a test box scene.
 * BoxScene draws one box with the shared geometry shader in the geometry pass and, when asked, one
 * point light in the light pass; tests set its public fields before each renderFrame. StateProbe,
 * added after Clear, leaves hostile state in pass 6 and captures what its composite pass finds.
 * The tests then read back pixels, texture declarations, wrap modes, uniform values and GlState
 * captures.
 */
#include "dm_effect_gl.h"
#include "dm_state_gl.h"

#include <cmath>

#include "dis_draw.h"
#include "dis_fbo.h"
#include "dis_shader.h"
#include "dis_shader_gl.h"
#include "dis_texture.h"
#include "zlv_clear.h"
#include "zlv_commoneffect.h"
#include "zlv_flash.h"
#include "zlv_uniforms.h"

namespace {

using zolvane::test::EffectGlTest;
using zolvane::test::GlState;

// The colour of the box scene's point light.
const kelmora::Vector3f kWhite(1.0f, 1.0f, 1.0f);

kelmora::Matrix4f windowProjection()
{
    kelmora::Matrix4f projection;
    // A vertical field of view of a quarter of pi, the suite window's 320:180 aspect, and depth
    // from 1 to 3200.
    projection.setPerspective(0.785398f, 320.0f / 180.0f, 1.0f, 3200.0f);
    return projection;
}

// A box drawn with the shared geometry shader in the geometry pass and, when asked, one point
// light in the light pass; the camera looks down -z from the eye.
class BoxScene : public CommonEffect {
public:
    // Loads the same shader file the cube scene uses; it needs the display set up.
    void setup() override { mShader = mDisplay->loadShader("cubes/shader", nullptr); }

    void renderPass(float, float, float, int pass) override
    {
        const kelmora::Matrix4f projection = windowProjection();
        const kelmora::Matrix4f view(-eye);
        // Sets depth test and culling on and blending off, as the composite expects, and unbinds
        // the shader afterwards so no program is left bound.
        if (pass == PASS_GEOMETRY) {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            mDisplay->setShader(mShader);
            setUniform(mShader, "projectmatrix", projection);
            setUniform(mShader, "cameramatrix", view);
            // One matrix serves as camera and normal matrix, built from minus the eye; drawBox
            // takes the box in world coordinates.
            setUniform(mShader, "normalmatrix", view);
            setUniform(mShader, "emissive", emissive);
            setUniform(mShader, "glow", glow);
            display::setColorRGB(colour);
            display::drawBox(centre, halfSize);
            mDisplay->setShader(nullptr);
        } else if (pass == PASS_LIGHT && light) {
            // Common draws the light; only in the light pass, only while light is true, and always
            // white.
            mCommon->drawPointLight(projection, view, lightPosition, kWhite, lightSize, lightPower);
        }
    }

    kelmora::Vector3f eye{0.0f, 0.0f, 0.0f};
    // Eight units down -z from the default eye, a box 3 by 3 across and 0.2 deep.
    kelmora::Vector3f centre{0.0f, 0.0f, -8.0f};
    kelmora::Vector3f halfSize{1.5f, 1.5f, 0.1f};
    kelmora::Vector3f colour{0.5f, 0.5f, 0.5f};
    float emissive = 0.0f;
    float glow = 0.0f;
    bool light = false;
    kelmora::Vector3f lightPosition{0.0f, 0.0f, -7.0f};
    // The light's size and power as drawPointLight takes them; the tests vary them per case.
    float lightSize = 100.0f;
    float lightPower = 100.0f;

private:
    display::Shader* mShader = nullptr;
};

// Behind Clear: leaves hostile state in the spare pass 6 and records what the composite pass
// hands on.
class StateProbe : public CommonEffect {
public:
    void renderPass(float, float, float, int pass) override
    {
        // Blending, texturing, depth test off, a colour, a bound FBO and shader, and a perspective
        // projection, all left set for the passes after it.
        if (pass == PASS_SPARE_6) {
            glEnable(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_TEXTURE_2D);
            glColor4f(0.3f, 0.6f, 0.9f, 1.0f);
            mDisplay->setFBO(mFbo);
            mDisplay->setShader(mShader);
            display::setPerspective(1.0f, 2.0f, 1.0f, 10.0f);
        } else if (pass == PASS_COMPOSITE) {
            // Captured at the start of this effect's composite pass, so it shows what the earlier
            // composite work handed on.
            after = GlState::capture();
            unit1 = static_cast<display::DisplayGLFW*>(mDisplay)->getBoundTexture(1);
            unit0 = static_cast<display::DisplayGLFW*>(mDisplay)->getBoundTexture(0);
        }
    }
    // The FBO exists only after setupAll, so this is called after it.
    void setFbo(display::FBO* fbo) { mFbo = fbo; }
    void setup() override { mShader = mDisplay->loadShader("cubes/shader", nullptr); }

    GlState after{};
    display::Texture* unit0 = nullptr;
    display::Texture* unit1 = nullptr;

private:
    display::FBO* mFbo = nullptr;
    display::Shader* mShader = nullptr;
};

float brightness(const kelmora::Vector4f& pixel)
{
    // Mean of red, green and blue, ignoring alpha.
    return (pixel.x + pixel.y + pixel.z) / 3.0f;
}

// Common, Clear and one box scene behind them.
class PipelineGl : public EffectGlTest {
protected:
    // Clear's default span of 0 to 1000 covers every frame time these tests render.
    BoxScene* addScene(float clearStart = 0.0f, float clearEnd = 1000.0f)
    {
        addCommon();
        clear = add(new Clear(), clearStart, clearEnd);
        return add(new BoxScene());
    }

    Clear* clear = nullptr;
};

TEST_F(PipelineGl, SetUpMakesWindowSizedBuffersAndQuarterSizeGlowTargetsThatClamp)
{
    // Common and Clear alone, to inspect the buffers they create.
    addCommon();
    clear = add(new Clear());
    setupAll();

    struct Expect {
        display::Texture* texture;
        int width, height, format, minification;
    };
    const Expect expected[] = {
        {common->mColorTexture, 320, 180, display::Texture::FORMAT_RGBA, display::Texture::MIN_NEAREST},
        {common->mNormalTexture, 320, 180, display::Texture::FORMAT_RGBA, display::Texture::MIN_NEAREST},
        {common->mPositionTexture, 320, 180, display::Texture::FORMAT_RGBA, display::Texture::MIN_NEAREST},
        {common->mDepthTexture, 320, 180, display::Texture::FORMAT_DEPTH, display::Texture::MIN_NEAREST},
        {common->mLightTexture, 320, 180, display::Texture::FORMAT_RGBA, display::Texture::MIN_NEAREST},
        {clear->getCombineTexture(), 320, 180, display::Texture::FORMAT_RGBA, display::Texture::MIN_NEAREST},
        {clear->getGlowTexture(0), 80, 45, display::Texture::FORMAT_RGBA, display::Texture::MIN_LINEAR},
        {clear->getGlowTexture(1), 80, 45, display::Texture::FORMAT_RGBA, display::Texture::MIN_LINEAR},
        {clear->getGlowTexture(2), 80, 45, display::Texture::FORMAT_RGBA, display::Texture::MIN_LINEAR},
    };
    // Every buffer is float16 without mipmaps; the glow textures filter linearly and the
    // window-sized ones take the nearest texel.
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expect& e = expected[i];
        ASSERT_NE(e.texture, nullptr) << i;
        const display::Texture::TextureDeclaration& decl = e.texture->getDeclaration();
        EXPECT_EQ(decl.width, e.width) << i;
        EXPECT_EQ(decl.height, e.height) << i;
        EXPECT_EQ(decl.format, e.format) << i;
        EXPECT_EQ(decl.type, display::Texture::DATA_FLOAT16) << i;
        EXPECT_EQ(decl.minification, e.minification) << i;
        EXPECT_FALSE(decl.useMipmaps) << i;
    }
    EXPECT_EQ(clear->getGeometryTarget()->getWidth(), 320);
    EXPECT_EQ(clear->getLightTarget()->getHeight(), 180);
    EXPECT_EQ(clear->getCombineTarget()->getWidth(), 320);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clear->getGlowTarget(i)->getWidth(), 80);
        EXPECT_EQ(clear->getGlowTarget(i)->getHeight(), 45);
    }

    // The last glow texture stays bound on unit 0; every glow texture clamps to its border.
    EXPECT_EQ(sDisplay->getBoundTexture(0), clear->getGlowTexture(2));
    // Each glow texture is bound in turn on unit 0 and its three wrap modes read; the colour
    // texture's clamp-to-edge shows the modes differ between buffers.
    for (int i = 0; i < 3; ++i) {
        sDisplay->setTexture(clear->getGlowTexture(i), 0);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
            GLint mode = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, wrap, &mode);
            EXPECT_EQ(mode, GL_CLAMP) << "glow " << i;
        }
    }
    sDisplay->setTexture(common->mColorTexture, 0);
    GLint mode = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &mode);
    EXPECT_EQ(mode, GL_CLAMP_TO_EDGE);
}

TEST_F(PipelineGl, LightBrightensTheBoxWhereItIsNearAndTheBackgroundStaysBlack)
{
    BoxScene* box = addScene();
    // A long, dark box lit from x = -3, near its left end.
    box->halfSize = kelmora::Vector3f(4.0f, 1.0f, 0.1f);
    box->colour = kelmora::Vector3f(0.2f, 0.2f, 0.2f);
    box->light = true;
    box->lightPosition = kelmora::Vector3f(-3.0f, 0.0f, -7.0f);
    setupAll();

    renderFrame(1.0f);
    const zolvane::test::PixelReader lit = readPixels("pipeline_lit_box");
    // The box spans about x 70 to 250 at row 90; the light sits before its left end.
    const float nearLight = brightness(lit.at(90, 90));
    const float farFromLight = brightness(lit.at(230, 90));
    EXPECT_GT(nearLight, 0.3f);
    EXPECT_LT(nearLight, 0.97f);
    // The near end must be at least 0.1 brighter than the far end, and the far end above 0.02 so
    // the light still reaches it.
    EXPECT_GT(nearLight, farFromLight + 0.1f);
    EXPECT_GT(farFromLight, 0.02f);
    // A corner and a point below the box see no surface and stay black.
    EXPECT_LT(brightness(lit.at(5, 5)), 0.01f);
    EXPECT_LT(brightness(lit.at(160, 170)), 0.01f);

    // Without its light an emissive-0 box stays black.
    box->light = false;
    // With no light and emissive 0 the box gives nothing to the composite.
    renderFrame(2.0f);
    EXPECT_LT(brightness(readPixels("pipeline_unlit_box").at(90, 90)), 0.01f);
}

TEST_F(PipelineGl, TheDemosLightsLightTheirScenesWithoutBlowingThemOut)
{
    // The demo's three lights over a surface like the one each of them falls on.
    struct Case {
        const char* name;
        float size, power;
        kelmora::Vector3f eye, centre, halfSize, colour, lightPosition;
        float emissive;
    };
    const Case cases[] = {
        // A dark floor under the rolling cube, the light in the cube about a unit above it.
        {"cube", 100, 100, {0, 3, 6}, {0, -1, -3}, {2, 1, 4}, {0.2f, 0.2f, 0.2f}, {0, 0.9f, -3}, 0.2f},
        // Network nodes around the ball with the light in it.
        {"neuro", 100, 100, {0, 0, 8}, {0, 0, -1}, {1, 1, 0.1f}, {0.25f, 0.25f, 0.25f}, {0, 0, 0}, 0.0f},
        // The picture's points around the origin, lit from 250 in front.
        {"zolvane", 300, 3, {0, 0, 400}, {0, 0, 0}, {60, 60, 1}, {0.5f, 0.5f, 0.5f}, {0, 0, 250}, 0.0f},
    };
    // One box scene, set up once and reshaped for each case.
    BoxScene* box = addScene();
    setupAll();
    for (const Case& c : cases) {
        box->eye = c.eye;
        box->centre = c.centre;
        box->halfSize = c.halfSize;
        box->colour = c.colour;
        box->emissive = c.emissive;
        box->light = true;
        box->lightPosition = c.lightPosition;
        box->lightSize = c.size;
        box->lightPower = c.power;
        renderFrame(1.0f);
        const zolvane::test::PixelReader pixels = readPixels(std::string("pipeline_light_") + c.name);
        // The point of the surface straight below (or in front of) the light.
        const kelmora::Vector4f pixel = pixels.at(160, c.eye.y > 0 ? 162 : 90);
        EXPECT_GT(brightness(pixel), 0.25f) << c.name;
        EXPECT_LT(brightness(pixel), 0.97f) << c.name;
    }
}

TEST_F(PipelineGl, EmissiveShareShowsTheColourWithoutLight)
{
    BoxScene* box = addScene();
    box->colour = kelmora::Vector3f(0.6f, 0.4f, 0.2f);
    setupAll();
    // Without light the composite shows colour times emissive: 0.5 gives (0.3, 0.2, 0.1).
    for (float emissive : {0.0f, 0.5f, 1.0f}) {
        box->emissive = emissive;
        renderFrame(1.0f);
        const kelmora::Vector4f pixel = readPixels("pipeline_emissive").at(160, 90);
        EXPECT_NEAR(pixel.x, 0.6f * emissive, 0.02f) << emissive;
        EXPECT_NEAR(pixel.y, 0.4f * emissive, 0.02f) << emissive;
        EXPECT_NEAR(pixel.z, 0.2f * emissive, 0.02f) << emissive;
    }
}

TEST_F(PipelineGl, GlowSpreadsPastTheEdgeOfAGlowingBox)
{
    // A small box at full emissive, so any light past its edge comes from the glow.
    BoxScene* box = addScene();
    box->halfSize = kelmora::Vector3f(0.5f, 0.5f, 0.1f);
    box->colour = kelmora::Vector3f(1.0f, 0.5f, 0.25f);
    box->emissive = 1.0f;
    setupAll();

    renderFrame(1.0f);
    const zolvane::test::PixelReader plain = readPixels("pipeline_no_glow");
    box->glow = 1.0f;
    renderFrame(2.0f);
    const zolvane::test::PixelReader glowing = readPixels("pipeline_glow");

    // The box covers about x 145 to 175; 8 pixels right of it lies only its halo.
    EXPECT_LT(brightness(plain.at(183, 90)), 0.01f);
    // Red over blue follows the box's orange colour; the centre's green rising by more than 0.2
    // shows glow adds on the box too.
    EXPECT_GT(glowing.at(183, 90).x, 0.05f);
    EXPECT_GT(glowing.at(183, 90).x, glowing.at(183, 90).z);
    EXPECT_GT(glowing.at(160, 90).y, plain.at(160, 90).y + 0.2f);
    EXPECT_LT(brightness(glowing.at(5, 5)), 0.01f);
}

TEST_F(PipelineGl, AWindowNarrowerThanFourPixelsStillRunsWithOnePixelGlow)
{
    // A second open only resizes; the suite's window size comes back whatever happens here.
    const display::WindowMode suiteMode = sDisplay->getWindowMode();
    // The destructor reopens the suite's mode even when an ASSERT returns early.
    struct Restore {
        display::WindowMode mode;
        ~Restore() { sDisplay->open(mode); }
    } restore{suiteMode};
    display::WindowMode tiny = suiteMode;
    // A 3 by 2 window quarters to 0 by 0, which the glow size clamps to 1 by 1.
    tiny.width = 3;
    tiny.height = 2;
    tiny.renderWidth = 3;
    tiny.renderHeight = 2;
    sDisplay->open(tiny);

    addScene();
    ASSERT_NO_THROW(setupAll());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clear->getGlowTarget(i)->getWidth(), 1) << i;
        EXPECT_EQ(clear->getGlowTarget(i)->getHeight(), 1) << i;
    }
    EXPECT_EQ(clear->getGeometryTarget()->getWidth(), 3);
    ASSERT_NO_THROW(renderFrame(1.0f));
}

TEST_F(PipelineGl, InactiveClearLeavesGeometryInTheWindowAndDrawsNoComposite)
{
    // Clear active only from 10 to 20, with Common and the box always active.
    addScene(10.0f, 20.0f);
    setupAll();

    // Unlit and not emissive: the composite shows it black, the raw colour only without it.
    renderFrame(15.0f);
    // At 15 the composite runs, and the unlit, non-emissive box shows black.
    EXPECT_LT(brightness(readPixels("pipeline_clear_active").at(160, 90)), 0.01f);
    renderFrame(5.0f);
    // At 5 Clear is inactive, so the box's raw grey 0.5 from the geometry pass stays in the
    // window.
    EXPECT_NEAR(brightness(readPixels("pipeline_clear_inactive").at(160, 90)), 0.5f, 0.02f);
}

TEST_F(PipelineGl, CompositeLeavesItsStateWhateverTheEarlierPassesLeft)
{
    addScene();
    StateProbe* probe = add(new StateProbe());
    setupAll();
    // Pass 6 will bind the geometry target, the FBO the composite must leave.
    probe->setFbo(clear->getGeometryTarget());

    renderFrame(1.0f);
    // Despite pass 6, the composite must hand on depth test on, texturing and blending off, the
    // window framebuffer, no program, identity matrices, black colour, a window-sized viewport,
    // nothing on unit 0 and the last glow texture on unit 1.
    const GlState& s = probe->after;
    EXPECT_TRUE(s.depthTest);
    EXPECT_FALSE(s.texture2d);
    EXPECT_FALSE(s.blend);
    EXPECT_EQ(s.framebuffer, 0);
    EXPECT_EQ(s.program, 0);
    EXPECT_TRUE(GlState::isIdentity(s.projection));
    EXPECT_TRUE(GlState::isIdentity(s.modelView));
    EXPECT_EQ(s.colour[0], 0.0f);
    EXPECT_EQ(s.colour[1], 0.0f);
    EXPECT_EQ(s.colour[2], 0.0f);
    EXPECT_EQ(s.viewport[2], 320);
    EXPECT_EQ(s.viewport[3], 180);
    EXPECT_EQ(probe->unit0, nullptr);
    EXPECT_EQ(probe->unit1, clear->getGlowTexture(2));
}

TEST_F(PipelineGl, CompositeStepsGiveEachShaderItsUnitsAndValues)
{
    addScene();
    setupAll();
    renderFrame(1.0f);

    // sampler marks a texture unit, read back as an integer; other uniforms are read as floats.
    struct Uniform {
        display::Shader* shader;
        const char* name;
        float value;
        bool sampler;
    };
    // Resolutions: inverted for the combine, as they are for the minify and the blurs; the
    // blurs run at the glow targets' quarter size.
    const Uniform uniforms[] = {
        {clear->getCombineShader(), "texColor", 0, true},
        {clear->getCombineShader(), "texLight", 1, true},
        {clear->getCombineShader(), "texNormal", 2, true},
        {clear->getCombineShader(), "texPos", 3, true},
        {clear->getCombineShader(), "xres", 1.0f / 320.0f, false},
        {clear->getCombineShader(), "yres", 1.0f / 180.0f, false},
        {clear->getMinifyShader(), "tex", 0, true},
        {clear->getMinifyShader(), "texNormal", 1, true},
        {clear->getMinifyShader(), "texDepth", 2, true},
        {clear->getMinifyShader(), "cutoff", 0.8f, false},
        {clear->getMinifyShader(), "width", 320.0f, false},
        {clear->getMinifyShader(), "height", 180.0f, false},
        {clear->getBlurHorizontalShader(), "sourceTexture", 0, true},
        {clear->getBlurHorizontalShader(), "sampleWidth", 1.0f, false},
        {clear->getBlurHorizontalShader(), "width", 80.0f, false},
        {clear->getBlurVerticalShader(), "sourceTexture", 0, true},
        {clear->getBlurVerticalShader(), "sampleWidth", 1.0f, false},
        {clear->getBlurVerticalShader(), "height", 45.0f, false},
        {clear->getGlowShader(), "originalTexture", 0, true},
        {clear->getGlowShader(), "glowTexture", 1, true},
        {clear->getGlowShader(), "glow", 2.0f, false},
    };
    for (const Uniform& u : uniforms) {
        ASSERT_NE(u.shader, nullptr) << u.name;
        // Each shader must be a Shader_GL for its program handle.
        const GLuint program = static_cast<display::Shader_GL*>(u.shader)->getHandle();
        const GLint location = glGetUniformLocation(program, u.name);
        // A shader file may leave a texture unread, and the compiler then drops its sampler.
        if (u.sampler && location == -1)
            continue;
        ASSERT_NE(location, -1) << u.name;
        if (u.sampler) {
            GLint value = -1;
            glGetUniformiv(program, location, &value);
            // The unit is stored as a float in the table and compared as an integer.
            EXPECT_EQ(value, static_cast<GLint>(u.value)) << u.name;
        } else {
            GLfloat value = -1.0f;
            glGetUniformfv(program, location, &value);
            EXPECT_FLOAT_EQ(value, u.value) << u.name;
        }
    }
    // The reads above must raise no GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PipelineGl, PassZeroChangesNoState)
{
    addCommon();
    clear = add(new Clear());
    setupAll();
    // A whole frame first, then blending and the clear colour are changed so the capture holds
    // values Clear did not set.
    renderFrame(1.0f);
    glEnable(GL_BLEND);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    const GlState before = GlState::capture();
    clear->renderPass(1.0f, 0.1f, 0.001f, 0);
    for (int pass : {1, 2, 3, 6})
        clear->renderPass(1.0f, 0.1f, 0.001f, pass);
    // Passes 0, 1, 2, 3 and 6 of Clear must leave every captured value as it was.
    EXPECT_TRUE(GlState::capture() == before);
}

TEST_F(PipelineGl, FlashWhitensTheCompositeAtItsStartAndChangesNothingAfterItsFlashes)
{
    BoxScene* box = addScene();
    box->emissive = 1.0f;
    // Flash spans 0 to 100 over a fully emissive grey box.
    Flash* flash = add(new Flash(), 0.0f, 100.0f);
    setupAll();

    // Time 0.001 is a fraction of 1e-5, alpha near 1.5, so every sampled pixel is almost white.
    renderFrame(0.001f);
    const zolvane::test::PixelReader white = readPixels("flash_start");
    for (auto [x, y] : {std::pair{5, 5}, std::pair{160, 90}, std::pair{315, 175}})
        EXPECT_GT(white.at(x, y).x + white.at(x, y).y + white.at(x, y).z, 2.97f) << x << "," << y;

    // Halfway through the first flash a three-quarter white blends over the grey composite.
    renderFrame(100.0f / 104.0f);
    // 100/104 is a fraction of 1/104, alpha 0.75: 0.75 white plus 0.25 of the grey 0.5 gives
    // 0.875.
    const kelmora::Vector4f faded = readPixels("flash_fading").at(160, 90);
    EXPECT_NEAR(faded.x, 0.75f + 0.25f * 0.5f, 0.02f);
    EXPECT_NEAR(faded.z, 0.75f + 0.25f * 0.5f, 0.02f);

    // At 50 the fraction 0.5 gives alpha -33; moving Flash's span past the frame gives the same
    // picture without Flash, which must match exactly.
    renderFrame(50.0f);
    const zolvane::test::PixelReader half = readPixels("flash_half");
    flash->setSpan(200.0f, 300.0f);
    renderFrame(50.0f);
    const zolvane::test::PixelReader without = readPixels("flash_none");
    for (auto [x, y] : {std::pair{5, 5}, std::pair{160, 90}}) {
        EXPECT_EQ(half.rgba(x, y), without.rgba(x, y)) << x << "," << y;
    }
    EXPECT_NEAR(brightness(without.at(160, 90)), 0.5f, 0.02f);
}

TEST_F(PipelineGl, FlashTurnsOffDepthTestAndCullingAndLoadsTheIdentityProjectionInEveryPass)
{
    // Flash alone, with no Common, is enough for its state changes.
    Flash* flash = add(new Flash());
    setupAll();
    for (int pass = 0; pass < 8; ++pass) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        display::setPerspective(1.0f, 2.0f, 1.0f, 10.0f);
        flash->renderPass(1.0f, 0.01f, 0.5f, pass);
        const GlState s = GlState::capture();
        EXPECT_FALSE(s.depthTest) << pass;
        EXPECT_FALSE(s.cullFace) << pass;
        EXPECT_TRUE(GlState::isIdentity(s.projection)) << pass;
        // Blending is on only after pass 7.
        EXPECT_EQ(s.blend, pass == 7) << pass;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
