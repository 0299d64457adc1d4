// The beat-driven scenes drawn into a real window: where their geometry lands, how beats
// change it, which passes draw, and the shared state every pass writes.
#include <cmath>
#include <functional>
#include <vector>

#include "dis_display_glfw_testhook.h"
#include "dm_effect_fake.h"
#include "dm_effect_gl.h"
#include "dm_track_script.h"
#include "dis_shader_gl.h"
#include "zlv_clear.h"
#include "zlv_cube.h"
#include "zlv_neuro.h"
#include "zlv_projection.h"
#include "zlv_tunnel.h"

namespace {

using kelmora::Matrix4f;
using kelmora::Vector3f;
using kelmora::Vector4f;
using zolvane::test::applyScript;
using zolvane::test::cameraTrack;
using zolvane::test::colorTrack;
using zolvane::test::EffectGlTest;
using zolvane::test::PixelReader;
using zolvane::test::triggerTrack;
using zolvane::test::valueTrack;

using Pixel = std::function<bool(const Vector4f&)>;

bool isBlack(const Vector4f& p)
{
    return p.x < 0.02f && p.y < 0.02f && p.z < 0.02f;
}

// Pixels of the rectangle [x0, x1) x [y0, y1) that match.
int count(const PixelReader& pixels, const Pixel& match, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
{
    if (x1 < 0)
        x1 = pixels.width();
    if (y1 < 0)
        y1 = pixels.height();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(pixels.at(x, y)) ? 1 : 0;
    return n;
}

int countLit(const PixelReader& pixels)
{
    return count(pixels, [](const Vector4f& p) { return !isBlack(p); });
}

// Pixels that differ between two pictures of the same size.
int countDiffering(const PixelReader& a, const PixelReader& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.rgba(x, y) != b.rgba(x, y) ? 1 : 0;
    return n;
}

// Mean column of the matching pixels.
float meanColumn(const PixelReader& pixels, const Pixel& match)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (match(pixels.at(x, y))) {
                sum += x;
                ++n;
            }
    return n > 0 ? static_cast<float>(sum / n) : -1.0f;
}

class BeatsGl : public EffectGlTest {
protected:
    // Runs one pass of the effect alone over a cleared window, as the engine would in a frame.
    void runPass(quarnel::Effect* effect, float time, int pass)
    {
        sDisplay->setFBO(nullptr);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect->updatePlugins(time);
        effect->renderPass(time, 1.0f / 60.0f, time / 1000.0f, pass);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << pass;
    }

    // Checks each pass alone: only pass 4 reaches the window (pass 5 adds lights to the light
    // buffer, which does not exist here), and expectShared sees what the pass wrote over the
    // poisoned view and ball of a camera effect.
    void expectOnlyPassFourDraws(quarnel::Effect* effect, float time, const std::string& name, bool writesView,
                                 const std::function<void(int)>& expectShared)
    {
        for (int pass = 0; pass < 8; ++pass) {
            if (writesView) {
                common->mViewMatrix = zolvane::test::poisonMatrix();
                common->mBallPosition = Vector3f(99.0f, 99.0f, 99.0f);
            }
            runPass(effect, time, pass);
            const PixelReader pixels = readPixels(name + "_pass" + std::to_string(pass));
            if (pass == 4)
                EXPECT_GT(countLit(pixels), 1000) << name;
            else
                EXPECT_EQ(countLit(pixels), 0) << name << " pass " << pass;
            expectShared(pass);
        }
    }

    // The state the drawing pass leaves for the effects after it.
    void expectGeometryPassState()
    {
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
    }
    // What the last point light was given: its uniforms and, as the current colour, its colour.
    void expectLastLight(const Vector3f& position, const Vector3f& colour, const Matrix4f& view)
    {
        const GLuint program = static_cast<display::Shader_GL*>(common->mLightShader)->getHandle();
        GLfloat value[16] = {};
        glGetUniformfv(program, glGetUniformLocation(program, "lightpos"), value);
        zolvane::test::expectVectorNear(Vector3f(value[0], value[1], value[2]), position, 1e-4f);
        glGetUniformfv(program, glGetUniformLocation(program, "lightsize"), value);
        EXPECT_FLOAT_EQ(value[0], 0.01f);
        glGetUniformfv(program, glGetUniformLocation(program, "power"), value);
        EXPECT_FLOAT_EQ(value[0], 100.0f);
        glGetUniformfv(program, glGetUniformLocation(program, "cameramatrix"), value);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(value[i], view.m[i], 1e-5f) << i;
        GLfloat current[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, current);
        zolvane::test::expectVectorNear(Vector3f(current[0], current[1], current[2]), colour, 1e-3f);
    }
};

// ---- Cube

const Vector3f kCubeCamera(0.0f, 1.2f, 4.0f);

Cube* withCubeTracks(Cube* cube)
{
    applyScript(*cube, cameraTrack("camera", kCubeCamera) + colorTrack("color", 0.0f, 0.0f, 1.0f) +
                           colorTrack("color2", 0.0f, 1.0f, 0.0f));
    return cube;
}

bool isBlue(const Vector4f& p)
{
    return p.z > 0.8f && p.x < 0.2f && p.y < 0.2f;
}

bool isRedFlash(const Vector4f& p)
{
    return p.x > 0.6f && p.z < 0.4f && p.y < 0.1f;
}

TEST_F(BeatsGl, CubeRollsInTheMiddleOfItsViewOverTheFloorAndFlashesRedOnABeat)
{
    addCommon();
    Cube* cube = withCubeTracks(add(new Cube()));
    applyScript(*common, triggerTrack("beat it", 0.08f, 10.0f, 1));
    setupAll();

    renderFrame(0.05f, 0.05f);
    PixelReader quiet = readPixels("cube_quiet");
    // The blue cube a little below the middle, the green corner cubes on it.
    EXPECT_GT(count(quiet, isBlue, 140, 80, 180, 125), 600);
    EXPECT_GT(count(quiet, [](const Vector4f& p) { return p.y > 0.8f && p.x < 0.2f && p.z < 0.2f; }), 20);
    EXPECT_EQ(count(quiet, isRedFlash), 0);
    // The grey floor runs away below the cube between the orange bars.
    const Vector4f floor = quiet.at(160, 175);
    EXPECT_NEAR(floor.x, 0.2f, 0.02f);
    EXPECT_NEAR(floor.z, 0.2f, 0.02f);
    EXPECT_GT(count(
                  quiet, [](const Vector4f& p) { return p.x > 0.9f && p.y > 0.5f && p.y < 0.7f && p.z < 0.4f; }, 0, 135,
                  320, 180),
              50);
    // The top is empty sky.
    EXPECT_EQ(count(
                  quiet, [](const Vector4f& p) { return !isBlack(p); }, 0, 0, 320, 40),
              0);

    // The beat's frame: mostly red, falling back to blue over a quarter second.
    renderFrame(0.1f, 0.05f);
    EXPECT_FLOAT_EQ(cube->getJump(), 0.7f);
    PixelReader beat = readPixels("cube_beat");
    EXPECT_GT(count(beat, isRedFlash, 140, 80, 180, 125), 600);
    EXPECT_EQ(count(beat, isBlue, 140, 80, 180, 125), 0);
    for (float t = 0.15f; t < 0.5f; t += 0.05f)
        renderFrame(t, 0.05f);
    EXPECT_EQ(cube->getJump(), 0.0f);
    PixelReader after = readPixels("cube_after");
    EXPECT_GT(count(after, isBlue), 600);
    EXPECT_EQ(count(after, isRedFlash), 0);
}

TEST_F(BeatsGl, CubeDrawsOnlyInPassFourAndWritesTheViewInEveryPass)
{
    addCommon();
    Cube* cube = withCubeTracks(add(new Cube()));
    setupAll();
    const float t = 0.2f;
    expectOnlyPassFourDraws(cube, t, "cube", true, [&](int pass) {
        const float* m = common->mViewMatrix.m;
        zolvane::test::expectVectorNear(Vector3f(m[12], m[13], m[14]), Cube::getShake(t) - kCubeCamera);
        if (pass == 4) {
            expectGeometryPassState();
            zolvane::test::expectVectorNear(common->mLightPosition, Cube::getRollPosition(t));
        }
    });
}

TEST_F(BeatsGl, CubeLightRidesOnTheCubeInItsColour)
{
    // The pipeline's set-up makes the buffers a light needs; the light pass then runs alone,
    // so nothing after it changes the current colour.
    addCommon();
    add(new Clear());
    Cube* cube = withCubeTracks(add(new Cube()));
    setupAll();
    renderFrame(0.3f);
    runPass(cube, 0.3f, 5);
    expectLastLight(Cube::getRollPosition(0.3f), Vector3f(0.0f, 0.0f, 1.0f), common->mViewMatrix);
}

// ---- Tunnel

std::string tunnelTracks(const std::string& complete)
{
    return colorTrack("color", 0.0f, 0.6f, 0.0f) + colorTrack("color2", 0.0f, 0.0f, 1.0f) +
           valueTrack("complete", complete) + valueTrack("glow", "0");
}

bool isWall(const Vector4f& p)
{
    return p.y > 0.5f && p.x < 0.1f && p.z < 0.1f;
}

bool isFlashedEdge(const Vector4f& p)
{
    return p.x > 0.8f && p.y > 0.6f && p.z < 0.6f;
}

TEST_F(BeatsGl, TunnelWallsSurroundTheViewAndABeatFlashesTwoEdgeStrips)
{
    addCommon();
    Tunnel* tunnel = add(new Tunnel());
    applyScript(*tunnel, tunnelTracks("1"));
    applyScript(*common, triggerTrack("beat it", 0.08f, 10.0f, 1));
    setupAll();

    renderFrame(0.05f, 0.05f);
    PixelReader quiet = readPixels("tunnel_quiet");
    // Walls in all four borders of the picture, blue edges over them.
    EXPECT_GT(count(quiet, isWall, 0, 0, 40, 180), 1000);
    EXPECT_GT(count(quiet, isWall, 280, 0, 320, 180), 1000);
    EXPECT_GT(count(quiet, isWall, 0, 0, 320, 25), 1000);
    EXPECT_GT(count(quiet, isWall, 0, 155, 320, 180), 1000);
    EXPECT_GT(count(quiet, [](const Vector4f& p) { return p.z > 0.8f && p.x < 0.1f; }), 500);
    EXPECT_EQ(count(quiet, isFlashedEdge), 0);

    renderFrame(0.1f, 0.05f);
    EXPECT_EQ(tunnel->getFlash(), 1.0f);
    PixelReader beat = readPixels("tunnel_beat");
    EXPECT_GT(count(beat, isFlashedEdge), 200);
    for (float t = 0.15f; t < 0.5f; t += 0.05f)
        renderFrame(t, 0.05f);
    EXPECT_EQ(count(readPixels("tunnel_after"), isFlashedEdge), 0);
}

TEST_F(BeatsGl, TunnelDrawsOnlyInPassFourAndWritesViewBallAndRings)
{
    addCommon();
    Tunnel* tunnel = add(new Tunnel());
    applyScript(*tunnel, tunnelTracks("1") + valueTrack("ball", "0.5"));
    setupAll();
    const float t = 0.2f;
    expectOnlyPassFourDraws(tunnel, t, "tunnel", true, [&](int pass) {
        zolvane::test::expectMatrixNear(common->mViewMatrix, Tunnel::getViewMatrix(t));
        zolvane::test::expectVectorNear(common->mBallPosition, Tunnel::getBallPosition(t, 0.5f));
        if (pass == 4) {
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
            GLfloat width = 0.0f;
            glGetFloatv(GL_LINE_WIDTH, &width);
            EXPECT_EQ(width, 3.0f);
            for (int i = 0; i < 8; ++i)
                zolvane::test::expectMatrixNear(common->mRingMatrices[i], Tunnel::getRingMatrix(i));
        }
    });
}

TEST_F(BeatsGl, TunnelDrawsTheWholeTubeForAHugeCompleteValueAndCopesWithAnUndefinedOne)
{
    // One tunnel per second of demo time, each with its own "complete", all at local time 0.3.
    addCommon();
    const char* const completes[] = {"1", "1e30", "nan"};
    for (int i = 0; i < 3; ++i)
        applyScript(*add(new Tunnel(), static_cast<float>(i), static_cast<float>(i) + 1.0f),
                    tunnelTracks(completes[i]));
    setupAll();
    renderFrame(0.3f);
    const PixelReader whole = readPixels("tunnel_complete_1");
    EXPECT_GT(countLit(whole), 50000);

    renderFrame(1.3f);
    const PixelReader huge = readPixels("tunnel_complete_1e30");
    EXPECT_EQ(countDiffering(huge, whole), 0);

    // Nothing of the tube ahead; the frame ends normally.
    renderFrame(2.3f);
    EXPECT_EQ(countLit(readPixels("tunnel_complete_nan")), 0);
}

TEST_F(BeatsGl, TunnelStillLeavesOutHiddenStretchesAfterAFullScreenToggle)
{
    // Alt+Enter remakes the GL context: the queries that find the hidden stretches are made
    // again in the new one, so the tube draws as before, in full screen and back.
    addCommon();
    Tunnel* tunnel = add(new Tunnel());
    applyScript(*tunnel, tunnelTracks("1"));
    setupAll();
    const float t = 0.5f; // the tube winds out of sight: stretches are left out
    renderFrame(t);
    const PixelReader before = readPixels("tunnel_before_toggle");
    const int leftOut = tunnel->getStretchesLeftOut();
    EXPECT_GT(leftOut, 0);
    for (const bool fullscreen : {true, false}) {
        zolvane::display::DisplayGLFW::TestHook::altEnter(*sDisplay);
        sDisplay->runFrame();
        ASSERT_EQ(sDisplay->getWindowMode().fullscreen, fullscreen);
        renderFrame(t);
        EXPECT_GT(tunnel->getStretchesLeftOut(), 0) << "full screen " << fullscreen;
    }
    ASSERT_EQ(sDisplay->getWindowMode().width, kWidth);
    ASSERT_EQ(sDisplay->getWindowMode().height, kHeight);
    EXPECT_EQ(tunnel->getStretchesLeftOut(), leftOut);
    const PixelReader after = readPixels("tunnel_after_toggle");
    EXPECT_EQ(countDiffering(after, before), 0);
}

// ---- Neuro

bool isNeutral(const Vector4f& p)
{
    return p.y > 0.5f && p.x < 0.2f;
}

bool isGlowing(const Vector4f& p)
{
    return p.x > 0.5f && p.y < 0.2f;
}

// Looking from +z at the origin; no camera effect runs, so the view stays.
void lookAtOrigin(Common* common)
{
    common->mViewMatrix.setLookAt(Vector3f(0.0f, 0.0f, 4.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
}

TEST_F(BeatsGl, NetworkSitsAtTheBallInTheNeutralColourAndGlowsAllOverWithoutPulseLength)
{
    addCommon();
    Neuro* neuro = add(new Neuro());
    applyScript(*neuro, colorTrack("neutral color", 0.0f, 1.0f, 0.0f) + colorTrack("glow color", 1.0f, 0.0f, 0.0f) +
                            valueTrack("width", "0.05") + valueTrack("length", "1000") + valueTrack("emissive", "0.5") +
                            valueTrack("glow", "0.2"));
    setupAll();
    lookAtOrigin(common);

    renderFrame(0.5f);
    const PixelReader centred = readPixels("neuro_centred");
    // Sharp pulses miss every sample: thin neutral tubes and the nodes around the middle.
    const int neutral = count(centred, isNeutral);
    EXPECT_GT(neutral, 300);
    EXPECT_LT(count(centred, isGlowing), neutral / 50);
    EXPECT_NEAR(meanColumn(centred, isNeutral), 160.0f, 25.0f);
    EXPECT_EQ(count(
                  centred, [](const Vector4f& p) { return !isBlack(p); }, 0, 0, 30, 180),
              0);

    // The ball moved to the right takes the network with it.
    common->mBallPosition = Vector3f(1.5f, 0.0f, 0.0f);
    renderFrame(0.5f);
    const PixelReader moved = readPixels("neuro_moved");
    EXPECT_NEAR(meanColumn(moved, isNeutral) - meanColumn(centred, isNeutral),
                1.5f / 4.0f / std::tan(kelmora::degToRad(22.5f)) * 90.0f, 15.0f);

    // Without length every sample sums all sixteen pulses: the tubes glow and thicken.
    common->mBallPosition = Vector3f(0.0f, 0.0f, 0.0f);
    applyScript(*neuro, valueTrack("length", "0"));
    renderFrame(0.5f);
    const PixelReader glowing = readPixels("neuro_glowing");
    EXPECT_GT(count(glowing, isGlowing), 2 * neutral);
}

TEST_F(BeatsGl, NetworkDrawsOnlyInPassFourAndOnlyReadsTheSharedView)
{
    addCommon();
    Neuro* neuro = add(new Neuro());
    applyScript(*neuro, colorTrack("neutral color", 1.0f, 0.0f, 1.0f) + colorTrack("glow color", 1.0f, 0.0f, 1.0f) +
                            valueTrack("width", "0.05"));
    setupAll();
    lookAtOrigin(common);
    const Matrix4f view = common->mViewMatrix;
    expectOnlyPassFourDraws(neuro, 0.5f, "neuro", false, [&](int pass) {
        // It only reads the shared view and ball.
        zolvane::test::expectMatrixNear(common->mViewMatrix, view, 0.0f);
        zolvane::test::expectVectorNear(common->mBallPosition, Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
        if (pass == 4)
            expectGeometryPassState();
    });
}

TEST_F(BeatsGl, NetworkLightIsWhiteAtTheBall)
{
    addCommon();
    add(new Clear());
    Neuro* neuro = add(new Neuro());
    setupAll();
    lookAtOrigin(common);
    common->mBallPosition = Vector3f(0.5f, -0.25f, 1.0f);
    runPass(neuro, 0.3f, 5);
    expectLastLight(Vector3f(0.5f, -0.25f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f), common->mViewMatrix);
}

TEST_F(BeatsGl, NetworkFollowsTheTunnelsBallAheadOfItsCamera)
{
    addCommon();
    Neuro* neuro = add(new Neuro());
    Tunnel* tunnel = add(new Tunnel());
    applyScript(*neuro, colorTrack("neutral color", 1.0f, 0.0f, 1.0f) + colorTrack("glow color", 1.0f, 0.0f, 1.0f) +
                            valueTrack("width", "0.05"));
    applyScript(*tunnel, tunnelTracks("1") + valueTrack("ball", "0.5"));
    setupAll();
    renderFrame(0.2f);
    const PixelReader pixels = readPixels("neuro_in_tunnel");
    const Pixel magenta = [](const Vector4f& p) { return p.x > 0.6f && p.z > 0.6f && p.y < 0.2f; };
    // Half of 8 units ahead, the network is near the middle of the tunnel's view.
    EXPECT_GT(count(pixels, magenta, 60, 30, 200, 170), 3000);
    EXPECT_EQ(count(pixels, magenta, 260, 0, 320, 180), 0);
}

// ---- What the geometry pass leaves in the shader

// The uniform's value in the shader's program (up to sixteen floats).
std::vector<float> uniformOf(display::Shader* shader, const char* name, int size)
{
    const GLuint program = static_cast<display::Shader_GL*>(shader)->getHandle();
    const GLint location = glGetUniformLocation(program, name);
    EXPECT_GE(location, 0) << name;
    GLfloat value[16] = {};
    glGetUniformfv(program, location, value);
    return std::vector<float>(value, value + size);
}

float floatUniform(display::Shader* shader, const char* name)
{
    return uniformOf(shader, name, 1)[0];
}

void expectMatrixUniform(display::Shader* shader, const char* name, const Matrix4f& expected)
{
    const std::vector<float> value = uniformOf(shader, name, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(value[i], expected.m[i], 1e-4f) << name << " element " << i;
}

void expectTransforms(display::Shader* shader, const Matrix4f& modelView)
{
    expectMatrixUniform(shader, "projectmatrix", getSceneProjection(320.0f / 180.0f));
    expectMatrixUniform(shader, "cameramatrix", modelView);
    expectMatrixUniform(shader, "normalmatrix", modelView);
}

TEST_F(BeatsGl, GeometryPassGivesTheShaderTheSurfaceAndTransformsOfEachScene)
{
    // One second each for the cube, the tunnel and the network, with a beat just before each
    // frame and a takt before the cube's.
    const Vector3f secondCamera(-2.0f, 3.0f, 7.0f);
    addCommon();
    Cube* cube = withCubeTracks(add(new Cube(), 0.0f, 1.0f));
    applyScript(*cube, cameraTrack("camera2", secondCamera));
    Tunnel* tunnel = add(new Tunnel(), 1.0f, 2.0f);
    applyScript(*tunnel, colorTrack("color", 0.0f, 0.6f, 0.0f) + colorTrack("color2", 0.0f, 0.0f, 1.0f) +
                             valueTrack("complete", "1") + valueTrack("glow", "0.2"));
    Neuro* neuro = add(new Neuro(), 2.0f, 3.0f);
    applyScript(*neuro, colorTrack("neutral color", 0.0f, 1.0f, 0.0f) + colorTrack("glow color", 1.0f, 0.0f, 0.0f) +
                            valueTrack("emissive", "0.5") + valueTrack("glow", "0.25"));
    applyScript(*common, triggerTrack("beat it", 0.49f, 1.0f, 3) + triggerTrack("takt", 0.49f, 10.0f, 1));
    setupAll();

    // The takt's frame still draws the cube from the first camera; the passes after the
    // geometry look through the second one.
    const float t = 0.5f;
    renderFrame(t, 0.05f);
    Matrix4f shake;
    shake.setTransform(Cube::getShake(t), kelmora::Quatf(), Vector3f(1.0f, 1.0f, 1.0f));
    Matrix4f firstView;
    firstView.setInverseTransform(kCubeCamera, kelmora::Quatf(), Vector3f(1.0f, 1.0f, 1.0f));
    firstView.multiply(shake);
    Matrix4f cubeModel;
    cubeModel.setTransform(Cube::getRollPosition(t),
                           kelmora::Quatf(kelmora::Eulerf(Vector3f(Cube::getRollAngle(t), 0.0f, 0.0f), 0)),
                           Vector3f(1.0f, 1.0f, 1.0f));
    cubeModel.preMultiply(firstView);
    expectTransforms(cube->getShader(), cubeModel);
    EXPECT_FLOAT_EQ(floatUniform(cube->getShader(), "emissive"), 0.7f);
    EXPECT_FLOAT_EQ(floatUniform(cube->getShader(), "glow"), 0.3f);
    EXPECT_EQ(cube->getCameraIndex(), 1);
    const float* m = common->mViewMatrix.m;
    zolvane::test::expectVectorNear(Vector3f(m[12], m[13], m[14]), Cube::getShake(t) - secondCamera);

    // The tube is given in world coordinates; its edges glow by ("glow" + 1) x 0.75.
    renderFrame(1.0f + t, 0.05f);
    expectTransforms(tunnel->getShader(), Tunnel::getViewMatrix(t));
    EXPECT_FLOAT_EQ(floatUniform(tunnel->getShader(), "emissive"), 0.6f);
    EXPECT_FLOAT_EQ(floatUniform(tunnel->getShader(), "glow"), 0.9f);

    // The network swells on its beat's frame and the pulse falls after the drawing.
    renderFrame(2.0f + t, 0.05f);
    Matrix4f network = Neuro::getNetworkTransform(t, 1.0f, common->mBallPosition);
    network.preMultiply(common->mViewMatrix);
    expectTransforms(neuro->getShader(), network);
    EXPECT_FLOAT_EQ(floatUniform(neuro->getShader(), "emissive"), 0.5f);
    EXPECT_FLOAT_EQ(floatUniform(neuro->getShader(), "glow"), 0.25f);
    EXPECT_NEAR(neuro->getPulse(), 0.85f, 1e-6f);
}

// ---- Through the deferred pipeline

float brightness(const Vector4f& p)
{
    return (p.x + p.y + p.z) / 3.0f;
}

TEST_F(BeatsGl, ScenesReachTheWindowThroughTheGeometryBufferLitByTheirLights)
{
    // The cube in the first second, the network in the tunnel in the second.
    addCommon();
    add(new Clear());
    withCubeTracks(add(new Cube(), 0.0f, 1.0f));
    Neuro* neuro = add(new Neuro(), 1.0f, 2.0f);
    Tunnel* tunnel = add(new Tunnel(), 1.0f, 2.0f);
    applyScript(*neuro, colorTrack("neutral color", 0.5f, 0.5f, 0.5f) + colorTrack("glow color", 0.5f, 0.5f, 0.5f) +
                            valueTrack("width", "0.05"));
    applyScript(*tunnel, tunnelTracks("1") + valueTrack("ball", "0.5"));
    setupAll();

    renderFrame(0.2f);
    const PixelReader cube = readPixels("pipeline_cube");
    // The cube shows in its colour (partly emissive) and its light brightens the floor below it
    // more than the floor at the bottom corner of the strip.
    EXPECT_GT(count(
                  cube, [](const Vector4f& p) { return p.z > 0.5f && p.x < 0.3f; }, 130, 70, 190, 130),
              500);
    EXPECT_GT(brightness(cube.at(160, 150)), brightness(cube.at(120, 178)));
    EXPECT_EQ(count(
                  cube, [](const Vector4f& p) { return !isBlack(p); }, 0, 0, 320, 30),
              0);

    renderFrame(1.2f);
    const PixelReader network = readPixels("pipeline_network");
    EXPECT_GT(countLit(network), 30000);
    // The white light at the ball lights the grey network more than the walls far from it.
    EXPECT_GT(brightness(network.at(110, 100)), 0.3f);
}

} // namespace
