#include "dm_effect_gl.h"
#include "dm_gl_state.h"

#include <string>

#include "zlv_city.h"
#include "zlv_clear.h"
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

void applyScript(quarnel::Effect* effect, const std::string& tracks)
{
    const std::string script = "<effect>" + tracks + "</effect>";
    ASSERT_TRUE(effect->readScript(script.data(), script.size()));
}

std::string colourTrack(const char* name, float r, float g, float b)
{
    return std::string("<plugin type=\"color\" name=\"") + name + "\"><key time=\"0\" r=\"" + std::to_string(r) +
           "\" g=\"" + std::to_string(g) + "\" b=\"" + std::to_string(b) + "\"/></plugin>";
}

std::string valueTrack(const char* name, float value)
{
    return std::string("<plugin type=\"spline\" name=\"") + name + "\"><key time=\"0\" value=\"" +
           std::to_string(value) + "\"/></plugin>";
}

// A camera standing still at the position, turned by the quaternion (x, y, z, w).
std::string cameraTrack(const Vector3f& eye, float qx, float qy, float qz, float qw)
{
    auto attribute = [](int i, float v) { return " v" + std::to_string(i) + "=\"" + std::to_string(v) + "\""; };
    return "<plugin type=\"camera\" name=\"camera\"><key time=\"0\"" + attribute(0, eye.x) + attribute(1, eye.y) +
           attribute(2, eye.z) + attribute(3, qx) + attribute(4, qy) + attribute(5, qz) + attribute(6, qw) +
           "/></plugin>";
}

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

int litPixels(const PixelReader& pixels)
{
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            count += lit(pixels.at(x, y)) ? 1 : 0;
    return count;
}

TEST_F(MeshScenesGl, CityDrawsItsRowOfHallsInTheTrackColourThroughTheSharedView)
{
    addCommon();
    City* city = add(new City());
    applyScript(city, colourTrack("valv color", 0.9f, 0.6f, 0.3f) + valueTrack("valv glow", 0.5f));
    setupAll();
    common->mViewMatrix = lookAt(Vector3f(6, 3, 155), Vector3f(0, 1, 120));
    renderFrame(1.0f);
    const PixelReader pixels = readPixels("city");

    const int count = litPixels(pixels);
    EXPECT_GT(count, kWidth * kHeight / 20);
    EXPECT_LT(count, kWidth * kHeight * 3 / 4);
    EXPECT_FALSE(lit(pixels.at(2, 2))) << "the sky stays black";
    // Every hall pixel is the track's colour, darker near the ground.
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3) {
            const Vector4f p = pixels.at(x, y);
            if (!lit(p))
                continue;
            EXPECT_GT(p.x, p.y) << x << "," << y;
            EXPECT_GT(p.y, p.z) << x << "," << y;
            EXPECT_LE(p.x, 0.91f);
        }
}

TEST_F(MeshScenesGl, TerrainDrawsTheGroundBelowTheHorizon)
{
    addCommon();
    Terrain* terrain = add(new Terrain());
    applyScript(terrain, colourTrack("valv color", 0.3f, 0.7f, 0.2f));
    setupAll();
    common->mViewMatrix = lookAt(Vector3f(0, 30, 40), Vector3f(0, 0, -60));
    renderFrame(1.0f);
    const PixelReader pixels = readPixels("terrain");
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
    applyScript(water, cameraTrack(Vector3f(0, 0, 0), 0, 0, 0, 1) + colourTrack("color", 0.0f, 0.3f, 0.7f) +
                           colourTrack("color2", 1.0f, 0.8f, 0.2f) + valueTrack("flowerIntensity", 1.0f) +
                           valueTrack("ringSize", 0.6f));
    setupAll();
    ASSERT_NE(water->getSphere(), nullptr);
    renderFrame(2.0f);
    const PixelReader pixels = readPixels("water");

    const Vector4f pole = pixels.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(pole.x, pole.z) << "the flower's colour at the pole";
    const Vector4f water_ = pixels.at(kWidth / 2 + 62, kHeight / 2);
    EXPECT_GT(water_.z, water_.x) << "the water's colour beside the flower";
    EXPECT_FALSE(lit(pixels.at(2, 2)));
    EXPECT_FALSE(lit(pixels.at(kWidth - 3, kHeight - 3)));

    // Pass 4 alone: what it leaves for the effects behind it.
    glDisable(GL_CULL_FACE);
    water->renderPass(2.0f, 0.016f, 0.002f, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const GlState after = GlState::capture();
    EXPECT_TRUE(after.cullFace);
    EXPECT_EQ(after.program, 0);
    EXPECT_EQ(after.arrayBuffer, 0);
    EXPECT_EQ(after.elementBuffer, 0);
}

// Seen from the side, a quarter turn about y: the ball is out of sight and the pillar
// crosses the picture with its foot on the right.
class WaterPillarGl : public EffectGlTest {
protected:
    PixelReader renderPillar(float height, const std::string& name)
    {
        addCommon();
        Water* water = add(new Water());
        applyScript(water, cameraTrack(Vector3f(10, 0, -10), 0, 0.7071068f, 0, 0.7071068f) +
                               valueTrack("pelare", height));
        setupAll();
        renderFrame(1.0f);
        return readPixels(name);
    }
};

TEST_F(WaterPillarGl, RisesFromGreyAtItsFootToWhiteAtItsTop)
{
    const PixelReader pixels = renderPillar(0.5f, "water_pillar");
    EXPECT_FALSE(lit(pixels.at(kWidth / 2, 5)));
    EXPECT_TRUE(lit(pixels.at(kWidth / 2, kHeight / 2)));
    const Vector4f top = pixels.at(kWidth / 8, kHeight / 2);
    const Vector4f foot = pixels.at(kWidth * 7 / 8, kHeight / 2);
    EXPECT_GT(top.x, foot.x);
    EXPECT_GT(foot.x, 0.45f);
    EXPECT_NEAR(top.x, top.z, 0.02f) << "grey, not tinted";
}

TEST_F(WaterPillarGl, LiesFlatAtHeightZero)
{
    EXPECT_EQ(litPixels(renderPillar(0.0f, "water_pillar_flat")), 0);
}

TEST_F(MeshScenesGl, ThroughThePipelineTheEmissiveShareOfHallsAndWaterReachesTheWindow)
{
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
            glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
            const GlState before = GlState::capture();
            effect->renderPass(1.0f, 0.016f, 0.001f, pass);
            EXPECT_TRUE(GlState::capture() == before) << effect->getName() << " pass " << pass;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
