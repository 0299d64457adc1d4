// The image scenes' arithmetic and set-up, without GL: streak layout and fall, logo particles
// and their boxes, the point cloud's sampling, camera, ramps and drift, the closing strips.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "am_archivemanager.h"
#include "am_image.h"
#include "qrn_effect.h"
#include "ts_exception.h"
#include "ts_fake_display.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "zlv_end.h"
#include "zlv_logo.h"
#include "zlv_random.h"
#include "zlv_sky.h"
#include "zlv_zolvane.h"

namespace {

using kelmora::Vector3f;
using zolvane::test::TempDir;

// Compares each component with one tolerance; a tolerance of 0 requires identical floats.
void expectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A picture from its red channel, rows top-down; green and blue 0, alpha 255.
std::unique_ptr<am::ImageObject> redImage(int width, int height, const std::vector<int>& reds)
{
    // The image has four bytes per pixel and width × height pixels; reds must hold at least that
    // many values, read row by row.
    auto image = std::make_unique<am::ImageObject>(width, height);
    unsigned char* data = image->getWriteData();
    for (int i = 0; i < width * height; ++i) {
        data[i * 4 + 0] = 0;
        data[i * 4 + 1] = 0;
        // The red value goes into byte 2 of each pixel, with bytes 0 and 1 set to zero and byte 3
        // fully opaque.
        data[i * 4 + 2] = static_cast<unsigned char>(reds[i]);
        data[i * 4 + 3] = 255;
    }
    return image;
}

// The same picture as an RGBA PNG file.
std::string redPng(int width, int height, const std::vector<int>& reds)
{
    // Colour type 6 is PNG's RGBA, so each pixel takes four samples in the order red, green, blue,
    // alpha.
    zolvane::test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = 6;
    for (int red : reds) {
        spec.samples.push_back(static_cast<uint8_t>(red));
        spec.samples.push_back(0);
        spec.samples.push_back(0);
        spec.samples.push_back(255);
    }
    return zolvane::test::makePng(spec);
}

// A headless display over a temporary data folder, the working directory inside it (no
// scripts: the tracks stay empty).
class ImageSetup : public testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder is the only archive, so an effect finds only the files a test
        // writes there.
        archive.addArchive(data.path());
        display.setArchive(&archive);
        // A small 320 by 180 mode is enough, since nothing is shown in a real window.
        display.setWindowMode(display::WindowMode("test", 320, 180, false));
    }

    // Loads with the working directory moved into the data folder; the previous directory is
    // restored when inside goes out of scope, before setup runs.
    template <typename E>
    void load(E& effect)
    {
        zolvane::test::ScopedWorkingDirectory inside(data.path());
        effect.load(&display);
    }

    TempDir data;
    am::ArchiveManager archive;
    zolvane::test::FakeDisplay display;
};

// Counts progress reports so a test can show that setup sent none; the reported value is ignored.
class NoReports : public quarnel::EffectProgressUpdate {
public:
    void update(float) override { ++updates; }
    int updates = 0;
};

// ---- Sky

TEST(Sky, StreaksComeFromSeed50AngleThenHeightOnACylinderOfRadius2000)
{
    // 5000 streaks, each built from two draws of a generator seeded with 50.
    const std::vector<Vector3f> points = Sky::makePoints();
    ASSERT_EQ(points.size(), 5000u);

    // A second generator with the same seed replays the draws: first an angle over a full turn,
    // then a height up to 2000.
    Random reference(50);
    const float angle = reference.getFloat(0.0f, 6.2831855f);
    const float height = reference.getFloat(0.0f, 2000.0f);
    expectVector(points[0], Vector3f(2000.0f * std::sin(angle), height, 2000.0f * std::cos(angle)), 1e-3f);

    // Two draws per streak: the last streak is made of draws 9999 and 10000.
    for (int i = 2; i < 9998; ++i)
        reference.next();
    // The reference has made two draws and then 9996 steps, so these are draws 9999 and 10000.
    const float lastAngle = reference.getFloat(0.0f, 6.2831855f);
    const float lastHeight = reference.getFloat(0.0f, 2000.0f);
    expectVector(points.back(), Vector3f(2000.0f * std::sin(lastAngle), lastHeight, 2000.0f * std::cos(lastAngle)),
                 1e-3f);

    // Every streak lies on the cylinder of radius 2000 within 0.01, at a height between 0 and
    // 2000.
    for (const Vector3f& p : points) {
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 2000.0f);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 2000.0f, 0.01f);
    }
}

TEST(Sky, StreaksFallAt1300PerSecondAndWrapBelowMinus150)
{
    struct Case {
        float height;
        float t;
        float expected;
    };
    // Each case fits a fall of 1300 per second, with 2000 added while the height is below -150.
    // For example, 100 at t = 3 falls to -3800, then wraps to -1800, then to 200.
    const Case cases[] = {
        {100.0f, 0.0f, 100.0f},   // nothing moves at t = 0
        {2000.0f, 0.0f, 2000.0f}, // not even the top one
        {100.0f, 1.0f, 800.0f},   // -1200 is put back 2000 higher
        {1150.0f, 1.0f, -150.0f}, // exactly at the floor it stays
        {1149.0f, 1.0f, 1849.0f}, // just below it wraps
        {100.0f, 3.0f, 200.0f},   // -3800 needs two wraps
        {500.0f, 0.25f, 175.0f},  // above the floor: only the fall
    };
    for (const Case& c : cases) {
        const Vector3f p = Sky::fallPosition(Vector3f(3.0f, c.height, -4.0f), c.t);
        EXPECT_NEAR(p.y, c.expected, 1e-3f) << c.height << " at " << c.t;
        // The fall changes only the height; x and z come back exactly.
        EXPECT_EQ(p.x, 3.0f);
        EXPECT_EQ(p.z, -4.0f);
    }
}

TEST(Sky, LateLocalTimesStayAboveTheFloorWithoutLoopingForever)
{
    // Even at times up to 1e30, the height must land in the 2000-wide band above -150 that one
    // wrap reaches, and the call must return.
    for (float t : {1.0e4f, 1.0e7f, 1.0e12f, 1.0e30f}) {
        const Vector3f p = Sky::fallPosition(Vector3f(0.0f, 1234.0f, 0.0f), t);
        EXPECT_GE(p.y, -150.0f) << t;
        EXPECT_LT(p.y, 1850.0f) << t;
    }
}

TEST_F(ImageSetup, SkySetUpLoadsTheGeometryShaderAndTheStreaks)
{
    Sky sky;
    load(sky);
    sky.setup();
    // Setup must also load the shader and take its points from makePoints; point 17 is compared
    // with zero tolerance.
    EXPECT_NE(sky.getShader(), nullptr);
    const std::vector<Vector3f> expected = Sky::makePoints();
    ASSERT_EQ(sky.getPoints().size(), expected.size());
    expectVector(sky.getPoints()[17], expected[17], 0.0f);
    ASSERT_EQ(sky.getPlugins().size(), 1u);
    EXPECT_EQ(sky.getPlugins()[0]->getName(), "color");
}

// ---- Logo

TEST(Logo, InnerSquareOf4x4GivesFourEdgeParticlesAndTheBorderIsOnlyANeighbour)
{
    // Red only inside: every particle has a dark neighbour.
    const auto inner = redImage(4, 4, {0, 0, 0, 0, 0, 9, 9, 0, 0, 9, 9, 0, 0, 0, 0, 0});
    // Each of the four lit pixels in the 4 by 4 picture touches an unlit one.
    const Logo::ParticleList a = Logo::makeParticles(*inner);
    ASSERT_EQ(a.size(), 4u);
    for (const auto& p : a)
        EXPECT_TRUE(p->edge);

    // Red everywhere: the border pixels make no particles but count as lit neighbours.
    const auto full = redImage(4, 4, std::vector<int>(16, 9));
    // Only the four interior pixels become particles, and since the border is lit, none of them
    // has a dark neighbour.
    const Logo::ParticleList b = Logo::makeParticles(*full);
    ASSERT_EQ(b.size(), 4u);
    for (const auto& p : b)
        EXPECT_FALSE(p->edge);
}

TEST(Logo, ParticlesOf5x5HaveTheirPlaceArrivalAndGlowInPixelOrder)
{
    // Inner 3 x 3 lit; the top-left one has red 255, the centre 51.
    std::vector<int> reds(25, 0);
    // Fills rows 1 to 3 and columns 1 to 3 with red 100 before two of those pixels are changed.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            reds[i * 5 + j] = 100;
    reds[1 * 5 + 1] = 255;
    reds[2 * 5 + 2] = 51;
    const auto image = redImage(5, 5, reds);
    const Logo::ParticleList particles = Logo::makeParticles(*image);
    // Nine lit interior pixels give nine particles, in row-major order.
    ASSERT_EQ(particles.size(), 9u);

    int n = 0;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j, ++n) {
            const Logo::Particle& p = *particles[n];
            // Only the centre pixel, at row 2 and column 2, has no unlit neighbour.
            EXPECT_EQ(p.edge, !(i == 2 && j == 2)) << i << "," << j;
            // Pixels are placed 0.3 apart about the picture's centre, with y pointing up: row 1,
            // column 1 lands at (-0.45, 0.45, 0).
            expectVector(p.position, Vector3f((j - 2.5f) * 0.3f, (2.5f - i) * 0.3f, 0.0f));
            // Arrival time grows with the square of the column and linearly with the row; for row
            // 1, column 1 it is 1/25·2 + 0.3 + 0.1 = 0.48, which is checked again below.
            EXPECT_FLOAT_EQ(p.startTime, (j * j) / 25.0f * 2.0f + 0.3f + (i / 5.0f) * 0.5f);
        }
    }
    // Glow is red divided by 255: 255 gives 1, and the centre's 51 gives 0.2.
    EXPECT_FLOAT_EQ(particles[0]->glow, 1.0f);
    EXPECT_FLOAT_EQ(particles[4]->glow, 0.2f);
    EXPECT_FLOAT_EQ(particles[0]->startTime, 0.48f);
}

TEST(Logo, TooSmallOrDarkPicturesGiveNoParticles)
{
    // An empty picture, a picture only two pixels wide with no interior column, and an all-dark
    // picture all give no particles.
    EXPECT_TRUE(Logo::makeParticles(am::ImageObject(0, 0)).empty());
    EXPECT_TRUE(Logo::makeParticles(*redImage(2, 9, std::vector<int>(18, 200))).empty());
    EXPECT_TRUE(Logo::makeParticles(*redImage(5, 5, std::vector<int>(25, 0))).empty());
}

TEST(Logo, ArrivedParticlesRestWobblingInColourAndShrinkWithOut)
{
    Logo::Particle p;
    p.position = Vector3f(1.5f, -0.6f, 0.0f);
    p.startTime = 2.8f;
    p.glow = 0.4f;
    // Arrival was at 2.8, so at time 3 the particle sits at its own x and y with z = 0.5·sin(6.3),
    // whatever the value of out.
    for (float out : {0.0f, 0.25f, 1.0f}) {
        const Logo::Box box = Logo::particleBox(p, 3.0f, out);
        expectVector(box.centre, Vector3f(1.5f, -0.6f, 0.5f * std::sin(6.0f + 0.3f)));
        // out only shrinks the box: 0.25 gives 0.15 · 0.75 = 0.1125, and 1 gives 0.
        EXPECT_FLOAT_EQ(box.halfSize, 0.15f * (1.0f - out));
        EXPECT_FLOAT_EQ(box.colourWeight, 1.0f);
        EXPECT_FLOAT_EQ(box.glow, 0.4f);
    }
    // An edge particle's glow is doubled, so 0.4 becomes 0.8.
    p.edge = true;
    EXPECT_FLOAT_EQ(Logo::particleBox(p, 3.0f, 0.0f).glow, 0.8f);
}

TEST(Logo, ParticlesOnTheirWaySwirlOutsideTheColourRangeAndTurnInsideOut)
{
    Logo::Particle p;
    p.position = Vector3f(2.0f, 1.0f, 0.0f);
    p.startTime = 2.3f;
    // At time 0 the particle is still 2.3 away from its arrival.
    const Logo::Box box = Logo::particleBox(p, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.colourWeight, -2.45f);
    // More than a second away: negative size (the corners swap).
    EXPECT_FLOAT_EQ(box.halfSize, 0.15f * (1.0f - 2.3f));
    // w is the time still to go, 2.3, which sets both the swirl's frequency and its radius of 23.
    const float w = 2.3f;
    const float qx = 2.0f + std::sin(2.0f * w) * 10.0f * w;
    const float qy = 1.0f + std::cos(1.0f * w) * 10.0f * w;
    // z follows the swirled x, not the particle's own x.
    expectVector(box.centre, Vector3f(qx, qy, 0.5f * std::sin(0.2f * qx)), 1e-4f);
}

TEST(Logo, ThePictureLiesFlatFiveUnitsAlongMinusZ)
{
    // The picture's x and y are scaled by 0.3 and its depth by 0.6, then everything is shifted by
    // 5 along -z.
    const kelmora::Matrix4f m = Logo::modelMatrix();
    // The picture's up (y) becomes the world's z, its depth (z, scaled 0.6) the world's -y.
    expectVector(m.transformPoint(Vector3f(0, 0, 0)), Vector3f(0, 0, -5));
    expectVector(m.transformPoint(Vector3f(10, 0, 0)), Vector3f(3, 0, -5));
    expectVector(m.transformPoint(Vector3f(0, 10, 0)), Vector3f(0, 0, -2));
    expectVector(m.transformPoint(Vector3f(0, 0, 10)), Vector3f(0, -6, -5));
}

TEST_F(ImageSetup, LogoSetUpPrintsItsParticleCount)
{
    std::vector<int> reds(25, 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            reds[i * 5 + j] = 200;
    // Nine lit interior pixels at red 200, written as a PNG where the effect looks for its
    // picture.
    data.write("logo/logo.png", redPng(5, 5, reds));
    Logo logo;
    load(logo);
    // Setup prints the count to standard output, so only that call is captured.
    testing::internal::CaptureStdout();
    logo.setup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "9 particles found\n");
    EXPECT_EQ(logo.getParticles().size(), 9u);
    EXPECT_NE(logo.getShader(), nullptr);
    // The three plugins must be in this order.
    ASSERT_EQ(logo.getPlugins().size(), 3u);
    EXPECT_EQ(logo.getPlugins()[0]->getName(), "color");
    EXPECT_EQ(logo.getPlugins()[1]->getName(), "color2");
    EXPECT_EQ(logo.getPlugins()[2]->getName(), "out");
}

TEST_F(ImageSetup, LogoWithoutItsPictureFailsToSetUp)
{
    Logo logo;
    load(logo);
    // The picture is never written, so setup throws, and the message must name the missing path.
    const std::string message = zolvane::test::exceptionMessage([&] { logo.setup(); });
    EXPECT_NE(message.find("logo/logo.png"), std::string::npos) << message;
}

// ---- Zolvane

TEST(Zolvane, SamplingDrawsXThenYThenADirectionThenTheWeight)
{
    // Reds run 10, 20, ..., 210 row by row, all at least 5, so no draw is retried here.
    std::vector<int> reds(7 * 3);
    for (size_t i = 0; i < reds.size(); ++i)
        reds[i] = 10 + static_cast<int>(i) * 10;
    const auto image = redImage(7, 3, reds);
    Random random(77);
    // The picture's name appears only in error messages.
    const Zolvane::ParticleList particles = Zolvane::sampleParticles(*image, "cloud.png", random, 50);
    ASSERT_EQ(particles.size(), 50u);

    Random reference(77);
    for (const auto& p : particles) {
        // Each particle takes exactly these four draws in this order: a column, a row, a unit
        // direction, and a weight offset of up to 0.2.
        const uint32_t x = reference.getInt(0, 6);
        const uint32_t y = reference.getInt(0, 2);
        const Vector3f direction = reference.getUnitVector();
        const float weight = reference.getFloat(0.0f, 0.2f) + reds[y * 7 + x] / 255.0f;
        // Pixels are centred: column x lies at x − 3.5 and row y at 1.5 − y, with the unit
        // direction added on top.
        expectVector(p->position, Vector3f(x - 3.5f, 1.5f - y, 0.0f) + direction);
        EXPECT_FLOAT_EQ(p->weight, weight);
    }
    // Equal final states show that the sampler made no draws beyond the ones replayed here.
    EXPECT_EQ(random.getState(), reference.getState());
}

TEST(Zolvane, SamplingRetriesUntilItHitsRedOfFiveOrMore)
{
    // Odd sizes: the draws reach every pixel.
    std::vector<int> reds(7 * 5, 4);
    // Only row 1, column 4 reaches red 5; every other pixel is 4 and must be rejected.
    reds[1 * 7 + 4] = 5;
    const auto image = redImage(7, 5, reds);
    Random random(3);
    const Zolvane::ParticleList particles = Zolvane::sampleParticles(*image, "cloud.png", random, 200);
    ASSERT_EQ(particles.size(), 200u);
    // The centre of that pixel, at 4 − 3.5 and 2.5 − 1.
    const Vector3f pixel(4.0f - 3.5f, 2.5f - 1.0f, 0.0f);
    for (const auto& p : particles) {
        const Vector3f d = p->position - pixel;
        // Every particle ends up one unit from the single bright pixel, so every rejected draw was
        // retried.
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-4f);
        // The weight is that pixel's 5/255 plus an offset of at most 0.2.
        EXPECT_GE(p->weight, 5.0f / 255.0f);
        EXPECT_LE(p->weight, 5.0f / 255.0f + 0.2f + 1e-6f);
    }
}

TEST(Zolvane, PicturesWithoutBrightRedAreRefusedNamingThePicture)
{
    const auto dark = redImage(4, 4, std::vector<int>(16, 4));
    const auto empty = std::make_unique<am::ImageObject>(0, 0);
    // A picture whose reds are all 4 and a picture with no pixels are refused in the same way,
    // with the picture's name in the message.
    for (const am::ImageObject* image : {dark.get(), empty.get()}) {
        Random random(1);
        const std::string message = zolvane::test::exceptionMessage(
            [&] { Zolvane::sampleParticles(*image, "zolvane/zolvane.png", random, 10); });
        EXPECT_EQ(message, "Zolvane::sampleParticles; no pixel has a red of 5 or more (zolvane/zolvane.png)");
    }
}

TEST(Zolvane, SamplingThatCannotReachTheBrightPixelsFailsInsteadOfHanging)
{
    // Consecutive states alternate in parity and a retry takes two draws, so once a retry
    // starts on the dark column of a 2 x 1 picture it stays there.
    const auto image = redImage(2, 1, {0, 200});
    // With seed 1, the sampler must stop after the fixed number of tries quoted in the message and
    // throw.
    Random random(1);
    const std::string message = zolvane::test::exceptionMessage(
        [&] { Zolvane::sampleParticles(*image, "two.png", random, 10); });
    EXPECT_EQ(message, "Zolvane::sampleParticles; no pixel with a red of 5 or more was hit in 4194304 tries (two.png)");
}

TEST(Zolvane, CameraCirclesInFromTheRightAndTheTrackPullsItAway)
{
    // With the first argument at 0, the eye slides from x = 200 to x = 0 as f goes from 0 to 1,
    // staying at y 0 and z 400.
    for (float f : {0.0f, 0.5f, 1.0f})
        expectVector(Zolvane::eyePosition(0.0f, f), Vector3f(200.0f * (1.0f - f), 0.0f, 400.0f));
    // With the first argument at 1, the eye is elsewhere, at (-300, -500, 200).
    expectVector(Zolvane::eyePosition(1.0f, 0.0f), Vector3f(-300.0f, -500.0f, 200.0f));

    // The camera looks at the origin from its eye: the origin lies straight ahead.
    const kelmora::Matrix4f view = Zolvane::viewMatrix(0.0f, 0.5f);
    const Vector3f origin = view.transformPoint(Vector3f(0, 0, 0));
    EXPECT_NEAR(origin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-3f);
    // At f = 0.5 the eye is at (100, 0, 400), so the origin lies about 412.3 units ahead, along
    // view -z.
    EXPECT_NEAR(origin.z, -std::sqrt(100.0f * 100.0f + 400.0f * 400.0f), 1e-2f);

    // Rolled by 0.1 at the start, level at the end: the world's up turns that far about the
    // view axis against an unrolled camera at the same eye.
    for (float f : {0.0f, 0.5f, 1.0f}) {
        kelmora::Matrix4f level;
        level.setLookAt(Zolvane::eyePosition(0.0f, f), Vector3f(0, 0, 0), 0.0f);
        const Vector3f a = level.transformVector(Vector3f(0, 1, 0));
        const Vector3f b = Zolvane::viewMatrix(0.0f, f).transformVector(Vector3f(0, 1, 0));
        // a and b are the world's up direction as seen by the level camera and the rolled camera;
        // atan2 of their cross and dot products gives the signed angle between them in the view
        // plane.
        const float roll = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
        // The size of the roll is 0.1 at f = 0, 0.05 at f = 0.5 and 0 at f = 1.
        EXPECT_NEAR(std::fabs(roll), 0.1f * (1.0f - f), 1e-4f) << f;
    }
}

TEST(Zolvane, PointsLightUpWhenTPassesTheirWeightAndGatherAroundIt)
{
    struct Case {
        float T;
        float weight;
        float a;
        float b;
    };
    // The cases fit colourRamp = T − weight while T is at most 2 past the weight, and 0 beyond
    // that. They also fit gatherShare = 0.5 − (T − weight) until it reaches 0.
    const Case cases[] = {
        {0.0f, 5.0f / 255.0f, -5.0f / 255.0f, 0.5f + 5.0f / 255.0f}, // f = 0: still dark, scattered
        {3.5f, 1.2f, 0.0f, 0.0f},                                    // more than 2 past the weight: black
        {3.2f, 1.2f, 2.0f, 0.0f},                                    // exactly 2 past still lit
        {1.0f, 0.5f, 0.5f, 0.0f},                                    // half a unit past: in place
        {0.5f, 0.5f, 0.0f, 0.5f},                                    // at its weight: half way
        {0.2f, 0.5f, -0.3f, 0.8f},                                   // before: negative colour
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Zolvane::colourRamp(c.T, c.weight), c.a, 1e-6f) << c.T << " " << c.weight;
        EXPECT_NEAR(Zolvane::gatherShare(c.T, c.weight), c.b, 1e-6f) << c.T << " " << c.weight;
    }
    const Vector3f position(20.0f, 5.0f, 1.0f);
    // A share of 0 leaves the point where it is.
    expectVector(Zolvane::drawnPosition(position, 0.0f), position);
    // A share of 0.5 moves the point by 75 along (sin 2, cos 2, 0).
    expectVector(Zolvane::drawnPosition(position, 0.5f),
                 position + Vector3f(std::sin(2.0f), std::cos(2.0f), 0.0f) * 75.0f, 1e-4f);
}

TEST(Zolvane, DriftFollowsTheTimeStepAndTheTrack)
{
    Zolvane::Particle p;
    p.position = Vector3f(1.0f, 2.0f, 3.0f);
    Zolvane::drift(p, 7, 1.3f, 0.0f, 0.8f); // a paused frame
    expectVector(p.position, Vector3f(1.0f, 2.0f, 3.0f), 0.0f);
    Zolvane::drift(p, 7, 1.3f, 0.02f, 0.0f); // the track at 0
    expectVector(p.position, Vector3f(1.0f, 2.0f, 3.0f), 0.0f);

    // Both moving steps fit a factor of 20 × time step × track; here 0.5 · 1 · 20 = 10, which
    // moves the point straight along −x.
    Zolvane::drift(p, 0, 0.0f, 0.5f, 1.0f);
    expectVector(p.position, Vector3f(1.0f - 10.0f, 2.0f, 3.0f));
    // It accumulates: another step moves on from there.
    Zolvane::drift(p, 1, 2.0f, 0.1f, 0.5f);
    // The second step has a factor of 0.1 · 0.5 · 20 = 1 and is added to the position of -9 in x
    // left by the first step.
    expectVector(p.position,
                 Vector3f(-9.0f - std::cos(3.0f), 2.0f - std::sin(3.0f), 3.0f - std::sin(7.0f) * std::sin(3.0f)));
}

TEST_F(ImageSetup, ZolvaneSetUpSamples20000PointsAndReportsNoProgress)
{
    std::vector<int> reds(9 * 5, 0);
    // Two pixels are bright enough; the rest are 0, and draws that hit them are retried.
    reds[2 * 9 + 5] = 200;
    reds[1 * 9 + 2] = 90;
    data.write("zolvane/zolvane.png", redPng(9, 5, reds));
    Zolvane cloud;
    load(cloud);
    NoReports progress;
    // Sampling 20000 points goes through setupWithProgress without a single progress report.
    cloud.setupWithProgress(progress);
    EXPECT_EQ(progress.updates, 0);
    ASSERT_EQ(cloud.getParticles().size(), 20000u);
    ASSERT_EQ(cloud.getPlugins().size(), 2u);
    EXPECT_EQ(cloud.getPlugins()[0]->getName(), "color");
    EXPECT_EQ(cloud.getPlugins()[1]->getName(), "fuckit");
}

TEST_F(ImageSetup, ZolvaneSwitchedOnAfterTheLoadingPhaseIsSetUpByTheEngine)
{
    // The engine sets up an effect that was inactive while loading with setup(), not with
    // setupWithProgress: the cloud must come from there as well.
    std::vector<int> reds(9 * 5, 0);
    reds[2 * 9 + 5] = 200;
    data.write("zolvane/zolvane.png", redPng(9, 5, reds));
    Zolvane cloud;
    load(cloud);
    // Called through the Effect base, the way the engine calls it.
    quarnel::Effect& effect = cloud;
    effect.setup();
    EXPECT_NE(cloud.getShader(), nullptr);
    ASSERT_EQ(cloud.getParticles().size(), 20000u);
    // The single bright pixel, at column 5 and row 2 of a 9 by 5 picture, is centred at (0.5, 0.5,
    // 0).
    const Vector3f pixel(5.0f - 4.5f, 2.5f - 2.0f, 0.0f);
    const Vector3f d = cloud.getParticles()[0]->position - pixel;
    // The first particle lies one unit from that pixel, so it was sampled from the picture.
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-4f);
}

TEST_F(ImageSetup, ZolvaneAndEndWithoutTheirPicturesFailToSetUpNamingThem)
{
    Zolvane cloud;
    End end;
    load(cloud);
    load(end);
    NoReports progress;
    // Neither picture is written, so each setup must throw an exception that names its own path.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"zolvane/zolvane.png", [&] { cloud.setupWithProgress(progress); }},
        {"end/end.png", [&] { end.setup(); }},
    };
    for (const auto& c : cases) {
        const std::string message = zolvane::test::exceptionMessage(c.second);
        EXPECT_NE(message.find(c.first), std::string::npos) << message;
    }
    // A failed setup leaves the cloud with no particles.
    EXPECT_TRUE(cloud.getParticles().empty());
}

TEST_F(ImageSetup, ZolvaneWithADarkPictureFailsToSetUp)
{
    // A 4 by 4 picture of red 0 loads but cannot be sampled, so it gives the same message as an
    // all-dark image in memory.
    data.write("zolvane/zolvane.png", redPng(4, 4, std::vector<int>(16, 0)));
    Zolvane cloud;
    load(cloud);
    NoReports progress;
    EXPECT_EQ(zolvane::test::exceptionMessage([&] { cloud.setupWithProgress(progress); }),
              "Zolvane::sampleParticles; no pixel has a red of 5 or more (zolvane/zolvane.png)");
}

// ---- End

TEST(End, StripsDropInFromTheLeftDuringTheFirstHalf)
{
    // At f = 0 the strips start raised by (1 − cos 8) · 5 ≈ 5.7275.
    const float raised = (1.0f - std::cos(8.0f)) * 5.0f;
    EXPECT_NEAR(raised, 5.7275f, 1e-4f);
    for (int i : {0, 640, 1279}) {
        const End::Strip s = End::strip(i, 0.0f);
        EXPECT_FLOAT_EQ(s.e, 1.0f);
        EXPECT_NEAR(s.y, raised, 1e-5f);
        // While raised, every strip has the colour (0.6, 0.5, 1.2) rather than white.
        expectVector(s.colour, Vector3f(0.6f, 0.5f, 1.2f));
    }

    // At a quarter of the way, the first strip has already landed, with e and y at 0 and a white
    // colour, while strip 1100 still has e at 0.1.
    const End::Strip first = End::strip(0, 0.25f);
    EXPECT_EQ(first.e, 0.0f);
    EXPECT_EQ(first.y, 0.0f);
    expectVector(first.colour, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_NEAR(End::strip(1100, 0.25f).e, 0.1f, 1e-5f);

    for (float f : {0.5f, 0.75f, 1.0f}) {
        // From halfway on, strips 0 to 1179 must all have settled; ASSERT stops at the first one
        // that has not, so one bad f does not flood the output.
        for (int i = 0; i < 1180; ++i) {
            const End::Strip s = End::strip(i, f);
            ASSERT_EQ(s.e, 0.0f) << i << " at " << f;
            ASSERT_EQ(s.y, 0.0f);
        }
        // The last strip still has e at 0.99 even at f = 1.
        EXPECT_NEAR(End::strip(1279, f).e, 0.99f, 1e-5f);
        EXPECT_GT(End::strip(1279, f).y - 1.0f, 1.0f); // still above the screen
    }
}

TEST(End, StripsTileTheScreenAndThePicture)
{
    // The strips span x from -1 to 1 and u from 0 to 1: strip 0 starts at the beginning of both,
    // and strip 640 starts halfway.
    const End::Strip left = End::strip(0, 1.0f);
    EXPECT_EQ(left.u, 0.0f);
    EXPECT_EQ(left.x, -1.0f);
    const End::Strip middle = End::strip(640, 1.0f);
    EXPECT_FLOAT_EQ(middle.u, 0.5f);
    EXPECT_FLOAT_EQ(middle.x, 0.0f);
    const End::Strip last = End::strip(1279, 1.0f);
    // The last strip's start plus its width reaches the right edge, so no gap is left at the end.
    EXPECT_FLOAT_EQ(last.u + last.du, 1.0f);
    EXPECT_FLOAT_EQ(last.x + last.dx, 1.0f);
}

TEST_F(ImageSetup, EndSetUpPrintsThePictureSize)
{
    // A 16 by 8 picture, whose size setup prints.
    data.write("end/end.png", redPng(16, 8, std::vector<int>(128, 30)));
    End end;
    load(end);
    testing::internal::CaptureStdout();
    end.setup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "w:16, h:8\n");
    ASSERT_NE(end.getTexture(), nullptr);
    // The texture is created without mipmaps.
    EXPECT_FALSE(end.getTexture()->getDeclaration().useMipmaps);
    // Setup leaves texture unit 0 unbound on the display.
    EXPECT_EQ(display.getBoundTexture(0), nullptr);
}

} // namespace
