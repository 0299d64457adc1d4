// The image scenes drawn in a real window: streaks, logo boxes, the point cloud and the
// closing picture, the lines their set-up prints, the GL state of the passes they do not draw
// in, and what the logo's first frame finds made by its set-up.
#include "dm_effect_gl.h"
#include "dm_state_gl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "am_image.h"
#include "dis_shader_gl.h"
#include "km_angle.h"
#include "zlv_clear.h"
#include "zlv_end.h"
#include "zlv_logo.h"
#include "zlv_sky.h"
#include "zlv_zolvane.h"

namespace {

using kelmora::Matrix4f;
using kelmora::Vector3f;
using kelmora::Vector4f;
using zolvane::test::captureStdout;
using zolvane::test::EffectGlTest;
using zolvane::test::GlState;
using zolvane::test::PixelReader;

std::string colourTrack(const std::string& name, const Vector3f& c)
{
    return "<plugin type=\"color\" name=\"" + name + "\"><key time=\"0\" r=\"" + std::to_string(c.x) + "\" g=\"" +
           std::to_string(c.y) + "\" b=\"" + std::to_string(c.z) + "\"/></plugin>";
}

void readScript(quarnel::Effect* effect, const std::string& tracks)
{
    const std::string script = "<effect>" + tracks + "</effect>";
    ASSERT_TRUE(effect->readScript(script.data(), script.size()));
}

bool near(const Vector4f& pixel, const Vector3f& c, float tolerance = 3.0f / 255.0f)
{
    return std::fabs(pixel.x - c.x) <= tolerance && std::fabs(pixel.y - c.y) <= tolerance &&
           std::fabs(pixel.z - c.z) <= tolerance;
}

bool black(const Vector4f& pixel)
{
    return pixel.x == 0.0f && pixel.y == 0.0f && pixel.z == 0.0f;
}

// Counts lit pixels; every lit one must pass the check.
int countLit(const PixelReader& pixels, const std::function<bool(const Vector4f&)>& check)
{
    int lit = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const Vector4f p = pixels.at(x, y);
            if (black(p))
                continue;
            ++lit;
            EXPECT_TRUE(check(p)) << x << "," << y << ": " << p.x << " " << p.y << " " << p.z;
        }
    return lit;
}

bool samePixels(const PixelReader& a, const PixelReader& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.rgba(x, y) != b.rgba(x, y))
                return false;
    return true;
}

// What the shared state record leaves out: the blend function and unit 0's texture.
struct BindingState {
    GLint blend[2];
    GLint texture;

    static BindingState capture()
    {
        BindingState s;
        glGetIntegerv(GL_BLEND_SRC, &s.blend[0]);
        glGetIntegerv(GL_BLEND_DST, &s.blend[1]);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        return s;
    }
    bool operator==(const BindingState& o) const
    {
        return blend[0] == o.blend[0] && blend[1] == o.blend[1] && texture == o.texture;
    }
};

// A state unlike what the effects set: every pass the effect does not draw in must keep it.
void expectPassesKeepState(quarnel::Effect* effect, std::initializer_list<int> ownPasses)
{
    for (int pass = 0; pass < 8; ++pass) {
        if (std::find(ownPasses.begin(), ownPasses.end(), pass) != ownPasses.end())
            continue;
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScalef(0.5f, 2.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 3.0f);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        const GlState before = GlState::capture();
        const BindingState bindings = BindingState::capture();
        effect->renderPass(1.0f, 0.02f, 0.5f, pass);
        EXPECT_TRUE(GlState::capture() == before) << effect->getName() << " pass " << pass;
        EXPECT_TRUE(BindingState::capture() == bindings) << effect->getName() << " pass " << pass;
    }
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

// What the last draw left in a uniform of the shader (up to 16 floats).
std::vector<float> uniformValues(display::Shader* shader, const char* name, int count)
{
    std::vector<float> values(16, 0.0f);
    const GLuint program = static_cast<display::Shader_GL*>(shader)->getHandle();
    const GLint location = glGetUniformLocation(program, name);
    EXPECT_GE(location, 0) << name;
    if (location >= 0)
        glGetUniformfv(program, location, values.data());
    values.resize(count);
    return values;
}

void expectMatrixUniform(display::Shader* shader, const char* name, const Matrix4f& expected)
{
    const std::vector<float> values = uniformValues(shader, name, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(values[i], expected.m[i], 1e-4f * (1.0f + std::fabs(expected.m[i]))) << name << " " << i;
}

// The interface of the scene's geometry shaders: 45 degrees over the window's aspect from 1 to
// 3200, view x model for positions and normals, the emissive and glow shares (a glow below 0:
// the shader takes it from the vertices).
void expectGeometryUniforms(display::Shader* shader, const Matrix4f& modelView, float emissive, float glow)
{
    ASSERT_NE(shader, nullptr);
    Matrix4f projection;
    projection.setPerspective(kelmora::degToRad(45.0f), 320.0f / 180.0f, 1.0f, 3200.0f);
    expectMatrixUniform(shader, "projectmatrix", projection);
    expectMatrixUniform(shader, "cameramatrix", modelView);
    expectMatrixUniform(shader, "normalmatrix", modelView);
    EXPECT_FLOAT_EQ(uniformValues(shader, "emissive", 1)[0], emissive);
    if (glow >= 0.0f) {
        EXPECT_FLOAT_EQ(uniformValues(shader, "glow", 1)[0], glow);
    }
}

// Counts the calls that set a uniform while it lives.
class UniformCounter {
public:
    UniformCounter()
    {
        sCalls = 0;
        mSaved = {__glewUniform1iv, __glewUniform1fv, __glewUniform3fv, __glewUniformMatrix4fv};
        sSaved = mSaved;
        __glewUniform1iv = [](GLint l, GLsizei n, const GLint* v) {
            ++sCalls;
            sSaved.i1(l, n, v);
        };
        __glewUniform1fv = [](GLint l, GLsizei n, const GLfloat* v) {
            ++sCalls;
            sSaved.f1(l, n, v);
        };
        __glewUniform3fv = [](GLint l, GLsizei n, const GLfloat* v) {
            ++sCalls;
            sSaved.f3(l, n, v);
        };
        __glewUniformMatrix4fv = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
            ++sCalls;
            sSaved.m4(l, n, t, v);
        };
    }
    ~UniformCounter()
    {
        __glewUniform1iv = mSaved.i1;
        __glewUniform1fv = mSaved.f1;
        __glewUniform3fv = mSaved.f3;
        __glewUniformMatrix4fv = mSaved.m4;
    }
    int calls() const { return sCalls; }

private:
    struct Functions {
        PFNGLUNIFORM1IVPROC i1;
        PFNGLUNIFORM1FVPROC f1;
        PFNGLUNIFORM3FVPROC f3;
        PFNGLUNIFORMMATRIX4FVPROC m4;
    };
    Functions mSaved;
    static inline Functions sSaved{};
    static inline int sCalls = 0;
};

kelmora::Matrix4f lookAt(const Vector3f& eye, const Vector3f& target)
{
    kelmora::Matrix4f view;
    view.setLookAt(eye, target, 0.0f);
    return view;
}

using ImageScenesGl = EffectGlTest;

TEST_F(ImageScenesGl, SkyDrawsFallingStreaksInItsTrackColour)
{
    addCommon();
    Sky* sky = add(new Sky());
    sky->setName("Sky");
    const Vector3f colour(0.2f, 0.8f, 0.4f);
    readScript(sky, colourTrack("color", colour));
    setupAll();
    // Close to the cylinder's wall, looking out at it.
    common->mViewMatrix = lookAt(Vector3f(0, 1000, 1700), Vector3f(0, 1000, 2000));

    renderFrame(0.1f);
    const PixelReader first = readPixels("sky_0.1");
    EXPECT_GT(countLit(first, [&](const Vector4f& p) { return near(p, colour); }), 200);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The streaks hang in the shared view itself, fully emissive, with a little glow.
    expectGeometryUniforms(sky->getShader(), common->mViewMatrix, 1.0f, 0.3f);

    renderFrame(0.2f);
    EXPECT_FALSE(samePixels(first, readPixels("sky_0.2")));
    // The field repeats every 2000 / 1300 seconds.
    renderFrame(0.1f + 2000.0f / 1300.0f);
    const PixelReader later = readPixels("sky_later");
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += first.rgba(x, y) != later.rgba(x, y);
    EXPECT_LT(differing, kWidth * kHeight / 200);

    expectPassesKeepState(sky, {4});
}

TEST_F(ImageScenesGl, LogoSettlesIntoThePictureAndOutShrinksItAway)
{
    addCommon();
    Logo* logo = add(new Logo(), 0.0f, 10.0f);
    logo->setName("Logo");
    const Vector3f arrived(1.0f, 0.6f, 0.2f);
    readScript(logo, colourTrack("color", arrived) + colourTrack("color2", Vector3f(0, 0, 1)));
    const std::string printed = captureStdout([&] { setupAll(); });
    EXPECT_EQ(printed, std::to_string(logo->getParticles().size()) + " particles found\n");
    EXPECT_GT(logo->getParticles().size(), 1000u);
    // Below the picture, looking up at it.
    common->mViewMatrix = lookAt(Vector3f(0, -22, -3), Vector3f(0, 0, -5));

    renderFrame(3.0f);
    const PixelReader settled = readPixels("logo_settled");
    EXPECT_GT(countLit(settled, [&](const Vector4f& p) { return near(p, arrived); }), 2000);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The glows go with the boxes; the last box's colour stays current, without one.
    Matrix4f modelView = Logo::modelMatrix();
    modelView.preMultiply(common->mViewMatrix);
    expectGeometryUniforms(logo->getShader(), modelView, 0.2f, -1.0f);
    float current[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_NEAR(current[0], arrived.x, 1e-6f);
    EXPECT_EQ(current[3], 1.0f);

    // On the way in the colours blend with "color2" and lie outside both.
    renderFrame(0.5f);
    const PixelReader flying = readPixels("logo_flying");
    EXPECT_GT(countLit(flying, [](const Vector4f&) { return true; }), 100);
    EXPECT_FALSE(samePixels(settled, flying));

    readScript(logo, "<plugin type=\"spline\" name=\"out\"><key time=\"0\" value=\"1\"/></plugin>");
    renderFrame(3.0f);
    EXPECT_EQ(countLit(readPixels("logo_out"), [](const Vector4f&) { return false; }), 0);

    expectPassesKeepState(logo, {4});
}

// The logo's set-up makes what its first frame would make at the start of its section, with
// the programme's picture of some 2600 boxes, which change their glow some 770 times: the
// frame's memory is there, and the frame sets the shader's uniforms once, not for each run of
// boxes of one glow (a software GL keeps a copy of its state for each). The set-up leaves the
// GL state and the target as it found them.
TEST_F(ImageScenesGl, LogoFramesFindTheirMemoryMadeAndSetTheirUniformsOnce)
{
    addCommon();
    add(new Clear(), 0.0f, 10.0f)->setName("Clear");
    setupAll();
    Logo* logo = add(new Logo(), 0.0f, 10.0f);
    logo->setName("Logo");
    const GlState state = GlState::capture();
    captureStdout([&] { logo->setup(); });
    logo->setSetUp(true);
    EXPECT_TRUE(GlState::capture() == state);

    int runs = 0;
    float glow = -1.0f;
    for (const auto& particle : logo->getParticles()) {
        const float g = particle->edge ? 0.8f : particle->glow;
        runs += g != glow;
        glow = g;
    }
    ASSERT_GT(runs, 500);
    const float* memory = logo->getBoxes().getVertex(0);
    ASSERT_NE(memory, nullptr);

    common->mViewMatrix = lookAt(Vector3f(0, -22, -3), Vector3f(0, 0, -5));
    for (float t : {0.0f, 0.5f, 3.0f}) {
        renderFrame(t);
        EXPECT_EQ(logo->getBoxes().getVertex(0), memory) << "at " << t;
        EXPECT_EQ(logo->getBoxes().size(), 24 * static_cast<int>(logo->getParticles().size()));
        UniformCounter counter;
        logo->renderPass(t, 1.0f / 60.0f, t / 10.0f, Logo::PASS_GEOMETRY);
        EXPECT_LE(counter.calls(), 5) << "at " << t;
    }
}

TEST_F(ImageScenesGl, ZolvaneGathersItsPointsAsTheSpanRuns)
{
    addCommon();
    Zolvane* cloud = add(new Zolvane(), 0.0f, 10.0f);
    cloud->setName("Zolvane");
    readScript(cloud, colourTrack("color", Vector3f(1.0f, 0.5f, 0.25f)));
    struct Silent : quarnel::EffectProgressUpdate {
        void update(float) override { ADD_FAILURE() << "no progress expected"; }
    } progress;
    cloud->setupWithProgress(progress);
    cloud->setSetUp(true);
    ASSERT_EQ(cloud->getParticles().size(), 20000u);

    // Before any weight is passed every colour is negative: nothing adds up.
    renderFrame(0.05f);
    EXPECT_EQ(countLit(readPixels("zolvane_start"), [](const Vector4f&) { return false; }), 0);

    renderFrame(5.0f);
    const PixelReader middle = readPixels("zolvane_middle");
    EXPECT_GT(countLit(middle, [](const Vector4f& p) { return p.x >= p.y && p.y >= p.z; }), 2000);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    // Its own camera (the track is empty: 0) at half the span, no glow, no emissive share.
    expectGeometryUniforms(cloud->getShader(), Zolvane::viewMatrix(0.0f, 0.5f), 0.0f, 0.0f);

    // A paused frame: the drift stands still, so the same picture again.
    const Vector3f before = cloud->getParticles()[123]->position;
    renderFrame(5.0f, 0.0f);
    EXPECT_TRUE(samePixels(middle, readPixels("zolvane_paused")));
    EXPECT_EQ(cloud->getParticles()[123]->position.x, before.x);

    expectPassesKeepState(cloud, {4, 5});
}

TEST_F(ImageScenesGl, EndShowsThePictureOnceTheStripsHaveDropped)
{
    addCommon();
    End* end = add(new End(), 0.0f, 10.0f);
    end->setName("End");
    EXPECT_EQ(captureStdout([&] { setupAll(); }), "w:1024, h:512\n");

    renderFrame(0.001f);
    EXPECT_EQ(countLit(readPixels("end_start"), [](const Vector4f&) { return false; }), 0);

    renderFrame(5.0f);
    const PixelReader shown = readPixels("end_middle");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint texture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(texture, 0);

    // The strips left of 1180 are in place in the picture's own colours (nearest texels).
    am::Image picture = sArchive->loadImage("end/end.png");
    int samples = 0;
    int matching = 0;
    for (int y = 2; y < kHeight; y += 7) {
        for (int x = 2; x < kWidth * 1100 / 1280; x += 7) {
            const int tx = static_cast<int>((x + 0.5f) / kWidth * picture->getWidth());
            const int ty = static_cast<int>((y + 0.5f) / kHeight * picture->getHeight());
            const unsigned char* texel = picture->getData() + (size_t(ty) * picture->getWidth() + tx) * 4;
            const Vector3f expected(texel[2] / 255.0f, texel[1] / 255.0f, texel[0] / 255.0f);
            ++samples;
            matching += near(shown.at(x, y), expected, 6.0f / 255.0f);
        }
    }
    EXPECT_GT(matching, samples * 95 / 100) << matching << " of " << samples;

    expectPassesKeepState(end, {7});
}

} // namespace
