/*
 * Tests the mesh scenes: where City and Terrain place their meshes and the order in which their
 * model matrices apply, the shared scene projection, what City, Terrain and Water load during
 * set-up, and Water's camera, sphere placement and pillar geometry. Effects run on a fake display
 * with a 1280 by 720 window. Their archive is either the demo's data folder or a temp folder the
 * test fills, and the fixture's make hands it to the display after loading the effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "am_archivemanager.h"
#include "brd_mesh.h"
#include "demo_scenes_shapes.h"
#include "dis_vertexdef.h"
#include "km_angle.h"
#include "q3dgen_shapes.h"
#include "qrn_plugin.h"
#include "ts_exception.h"
#include "ts_fake_display.h"
#include "ts_temp_dir.h"
#include "zlv_city.h"
#include "zlv_common.h"
#include "zlv_projection.h"
#include "zlv_terrain.h"
#include "zlv_water.h"

#ifndef ZOLVANE_DATA_DIR
#error "ZOLVANE_DATA_DIR must name the demo's data folder"
#endif

namespace {

using kelmora::Matrix4f;
using kelmora::Vector3f;
using zolvane::test::exceptionMessage;
using zolvane::test::FakeDisplay;
using zolvane::test::FakeShader;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::TempDir;
namespace q3dgen = zolvane::q3dgen;

void expectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Plugin names in the order the effect holds them, which is how the tests pin each effect's
// tracks.
std::vector<std::string> trackNames(const quarnel::Effect& effect)
{
    std::vector<std::string> names;
    for (const quarnel::PluginBase* plugin : effect.getPlugins())
        names.push_back(plugin->getName());
    return names;
}

// Effects on a fake display whose archive is the demo's data folder (or a test's own
// folder), run from an empty working directory so no script applies.
class MeshSceneTest : public testing::Test {
protected:
    MeshSceneTest() : working(scripts.path()) { display.setWindowMode(display::WindowMode("test", 1280, 720, false)); }

    void useData() { archive.addArchive(ZOLVANE_DATA_DIR "/"); }
    void useOwnFolder() { archive.addArchive(own.path()); }

    // Loads the effect against the display and the fixture's Common, then gives the display the
    // archive, so useData or useOwnFolder has to be called before the effect is set up.
    template <typename E>
    std::unique_ptr<E> make()
    {
        auto effect = std::make_unique<E>();
        effect->load(&display);
        effect->setCommon(&common);
        display.setArchive(&archive);
        return effect;
    }

    TempDir scripts;
    ScopedWorkingDirectory working;
    TempDir own;
    am::ArchiveManager archive;
    FakeDisplay display;
    Common common;
};

TEST(MeshPlacementTest, CityRowsThirtyHallsFromMinus150To140)
{
    // Hall i sits at z = 10·i − 150, so i = 0 gives −150 and i = 29 gives 140, ten apart; every
    // hall has y −0.1 and the same scale.
    const std::vector<MeshPlacement> placements = City::makePlacements();
    ASSERT_EQ(placements.size(), 30u);
    for (size_t i = 0; i < placements.size(); ++i) {
        expectNear(placements[i].position, Vector3f(0, -0.1f, 10.0f * i - 150.0f), "position " + std::to_string(i));
        expectNear(placements[i].scale, Vector3f(3, 1.5f, 1.5f), "scale " + std::to_string(i));
    }
    EXPECT_EQ(placements.front().position.z, -150.0f);
    EXPECT_EQ(placements.back().position.z, 140.0f);

    const std::vector<MeshPlacement> ground = Terrain::makePlacements();
    ASSERT_EQ(ground.size(), 1u);
    expectNear(ground[0].position, Vector3f(0, -0.1f, -122.5f), "terrain position");
    expectNear(ground[0].scale, Vector3f(3.5f, 3.5f, 3.5f), "terrain scale");
}

TEST(MeshPlacementTest, ModelMatricesScaleFirstThenTranslate)
{
    City city;
    Terrain terrain;
    const std::vector<Matrix4f> halls = city.getModelMatrices();
    ASSERT_EQ(halls.size(), 30u);
    // Scale comes before translation: (1,1,1) scaled by (3,1.5,1.5) is (3,1.5,1.5), and moving it
    // by (0,−0.1,−150) gives (3,1.4,−148.5). The ground point (2,0,1), scaled by 3.5 and moved by
    // (0,−0.1,−122.5), lands at (7,−0.1,−119).
    expectNear(halls[0].transformPoint(Vector3f(1, 1, 1)), Vector3f(3, 1.4f, -148.5f), "first hall");
    expectNear(halls[29].transformPoint(Vector3f(0, 0, -1)), Vector3f(0, -0.1f, 138.5f), "last hall");
    const std::vector<Matrix4f> ground = terrain.getModelMatrices();
    ASSERT_EQ(ground.size(), 1u);
    expectNear(ground[0].transformPoint(Vector3f(2, 0, 1)), Vector3f(7, -0.1f, -119.0f), "ground");
    EXPECT_EQ(city.getMeshName(), "Valv");
    EXPECT_EQ(terrain.getMeshName(), "Plane");
}

TEST(SceneProjectionTest, FortyFiveDegreesFromNearOneToFar3200AtTheWindowAspect)
{
    FakeDisplay display;
    display.setWindowMode(display::WindowMode("test", 1280, 720, false));
    EXPECT_FLOAT_EQ(display.getAspect(), 1.7777778f);
    const Matrix4f p = getSceneProjection(display.getAspect());
    // f is the cotangent of half the 45° field. With near 1 and far 3200, m[10] is
    // −(far+near)/(far−near) and m[14] is −2·far·near/(far−near), in column-major order, and m[11]
    // of −1 puts −z into w.
    const float f = 1.0f / std::tan(kelmora::degToRad(22.5f));
    EXPECT_FLOAT_EQ(p.m[5], f);
    EXPECT_FLOAT_EQ(p.m[0], f / 1.7777778f);
    EXPECT_FLOAT_EQ(p.m[10], -3201.0f / 3199.0f);
    EXPECT_FLOAT_EQ(p.m[14], -6400.0f / 3199.0f);
    EXPECT_FLOAT_EQ(p.m[11], -1.0f);
}

TEST_F(MeshSceneTest, CityAndTerrainLoadTheirShaderAndMeshes)
{
    useData();
    struct Case {
        std::unique_ptr<MeshScene> effect;
        const char* mesh;
    };
    Case cases[] = {{make<City>(), "Valv"}, {make<Terrain>(), "Plane"}};
    for (Case& c : cases) {
        MeshScene& effect = *c.effect;
        // City and Terrain share the same tracks, the city shader pair and the untextured 24-byte
        // layout; only the mesh they look up differs.
        EXPECT_EQ(trackNames(effect), (std::vector<std::string>{"valv color", "valv emissive", "valv glow"}));
        effect.setup();
        ASSERT_NE(effect.getShader(), nullptr);
        auto* shader = static_cast<FakeShader*>(effect.getShader());
        ASSERT_EQ(shader->getSources().size(), 2u);
        EXPECT_EQ(static_cast<zolvane::test::FakeShaderSource*>(shader->getSources()[0])->file, "city/shader.vert");
        EXPECT_EQ(static_cast<zolvane::test::FakeShaderSource*>(shader->getSources()[1])->file, "city/shader.frag");
        EXPECT_EQ(shader->bindings, (std::map<std::string, int>{{"va_position", 0}, {"va_normal", 1}}));
        ASSERT_NE(effect.getVertexDef(), nullptr);
        EXPECT_EQ(effect.getVertexDef()->getVertexSize(), 24);
        ASSERT_EQ(effect.getMeshes().count(c.mesh), 1u) << c.mesh;
        EXPECT_GT(effect.getMeshes().at(c.mesh)->getNumSubmeshes(), 0);
        // A second set-up starts over with the same content.
        effect.setup();
        EXPECT_EQ(effect.getMeshes().count(c.mesh), 1u);
    }
}

TEST_F(MeshSceneTest, MissingSceneFilesEndTheSetUp)
{
    useOwnFolder();
    auto city = make<City>();
    auto terrain = make<Terrain>();
    auto water = make<Water>();
    // Each message names the effect's own scene file, which is where its set-up stops.
    EXPECT_EQ(exceptionMessage([&] { city->setup(); }), "File city/objects.q3d not found!");
    EXPECT_EQ(exceptionMessage([&] { terrain->setup(); }), "File terrain/terrain.q3d not found!");
    EXPECT_EQ(exceptionMessage([&] { water->setup(); }), "File water/sphereish.q3d not found!");
}

TEST_F(MeshSceneTest, WaterTakesTheFirstMeshOfItsFileOrNone)
{
    useOwnFolder();
    auto first = q3dgen::makeSphere("first", 1, 1);
    auto second = q3dgen::makeBox("second", 1);
    auto water = make<Water>();
    EXPECT_EQ(trackNames(*water),
              (std::vector<std::string>{"camera", "color", "color2", "flowerIntensity", "ringSize", "pelare"}));

    // The file holds two meshes and the water keeps the first one's vertex count; its textured
    // 32-byte layout binds the uv attribute in the water shader, while the pillar shader binds
    // none.
    const std::vector<char> two = zolvane::demoscenes::sceneFile({first.get(), second.get()});
    own.write("water/sphereish.q3d", std::string(two.begin(), two.end()));
    water->setup();
    ASSERT_NE(water->getSphere(), nullptr);
    EXPECT_EQ(water->getSphere()->getVertexBuffer()->getNumVertices(), first->getVertices().getNumElements());
    ASSERT_NE(water->getVertexDef(), nullptr);
    EXPECT_EQ(water->getVertexDef()->getVertexSize(), 32);
    auto* shader = static_cast<FakeShader*>(water->getWaterShader());
    EXPECT_EQ(shader->bindings, (std::map<std::string, int>{{"va_position", 0}, {"va_normal", 1}, {"va_uv0", 2}}));
    EXPECT_TRUE(static_cast<FakeShader*>(water->getPillarShader())->bindings.empty());

    // A scene with no meshes is accepted and leaves no sphere, so the earlier set-up's sphere is
    // not kept.
    const std::vector<char> none = zolvane::demoscenes::sceneFile({});
    own.write("water/sphereish.q3d", std::string(none.begin(), none.end()));
    water->setup();
    EXPECT_EQ(water->getSphere(), nullptr);
}

TEST_F(MeshSceneTest, WaterWritesItsCameraIntoTheSharedViewInEveryPass)
{
    auto water = make<Water>();
    // Key 0 puts the eye at (1,2,3) and key 1 at (11,2,3). The passes below pass t/10 as the third
    // argument, so pass 2 with t = 3 expects x = 1 + 10·0.3 = 4, that is 1 + t.
    const std::string script = "<effect><plugin type=\"camera\" name=\"camera\">"
                               "<key time=\"0\" v0=\"1\" v1=\"2\" v2=\"3\" v3=\"0\" v4=\"0\" v5=\"0\" v6=\"1\"/>"
                               "<key time=\"1\" v0=\"11\" v1=\"2\" v2=\"3\" v3=\"0\" v4=\"0\" v5=\"0\" v6=\"1\"/>"
                               "</plugin></effect>";
    ASSERT_TRUE(water->readScript(script.data(), script.size()));
    water->setSpan(0, 10);
    // Not set up: every pass still drives the camera, and without a shader nothing is drawn.
    for (int pass = 0; pass < 8; ++pass) {
        const float t = 1.0f + pass;
        // Both matrices go back to identity before each pass, so any change must come from that
        // pass: the camera matrix moves the origin to the eye, and the view matrix, its inverse,
        // brings the eye back to the origin.
        common.mViewMatrix.setIdentity();
        common.mCameraMatrix.setIdentity();
        water->renderPass(t, 0.016f, t / 10, pass);
        const Vector3f eye(1.0f + t, 2, 3);
        expectNear(common.mCameraMatrix.transformPoint(Vector3f(0, 0, 0)), eye, "camera " + std::to_string(pass));
        expectNear(common.mViewMatrix.transformPoint(eye), Vector3f(0, 0, 0), "view " + std::to_string(pass));
    }
}

TEST(WaterGeometryTest, SphereSitsSixtyAheadTurnedAQuarterAboutX)
{
    const Matrix4f model = Water::getModelMatrix();
    // The centre lands at z −60, and the y axis turns onto +z while x stays put, which is a
    // quarter turn about x.
    expectNear(model.transformPoint(Vector3f(0, 0, 0)), Vector3f(0, 0, -60), "centre");
    expectNear(model.transformPoint(Vector3f(0, 1, 0)), Vector3f(0, 0, -59), "model y");
    expectNear(model.transformPoint(Vector3f(1, 0, 0)), Vector3f(1, 0, -60), "model x");
}

TEST(WaterGeometryTest, PillarHasTwentySidesOfRadiusHalfUpToTheHeightFactor)
{
    for (float factor : {1.0f, 0.25f, 0.0f}) {
        // Each of the 20 sides is a quad of four corners, 80 in all: bottom at a, bottom at the
        // next angle b, top at b, top at a. Here a = k·2π/20, x = 0.5·sin, z = 0.5·cos, and the
        // top sits at 200·factor, so factor 0 gives flat quads.
        const std::vector<Vector3f> corners = Water::makePillar(factor);
        ASSERT_EQ(corners.size(), 80u);
        for (size_t i = 0; i < corners.size(); i += 4) {
            const float a = static_cast<float>(i / 4 * 2.0 * kelmora::kPi / 20);
            const float b = static_cast<float>((i / 4 + 1) * 2.0 * kelmora::kPi / 20);
            const std::string quad = std::to_string(factor) + " quad " + std::to_string(i / 4);
            expectNear(corners[i], Vector3f(0.5f * std::sin(a), 0, 0.5f * std::cos(a)), quad);
            expectNear(corners[i + 1], Vector3f(0.5f * std::sin(b), 0, 0.5f * std::cos(b)), quad);
            expectNear(corners[i + 2], Vector3f(0.5f * std::sin(b), 200 * factor, 0.5f * std::cos(b)), quad);
            expectNear(corners[i + 3], Vector3f(0.5f * std::sin(a), 200 * factor, 0.5f * std::cos(a)), quad);
        }
        // The last side closes the ring.
        expectNear(corners[77], corners[0], "closed");
    }
}

} // namespace
