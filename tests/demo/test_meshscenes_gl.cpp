/*
 * Drives the City, Terrain, Water, Neuro and Logo scenes through a real GL context and checks what
 * they draw and what they leave behind. Each test adds the shared common effect and scripts the
 * scene's tracks as small XML documents built by the string helpers. It then runs setupAll, sets
 * the shared view matrix and renders a whole frame or calls a single pass. Pixels are judged
 * through lit and litPixels on a read-back PixelReader, uniforms through Uniforms reading the GL
 * program, and GL state through GlState captures. disturbGlState runs before a geometry pass so
 * that expectGeometryPassState can tell the pass set the state itself.
 */
#include "dm_effect_gl.h"
#include "dm_state_gl.h"

#include <functional>
#include <string>
#include <vector>

#include "dis_shader_gl.h"
#include "dis_texture_gl.h"
#include "zlv_city.h"
#include "zlv_clear.h"
#include "zlv_logo.h"
#include "zlv_neuro.h"
#include "zlv_projection.h"
#include "zlv_terrain.h"
#include "zlv_water.h"

namespace {

using kelmora::Matrix4f;
using kelmora::Vector3f;
using kelmora::Vector4f;
using zolvane::test::EffectGlTest;
using zolvane::test::GlState;
using zolvane::test::PixelReader;
using MeshScenesGl = EffectGlTest;

// Wraps the tracks in one effect element and fails through ASSERT_TRUE when readScript rejects
// them; an ASSERT only returns from this helper, so the calling test goes on after a failure.
void applyScript(quarnel::Effect* effect, const std::string& tracks)
{
    // readScript gets the pointer and byte count of the whole string, so the text needs no
    // terminator.
    const std::string script = "<effect>" + tracks + "</effect>";
    ASSERT_TRUE(effect->readScript(script.data(), script.size()));
}

// One key at time 0, so the colour holds whatever time the plugins are evaluated at;
// std::to_string writes each channel with six decimals, e.g. 0.9 becomes 0.900000.
std::string colourTrack(const char* name, float r, float g, float b)
{
    return std::string("<plugin type=\"color\" name=\"") + name + "\"><key time=\"0\" r=\"" + std::to_string(r) +
           "\" g=\"" + std::to_string(g) + "\" b=\"" + std::to_string(b) + "\"/></plugin>";
}

// A spline with a single key at time 0, so the value holds at every time.
std::string valueTrack(const char* name, float value)
{
    return std::string("<plugin type=\"spline\" name=\"") + name + "\"><key time=\"0\" value=\"" +
           std::to_string(value) + "\"/></plugin>";
}

// A camera standing still at the position, turned by the quaternion (x, y, z, w).
std::string cameraTrack(const Vector3f& eye, float qx, float qy, float qz, float qw)
{
    // Attributes v0 to v6 carry, in order, the eye's x, y and z and then the quaternion's x, y, z
    // and w.
    auto attribute = [](int i, float v) { return " v" + std::to_string(i) + "=\"" + std::to_string(v) + "\""; };
    return "<plugin type=\"camera\" name=\"camera\"><key time=\"0\"" + attribute(0, eye.x) + attribute(1, eye.y) +
           attribute(2, eye.z) + attribute(3, qx) + attribute(4, qy) + attribute(5, qz) + attribute(6, qw) +
           "/></plugin>";
}

// A view matrix from eye towards target through Matrix4f::setLookAt, with its last argument given
// as 0.
Matrix4f lookAt(const Vector3f& eye, const Vector3f& target)
{
    Matrix4f view;
    view.setLookAt(eye, target, 0.0f);
    return view;
}

bool lit(const Vector4f& pixel)
{
    return pixel.x + pixel.y + pixel.z > 0.03f;
}

// Visits every pixel of the read-back image, so the count is out of width times height.
int litPixels(const PixelReader& pixels)
{
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            count += lit(pixels.at(x, y)) ? 1 : 0;
    return count;
}

// What the effect last gave a uniform of its shader, read back from the GL program.
class Uniforms {
public:
    // The shader must be a Shader_GL; only its program handle is kept and queried on each read, so
    // a Uniforms must not outlive the program.
    explicit Uniforms(display::Shader* shader) : mProgram(static_cast<display::Shader_GL*>(shader)->getHandle()) {}

    float value(const char* name) const
    {
        // Sixteen zeroed floats leave room for a whole 4x4 matrix whatever the uniform's type, and
        // components the uniform lacks read back as 0.
        GLfloat v[16] = {};
        read(name, v);
        return v[0];
    }
    Vector3f vector(const char* name) const
    {
        GLfloat v[16] = {};
        read(name, v);
        return Vector3f(v[0], v[1], v[2]);
    }
    void expectMatrix(const char* name, const Matrix4f& expected) const
    {
        GLfloat v[16] = {};
        read(name, v);
        // Element i of the read-back array is compared with m[i], so both are taken in the order
        // Matrix4f stores its elements, each within 1e-4.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(v[i], expected.m[i], 1e-4f) << name << " element " << i;
    }

private:
    // A wrong name or a uniform the linker dropped gives location -1; the ASSERT then returns from
    // read, leaving v as the caller zeroed it.
    void read(const char* name, GLfloat* v) const
    {
        const GLint location = glGetUniformLocation(mProgram, name);
        ASSERT_GE(location, 0) << name;
        // Returns what the program holds now, which is the last value any code set on it.
        glGetUniformfv(mProgram, location, v);
    }

    GLuint mProgram;
};

// Each component within 1e-4, with what naming the vector in a failure.
void expectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The fixed-function current colour keeps the last glColor value after drawing, so it shows the
// last colour the effect set.
Vector3f currentColour()
{
    GLfloat c[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, c);
    return Vector3f(c[0], c[1], c[2]);
}

// The opposite of what a geometry pass sets, so the check shows the pass set it.
void disturbGlState()
{
    // Each of the three is the reverse of what expectGeometryPassState requires.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
}

void expectGeometryPassState(const std::string& what)
{
    // After a geometry pass: depth test and culling on, blending off and no program bound.
    const GlState after = GlState::capture();
    EXPECT_TRUE(after.depthTest) << what;
    EXPECT_TRUE(after.cullFace) << what;
    EXPECT_FALSE(after.blend) << what;
    EXPECT_EQ(after.program, 0) << what;
}

TEST_F(MeshScenesGl, CityDrawsItsRowOfHallsInTheTrackColourThroughTheSharedView)
{
    // City alone through a whole frame, the warm track colour and half glow, seen from (6, 3, 155)
    // towards (0, 1, 120).
    addCommon();
    City* city = add(new City());
    applyScript(city, colourTrack("valv color", 0.9f, 0.6f, 0.3f) + valueTrack("valv glow", 0.5f));
    setupAll();
    common->mViewMatrix = lookAt(Vector3f(6, 3, 155), Vector3f(0, 1, 120));
    renderFrame(1.0f);
    const PixelReader pixels = readPixels("city");

    const int count = litPixels(pixels);
    // Lit pixels must cover more than a twentieth and less than three quarters of the window, so
    // the halls neither vanish nor fill it.
    EXPECT_GT(count, kWidth * kHeight / 20);
    EXPECT_LT(count, kWidth * kHeight * 3 / 4);
    EXPECT_FALSE(lit(pixels.at(2, 2))) << "the sky stays black";
    // Every hall pixel is the track's colour, darker near the ground.
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3) {
            const Vector4f p = pixels.at(x, y);
            if (!lit(p))
                continue;
            // Shading that scales all three channels alike keeps the track's order red > green >
            // blue; the 0.91 ceiling leaves only rounding above the track's red of 0.9.
            EXPECT_GT(p.x, p.y) << x << "," << y;
            EXPECT_GT(p.y, p.z) << x << "," << y;
            EXPECT_LE(p.x, 0.91f);
        }
}

TEST_F(MeshScenesGl, CityAndTerrainGiveTheirShaderTheTracksTheWindowProjectionAndTheSharedView)
{
    addCommon();
    // Both scenes are added with a second argument of 5 and then driven by direct calls at time 2.
    City* city = add(new City(), 5.0f);
    Terrain* terrain = add(new Terrain(), 5.0f);
    // Distinct values, so that a swapped track or uniform shows.
    const std::string tracks = colourTrack("valv color", 0.9f, 0.6f, 0.3f) + valueTrack("valv emissive", 0.25f) +
                               valueTrack("valv glow", 0.75f);
    struct Case {
        MeshScene* effect;
        // The model of the last copy drawn: what "cameramatrix" holds after the pass.
        Vector3f position;
        Vector3f scale;
    };
    // The positions and scales are those of the last copy each scene draws, given here as numbers
    // rather than derived.
    const Case cases[] = {{city, Vector3f(0, -0.1f, 140), Vector3f(3, 1.5f, 1.5f)},
                          {terrain, Vector3f(0, -0.1f, -122.5f), Vector3f(3.5f, 3.5f, 3.5f)}};
    for (const Case& c : cases)
        applyScript(c.effect, tracks);
    setupAll();
    const Matrix4f view = lookAt(Vector3f(6, 3, 155), Vector3f(0, 1, 120));
    for (const Case& c : cases) {
        // Set again for each scene, so a scene's pass cannot hand a changed view on to the next
        // case.
        common->mViewMatrix = view;
        disturbGlState();
        // Evaluates the tracks at time 2 before the pass reads them, so the pass sees the scripted
        // colour, emissive and glow.
        c.effect->updatePlugins(2.0f);
        // Pass 4 is the pass these scenes draw their meshes in; its uniforms are read back below.
        c.effect->renderPass(2.0f, 0.016f, 0.002f, 4);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::string name = c.effect->getName();
        expectGeometryPassState(name);
        expectNear(currentColour(), Vector3f(0.9f, 0.6f, 0.3f), name + " colour");

        const Uniforms uniforms(c.effect->getShader());
        EXPECT_FLOAT_EQ(uniforms.value("emissive"), 0.25f) << name;
        EXPECT_FLOAT_EQ(uniforms.value("glow"), 0.75f) << name;
        // Both scenes are expected to use the scene projection for the window's aspect ratio.
        uniforms.expectMatrix("projectmatrix", getSceneProjection(float(kWidth) / float(kHeight)));
        Matrix4f modelView;
        // Model as translation, no turn and scale; preMultiply by the view gives view times model,
        // the expected cameramatrix.
        modelView.setTransform(c.position, kelmora::Quatf(), c.scale);
        modelView.preMultiply(view);
        uniforms.expectMatrix("cameramatrix", modelView);
        // The normal matrix is expected to equal the model-view itself, not its inverse transpose.
        uniforms.expectMatrix("normalmatrix", modelView);
    }
}

// A scene file without the effect's mesh draws nothing and raises nothing.
class UnnamedHalls : public MeshScene {
public:
    // City's scene file and placements, but a mesh name the file does not contain.
    UnnamedHalls() : MeshScene("city/objects.q3d", "Nobody", City::makePlacements()) {}
};

TEST_F(MeshScenesGl, AMeshNameTheSceneFileLacksDrawsNothing)
{
    addCommon();
    UnnamedHalls* halls = add(new UnnamedHalls());
    applyScript(halls, colourTrack("valv color", 1.0f, 1.0f, 1.0f));
    setupAll();
    // Meshes are still loaded, so the blank picture comes from the unmatched name and not from a
    // file that failed to load.
    EXPECT_FALSE(halls->getMeshes().empty());
    common->mViewMatrix = lookAt(Vector3f(6, 3, 155), Vector3f(0, 1, 120));
    renderFrame(1.0f);
    // Zero lit pixels: nothing is drawn, and the frame still completes.
    EXPECT_EQ(litPixels(readPixels("city_unnamed")), 0);
}

TEST_F(MeshScenesGl, TerrainDrawsTheGroundBelowTheHorizon)
{
    addCommon();
    Terrain* terrain = add(new Terrain());
    applyScript(terrain, colourTrack("valv color", 0.3f, 0.7f, 0.2f));
    setupAll();
    // From (0, 30, 40) looking down towards (0, 0, -60), the top row sees sky and the bottom row
    // ground.
    common->mViewMatrix = lookAt(Vector3f(0, 30, 40), Vector3f(0, 0, -60));
    renderFrame(1.0f);
    const PixelReader pixels = readPixels("terrain");
    // Every 16th column: top row black, bottom row lit and green-dominant, as the track's colour
    // (0.3, 0.7, 0.2) is.
    for (int x = 0; x < kWidth; x += 16) {
        EXPECT_FALSE(lit(pixels.at(x, 0))) << "sky at " << x;
        const Vector4f ground = pixels.at(x, kHeight - 1);
        EXPECT_TRUE(lit(ground)) << "ground at " << x;
        EXPECT_GT(ground.y, ground.x);
        EXPECT_GT(ground.y, ground.z);
    }
}

TEST_F(MeshScenesGl, WaterDrawsTheBallWithTheFlowerAtItsPoleAndLeavesCullingOn)
{
    addCommon();
    Water* water = add(new Water());
    // An unturned camera at the origin, with the flower's colour2 red-heavy and the water's colour
    // blue-heavy, so either can be told by its channels.
    applyScript(water, cameraTrack(Vector3f(0, 0, 0), 0, 0, 0, 1) + colourTrack("color", 0.0f, 0.3f, 0.7f) +
                           colourTrack("color2", 1.0f, 0.8f, 0.2f) + valueTrack("flowerIntensity", 1.0f) +
                           valueTrack("ringSize", 0.6f));
    setupAll();
    ASSERT_NE(water->getSphere(), nullptr);
    renderFrame(2.0f);
    const PixelReader pixels = readPixels("water");

    // The window's centre sees the pole, where the flower shows; 62 pixels to the right is outside
    // the flower, where the water's blue shows.
    const Vector4f pole = pixels.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(pole.x, pole.z) << "the flower's colour at the pole";
    const Vector4f water_ = pixels.at(kWidth / 2 + 62, kHeight / 2);
    EXPECT_GT(water_.z, water_.x) << "the water's colour beside the flower";
    // Two opposite corners stay black, so the ball does not fill the window.
    EXPECT_FALSE(lit(pixels.at(2, 2)));
    EXPECT_FALSE(lit(pixels.at(kWidth - 3, kHeight - 3)));

    // Pass 4 alone: what it leaves for the effects behind it.
    glDisable(GL_CULL_FACE);
    // Culling was turned off just before, so culling found on afterwards was set by the pass.
    water->renderPass(2.0f, 0.016f, 0.002f, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Besides culling, pass 4 must leave no program, array buffer or element buffer bound.
    const GlState after = GlState::capture();
    EXPECT_TRUE(after.cullFace);
    EXPECT_EQ(after.program, 0);
    EXPECT_EQ(after.arrayBuffer, 0);
    EXPECT_EQ(after.elementBuffer, 0);
}

TEST_F(MeshScenesGl, WaterGivesItsShadersTheTracksAtLocalTimeInTheSpheresFrame)
{
    addCommon();
    // Added with a start of 5, so the frame at demo time 7 runs the effect at local time 2.
    Water* water = add(new Water(), 5.0f);
    applyScript(water, cameraTrack(Vector3f(1, 2, 3), 0, 0, 0, 1) + colourTrack("color", 0.1f, 0.2f, 0.7f) +
                           colourTrack("color2", 0.9f, 0.8f, 0.3f) + valueTrack("flowerIntensity", 0.4f) +
                           valueTrack("ringSize", 0.35f) + valueTrack("pelare", 0.5f));
    setupAll();
    disturbGlState();
    // Demo time 7 is local time 2.
    renderFrame(7.0f);
    // disturbGlState ran before the frame, so this shows the water's passes set the geometry state
    // themselves.
    expectGeometryPassState("water");

    // A camera at (1, 2, 3) that is not turned sees the world shifted by minus its position.
    Matrix4f view;
    // An unturned camera's view is the translation by minus its position with unit scale.
    view.setTransform(Vector3f(-1, -2, -3), kelmora::Quatf(), Vector3f(1, 1, 1));
    // Water's own model matrix, the same for the ball and the pillar.
    Matrix4f modelView = Water::getModelMatrix();
    modelView.preMultiply(view);
    const Matrix4f projection = getSceneProjection(float(kWidth) / float(kHeight));

    const Uniforms ball(water->getWaterShader());
    // waveTime carries local time: 7 minus the start of 5 gives 2.
    EXPECT_FLOAT_EQ(ball.value("waveTime"), 2.0f);
    // The ball's glow 0 and emissive 1 come from no track, so the effect is expected to set them
    // itself.
    EXPECT_FLOAT_EQ(ball.value("glow"), 0.0f);
    EXPECT_FLOAT_EQ(ball.value("emissive"), 1.0f);
    EXPECT_FLOAT_EQ(ball.value("ringSize"), 0.35f);
    EXPECT_FLOAT_EQ(ball.value("flowerIntensity"), 0.4f);
    expectNear(ball.vector("color0"), Vector3f(0.1f, 0.2f, 0.7f), "color0");
    expectNear(ball.vector("color1"), Vector3f(0.9f, 0.8f, 0.3f), "color1");
    ball.expectMatrix("projectmatrix", projection);
    ball.expectMatrix("cameramatrix", modelView);
    ball.expectMatrix("normalmatrix", modelView);

    const Uniforms pillar(water->getPillarShader());
    // The pillar gets glow 0.6 and emissive 0.3, also from no track, and the same three matrices
    // as the ball.
    EXPECT_FLOAT_EQ(pillar.value("glow"), 0.6f);
    EXPECT_FLOAT_EQ(pillar.value("emissive"), 0.3f);
    pillar.expectMatrix("projectmatrix", projection);
    pillar.expectMatrix("cameramatrix", modelView);
    pillar.expectMatrix("normalmatrix", modelView);
    // The pillar's top is white.
    expectNear(currentColour(), Vector3f(1, 1, 1), "colour after the pillar");
}

// Seen from the side, a quarter turn about y: the ball is out of sight and the pillar
// crosses the picture with its foot on the right.
class WaterPillarGl : public EffectGlTest {
protected:
    PixelReader renderPillar(float height, const std::string& name)
    {
        // Only the camera and the pillar's height are scripted; the quaternion's y and w are both
        // the sine and cosine of 45 degrees, half the quarter turn.
        addCommon();
        Water* water = add(new Water());
        applyScript(water,
                    cameraTrack(Vector3f(10, 0, -10), 0, 0.7071068f, 0, 0.7071068f) + valueTrack("pelare", height));
        setupAll();
        renderFrame(1.0f);
        return readPixels(name);
    }
};

TEST_F(WaterPillarGl, RisesFromGreyAtItsFootToWhiteAtItsTop)
{
    // At height 0.5: row 5 at the top stays black, the middle is lit, and the top and foot are
    // sampled an eighth in from the left and right.
    const PixelReader pixels = renderPillar(0.5f, "water_pillar");
    EXPECT_FALSE(lit(pixels.at(kWidth / 2, 5)));
    EXPECT_TRUE(lit(pixels.at(kWidth / 2, kHeight / 2)));
    const Vector4f top = pixels.at(kWidth / 8, kHeight / 2);
    const Vector4f foot = pixels.at(kWidth * 7 / 8, kHeight / 2);
    EXPECT_GT(top.x, foot.x);
    EXPECT_GT(foot.x, 0.45f);
    // Red and blue within 0.02 of each other mean grey; the foot's red above 0.45 keeps it from
    // being black.
    EXPECT_NEAR(top.x, top.z, 0.02f) << "grey, not tinted";
}

TEST_F(WaterPillarGl, LiesFlatAtHeightZero)
{
    // Height zero lights no pixel at all.
    EXPECT_EQ(litPixels(renderPillar(0.0f, "water_pillar_flat")), 0);
}

TEST_F(MeshScenesGl, ThroughThePipelineTheEmissiveShareOfHallsAndWaterReachesTheWindow)
{
    // Clear is added so the frame runs through the composite, and the halls are fully emissive so
    // they show their colour without any light.
    addCommon();
    add(new Clear());
    City* city = add(new City());
    Water* water = add(new Water());
    applyScript(city, colourTrack("valv color", 0.9f, 0.6f, 0.3f) + valueTrack("valv emissive", 1.0f));
    // Looking down -z from behind the row, the ball straight ahead beyond the halls.
    applyScript(water, cameraTrack(Vector3f(0, 4, 160), 0, 0, 0, 1) + colourTrack("color", 0.0f, 0.3f, 0.7f) +
                           colourTrack("color2", 1.0f, 0.8f, 0.2f) + valueTrack("flowerIntensity", 1.0f) +
                           valueTrack("ringSize", 0.2f));
    setupAll();
    renderFrame(1.0f);
    const PixelReader pixels = readPixels("pipeline_city_water");
    // More than a fiftieth of the window is lit, and the top-left corner stays black.
    EXPECT_GT(litPixels(pixels), kWidth * kHeight / 50);
    EXPECT_FALSE(lit(pixels.at(2, 2)));
    // The nearest hall stands below the middle in its own colour, the ball above it.
    const Vector4f hall = pixels.at(kWidth / 2, kHeight * 3 / 4);
    EXPECT_TRUE(lit(hall));
    EXPECT_GT(hall.x, hall.z);
    EXPECT_TRUE(lit(pixels.at(kWidth / 2, kHeight / 2 - 10)));
    EXPECT_FALSE(lit(pixels.at(kWidth / 2, kHeight - 3)));
}

TEST_F(MeshScenesGl, PassesOtherThanFourLeaveTheGlStateAlone)
{
    // No tracks are scripted; only the pass number matters here.
    addCommon();
    City* city = add(new City());
    Terrain* terrain = add(new Terrain());
    Water* water = add(new Water());
    setupAll();
    for (quarnel::Effect* effect : std::initializer_list<quarnel::Effect*>{city, terrain, water}) {
        for (int pass : {0, 1, 2, 3, 5, 6, 7}) {
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            // State that a geometry pass would change, plus a current colour, so any change a pass
            // makes shows in the comparison.
            glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
            const GlState before = GlState::capture();
            effect->renderPass(1.0f, 0.016f, 0.001f, pass);
            // Compares the whole capture through GlState's operator==, once for each effect and
            // pass.
            EXPECT_TRUE(GlState::capture() == before) << effect->getName() << " pass " << pass;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The scenes whose set-up ends with a frame of their geometry drawn unseen, so that the GL
// makes its code for their shaders and state in the loading instead of in the first frame of
// their section: the set-up draws into the geometry buffer, not into the window, and leaves the
// GL state, the current vertex values, the target and the shared view as it found them.
TEST_F(MeshScenesGl, SetUpsDrawTheirGeometryUnseenAndLeaveEverythingAsItWas)
{
    // Common and Clear are set up first, so the geometry target and position texture exist before
    // any scene is added.
    addCommon();
    add(new Clear());
    setupAll();
    // Each through a shared view that sees it (Water and Logo choose their own).
    const Matrix4f city = lookAt(Vector3f(6, 3, 155), Vector3f(0, 1, 120));
    const Matrix4f front = lookAt(Vector3f(0, 0, 6), Vector3f(0, 0, 0));
    struct Scene {
        const char* name;
        std::function<quarnel::Effect*()> make;
        Matrix4f view;
    };
    const std::vector<Scene> scenes = {
        {"City", [] { return new City(); }, city},    {"Terrain", [] { return new Terrain(); }, city},
        {"Water", [] { return new Water(); }, front}, {"Neuro", [] { return new Neuro(); }, front},
        {"Logo", [] { return new Logo(); }, front},
    };
    // Reads back the position texture as floats and counts texels whose alpha is exactly 1; the
    // geometry target is cleared to alpha 0 before each scene, so only written texels count.
    auto positions = [&] {
        std::vector<float> values(kWidth * kHeight * 4);
        static_cast<display::Texture_GL*>(common->mPositionTexture)->bind();
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, values.data());
        static_cast<display::Texture_GL*>(common->mPositionTexture)->unbind();
        int drawn = 0;
        for (size_t i = 3; i < values.size(); i += 4)
            drawn += values[i] == 1.0f;
        return drawn;
    };
    for (const auto& scene : scenes) {
        // The geometry target is cleared to zeros, depth included; the window is then cleared to a
        // distinct colour and read back as the reference picture.
        sDisplay->setFBO(common->mGeometryTarget);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sDisplay->setFBO(nullptr);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const PixelReader window = readPixels(std::string(scene.name) + "_window");
        // Odd values for depth, culling and colour, captured with the view and camera, so anything
        // setup changes and does not restore shows.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        common->mViewMatrix = scene.view;
        const Matrix4f view = common->mViewMatrix;
        const Matrix4f camera = common->mCameraMatrix;
        const GlState state = GlState::capture();

        // A span from 0 to 10; setup is called directly here rather than through setupAll.
        quarnel::Effect* effect = add(scene.make(), 0.0f, 10.0f);
        effect->setName(scene.name);
        // What setup prints is captured and thrown away.
        testing::internal::CaptureStdout();
        effect->setup();
        testing::internal::GetCapturedStdout();
        // Setup was called by hand, so the set-up flag is set here.
        effect->setSetUp(true);

        EXPECT_TRUE(GlState::capture() == state) << scene.name;
        // Exact equality of all 16 elements through std::equal, not a tolerance.
        EXPECT_TRUE(std::equal(view.m, view.m + 16, common->mViewMatrix.m)) << scene.name;
        EXPECT_TRUE(std::equal(camera.m, camera.m + 16, common->mCameraMatrix.m)) << scene.name;
        const PixelReader after = readPixels(std::string(scene.name) + "_after");
        int changed = 0;
        // Counts window pixels whose value differs from the reference; any drawing into the window
        // makes the count non-zero.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                changed += window.rgba(x, y) != after.rgba(x, y);
        EXPECT_EQ(changed, 0) << scene.name;
        // More than 100 position texels written shows the setup did draw, into the geometry
        // target.
        EXPECT_GT(positions(), 100) << scene.name;
    }
}

} // namespace
