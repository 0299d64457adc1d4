// Camera track: pose from its seven curves, key dots and their mouse editing, the key menu,
// rescaling, scripts, and joystick flight with key recording.
#include "qrn_camera.h"

#include "track_bench.h"
#include "ts_gui.h"
#include "ts_scripted_joystick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zolvane;
using kelmora::Matrix4f;
using kelmora::Quatf;
using kelmora::Vector3f;
using quarnel::Camera;
using test::loadTrack;
using test::scriptWith;
using test::TrackBench;
using test::trackScript;

namespace {

// Position and rotation (w, x, y, z) of one key.
struct Pose {
    float px, py, pz;
    float w, x, y, z;
};

void addKey(Camera& camera, float time, const Pose& pose)
{
    const float values[Camera::CURVES] = {pose.px, pose.py, pose.pz, pose.x, pose.y, pose.z, pose.w};
    camera.getKeys().addKey(time, values);
}

std::vector<float> keyTimes(Camera& camera)
{
    std::vector<float> times;
    for (int i = 0; i < camera.getKeys().getNumKeys(); ++i)
        times.push_back(camera.getKeys().getTime(i));
    return times;
}

// The x position of every key: tells the keys apart.
std::vector<float> keyMarks(Camera& camera)
{
    std::vector<float> marks;
    for (int i = 0; i < camera.getKeys().getNumKeys(); ++i)
        marks.push_back(camera.getKeys().getValue(0, i));
    return marks;
}

void expectMatrixNear(const Matrix4f& actual, const Matrix4f& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
}

Matrix4f translation(float x, float y, float z)
{
    Matrix4f m;
    m.setIdentity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A camera track 200 pixels wide (20 s) in a box, keys marked by their x position.
struct CameraFixture {
    TrackBench bench;
    Camera* camera;

    explicit CameraFixture(std::vector<float> times = {0.25f, 0.75f})
    {
        camera = bench.add(new Camera(), 20.0f, 200.0f);
        camera->setName("camera");
        for (size_t i = 0; i < times.size(); ++i)
            addKey(*camera, times[i], Pose{static_cast<float>(i), 0, 0, 1, 0, 0, 0});
    }
    float dotX(int i) { return 200.0f * camera->getKeys().getTime(i); }
    void grab(int i)
    {
        bench.move(camera, dotX(i), 15.0f);
        bench.press(camera, dotX(i), 15.0f);
    }
    void openMenuOn(int i)
    {
        bench.move(camera, dotX(i), 15.0f);
        bench.press(camera, dotX(i), 15.0f, 1);
        bench.release(camera, dotX(i), 15.0f, 1);
    }
};

} // namespace

TEST(CameraTrack, PoseComesFromTheCurvesOrTheInitialPoseWithoutKeys)
{
    Camera camera;
    expectMatrixNear(camera.getViewMatrix(3.0f), translation(0, 0, -10));
    EXPECT_FLOAT_EQ(camera.getTarget().z, 9.0f); // one unit ahead, looking down -z

    addKey(camera, 0.5f, Pose{1, 2, 3, 1, 0, 0, 0});
    for (float t : {0.0f, 5.0f, 100.0f}) {
        expectMatrixNear(camera.getViewMatrix(t), translation(-1, -2, -3));
        expectMatrixNear(camera.getMatrix(t), translation(1, 2, 3));
    }

    // A quarter turn about y, stored unnormalised: the rotation is normalised.
    Camera turned;
    const float h = std::sqrt(0.5f);
    addKey(turned, 0.5f, Pose{0, 0, 0, 2 * h, 0, 2 * h, 0});
    const Matrix4f m = turned.getMatrix(1.0f);
    EXPECT_NEAR(m.m[8], 1.0f, 1e-5f); // z axis maps to +x
    const Vector3f target = turned.getTarget();
    EXPECT_NEAR(target.x, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.getRotation().length(), 1.0f, 1e-5f);
}

TEST(CameraTrack, AllZeroRotationKeyFacesAheadInsteadOfPoisoningTheMatrices)
{
    Camera camera;
    camera.setName("c");
    loadTrack(camera, scriptWith("c", "<key time=\"0.5\" v0=\"4\" v1=\"5\" v2=\"6\"/>"));
    const Matrix4f view = camera.getViewMatrix(2.0f);
    expectMatrixNear(view, translation(-4, -5, -6));
    for (float e : view.m)
        EXPECT_TRUE(std::isfinite(e));
    EXPECT_EQ(camera.getRotation().w, 1.0f);
}

TEST(CameraTrack, InterpolatesBetweenKeysAlongTheTrack)
{
    Camera camera; // 100 pixels: 10 s
    addKey(camera, 0.0f, Pose{0, 0, 0, 1, 0, 0, 0});
    addKey(camera, 1.0f, Pose{10, 0, 0, 1, 0, 0, 0});
    EXPECT_NEAR(camera.getPosition().x, 0.0f, 1e-6f); // nothing evaluated yet: initial pose
    camera.getMatrix(5.0f);
    EXPECT_NEAR(camera.getPosition().x, 5.0f, 1e-5f);
}

TEST(CameraTrack, CurrentKeyIsTheLastDotStartingLeftOfTheLocalTime)
{
    CameraFixture f; // dots at 50 and 150 pixels
    struct Case {
        float time;
        int key;
    };
    for (const Case& c : {Case{0.0f, -1}, Case{4.4f, -1}, Case{5.0f, 0}, Case{14.4f, 0}, Case{14.5f, 1}}) {
        f.camera->steer(c.time, 0.0f);
        EXPECT_EQ(f.camera->findCurrentKey(), c.key) << c.time;
    }
}

TEST(CameraTrack, PointerOverADotHoversItTheLastCoveringDotWinning)
{
    CameraFixture f({0.25f, 0.3f, 0.75f}); // dots over 44..56, 54..66 and 144..156
    struct Case {
        float x, y;
        int key;
    };
    for (const Case& c :
         {Case{44.5f, 15.0f, 0}, Case{50.0f, 9.0f, 0}, Case{55.0f, 15.0f, 1}, Case{65.5f, 20.5f, 1},
          Case{66.5f, 15.0f, -1}, Case{50.0f, 8.5f, -1}, Case{150.0f, 21.0f, -1}, Case{100.0f, 15.0f, -1}}) {
        f.bench.move(f.camera, c.x, c.y);
        EXPECT_EQ(f.camera->getHoverKey(), c.key) << c.x << ", " << c.y;
    }
}

TEST(CameraTrack, DraggedKeyHandsTheDragToTheNeighbourItPassesAndReleaseRestoresTheOrder)
{
    CameraFixture f({0.25f, 0.5f, 0.75f});
    f.grab(0);
    EXPECT_TRUE(f.camera->isDraggingKey());
    f.bench.move(f.camera, 80.0f, 15.0f);
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.4f, 0.5f, 0.75f}));
    EXPECT_EQ(f.camera->getHoverKey(), 0);

    f.bench.move(f.camera, 110.0f, 15.0f); // past the second key
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.55f, 0.5f, 0.75f}));
    EXPECT_EQ(f.camera->getHoverKey(), 1);
    f.bench.move(f.camera, 120.0f, 15.0f); // now the second key follows the pointer
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.55f, 0.6f, 0.75f}));
    f.bench.move(f.camera, 300.0f, 15.0f); // beyond the track: nothing moves
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.55f, 0.6f, 0.75f}));

    f.bench.move(f.camera, 100.0f, 15.0f); // back over the first: released there
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.55f, 0.5f, 0.75f}));
    EXPECT_EQ(f.camera->getHoverKey(), 0);
    f.bench.release(f.camera, 100.0f, 15.0f);
    EXPECT_FALSE(f.camera->isDraggingKey());
    // Out of order keys would make the curves meaningless: the release sorts them, and the
    // hovered key is still the one that was dragged last.
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.5f, 0.55f, 0.75f}));
    EXPECT_EQ(keyMarks(*f.camera), (std::vector<float>{1, 0, 2}));
    EXPECT_EQ(f.camera->getHoverKey(), 1);
    Camera reloaded;
    reloaded.setName("camera");
    loadTrack(reloaded, trackScript(*f.camera));
    for (float t : {3.0f, 10.5f, 12.0f, 18.0f}) {
        expectMatrixNear(reloaded.getMatrix(t * 0.5f), f.camera->getMatrix(t));
    }
}

TEST(CameraTrack, KeyMenuDeletesTheKeyItWasOpenedOnOrEveryKeyFromThere)
{
    {
        CameraFixture f({0.2f, 0.4f, 0.6f, 0.8f});
        f.openMenuOn(1);
        EXPECT_EQ(f.bench.gui.workspace().getPopup(), &f.camera->getMenu());
        TrackBench::command(f.camera, "context.delete this and forward");
        EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.2f}));
    }
    {
        CameraFixture f({0.2f, 0.4f, 0.6f, 0.8f});
        f.openMenuOn(2);
        TrackBench::command(f.camera, "context.delete");
        EXPECT_EQ(keyMarks(*f.camera), (std::vector<float>{0, 1, 3}));
        // The menu's key is gone: a second command finds nothing to act on.
        TrackBench::command(f.camera, "context.delete");
        TrackBench::command(f.camera, "context.delete this and forward");
        EXPECT_EQ(keyMarks(*f.camera), (std::vector<float>{0, 1, 3}));
    }
    {
        // A right click away from the dots opens no menu.
        CameraFixture f;
        f.bench.move(f.camera, 100.0f, 15.0f);
        f.bench.press(f.camera, 100.0f, 15.0f, 1);
        EXPECT_EQ(f.bench.gui.workspace().getPopup(), nullptr);
        TrackBench::command(f.camera, "context.delete");
        EXPECT_EQ(f.camera->getKeys().getNumKeys(), 2);
    }
}

TEST(CameraTrack, KeyMenuFollowsItsKeyWhenTheJoystickAddsAndDeletesKeysMeanwhile)
{
    CameraFixture f({0.1f, 0.5f, 0.9f}); // marks 0, 1, 2
    test::ScriptedJoystick joystick;
    joystick.plug(0);
    f.bench.gui.display()->setJoystickSource(&joystick);
    f.camera->resize(200.0f, -1.0f);
    f.openMenuOn(2); // also selects the track

    // While the menu is open the joystick deletes the key current at 2.5 s (the first) ...
    joystick.setButton(Camera::BUTTON_DELETE_KEY, true);
    f.camera->steer(2.5f, 0.0f);
    joystick.releaseAll();
    f.camera->steer(2.5f, 0.0f);
    EXPECT_EQ(keyMarks(*f.camera), (std::vector<float>{1, 2}));
    // ... and records one at 0.5 s, in front of every other key.
    joystick.setButton(Camera::BUTTON_RECORD_KEY, true);
    f.camera->steer(0.5f, 0.0f);
    ASSERT_EQ(f.camera->getKeys().getNumKeys(), 3);
    EXPECT_FLOAT_EQ(f.camera->getKeys().getTime(0), 0.025f);

    TrackBench::command(f.camera, "context.delete");
    EXPECT_EQ(f.camera->getKeys().getNumKeys(), 2);
    EXPECT_FLOAT_EQ(f.camera->getKeys().getValue(0, 1), 1.0f); // the key of mark 2 went
    f.bench.gui.display()->setJoystickSource(nullptr);
}

TEST(CameraTrack, ResizingKeepsKeysInSecondsOnlyWithAPositiveOldWidth)
{
    CameraFixture f({0.2f, 0.8f});
    f.camera->resize(400.0f, 200.0f);
    EXPECT_FLOAT_EQ(f.camera->getArea().getWidth(), 400.0f);
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.1f, 0.4f}));
    for (int c = 0; c < Camera::CURVES; ++c)
        EXPECT_FLOAT_EQ(f.camera->getCurve(c).getKey(1).time, 0.4f) << c;
    f.camera->resize(100.0f, -1.0f);
    f.camera->resize(50.0f, 0.0f);
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.1f, 0.4f}));
    EXPECT_FLOAT_EQ(f.camera->getArea().getWidth(), 50.0f);
}

TEST(CameraTrack, ScriptKeysHoldSevenValuesAndReloadToTheSameBytes)
{
    Camera camera;
    camera.setName("fly");
    loadTrack(camera, scriptWith("fly", "<key time=\"0.5\" v0=\"1\" v1=\"2\" v2=\"3\" v3=\"0\" v4=\"0.707107\" "
                                        "v5=\"0\" v6=\"0.707107\"/><key time=\"0.25\" v0=\"-4.5\" v6=\"1\"/>"));
    const std::string saved = trackScript(camera);
    EXPECT_EQ(saved,
              "<effect>\n"
              "\t<plugin type=\"camera\" name=\"fly\">\n"
              "\t\t<key time=\"0.25\" v0=\"-4.5\" v1=\"0\" v2=\"0\" v3=\"0\" v4=\"0\" v5=\"0\" v6=\"1\"/>\n"
              "\t\t<key time=\"0.5\" v0=\"1\" v1=\"2\" v2=\"3\" v3=\"0\" v4=\"0.707107\" v5=\"0\" v6=\"0.707107\"/>\n"
              "\t</plugin>\n"
              "</effect>\n");
    Camera reloaded;
    reloaded.setName("fly");
    loadTrack(reloaded, saved);
    EXPECT_EQ(trackScript(reloaded), saved);
}

namespace {

// A selected camera track with a joystick plugged in.
struct FlightFixture : CameraFixture {
    test::ScriptedJoystick joystick;

    explicit FlightFixture(std::vector<float> times = {}) : CameraFixture(times)
    {
        joystick.plug(2);
        bench.gui.display()->setJoystickSource(&joystick);
        camera->resize(200.0f, -1.0f); // finds the joystick
        bench.press(camera, 100.0f, 15.0f);
        bench.release(camera, 100.0f, 15.0f);
    }
    ~FlightFixture() { bench.gui.display()->setJoystickSource(nullptr); }
    void hold(int button, float t)
    {
        joystick.setButton(button, true);
        camera->steer(t, 0.0f);
    }
    void letGo(int button, float t)
    {
        joystick.setButton(button, false);
        camera->steer(t, 0.0f);
    }
};

} // namespace

TEST(CameraTrack, JoystickRecordsOneKeyPerPressOfTheRecordButton)
{
    FlightFixture f;
    EXPECT_EQ(f.camera->getJoystick(), 2);
    for (int frame = 0; frame < 5; ++frame)
        f.hold(Camera::BUTTON_RECORD_KEY, 5.0f);
    ASSERT_EQ(f.camera->getKeys().getNumKeys(), 1);
    EXPECT_FLOAT_EQ(f.camera->getKeys().getTime(0), 0.25f); // 5 s of 20
    EXPECT_EQ(f.camera->getKeys().getValue(2, 0), 10.0f);   // the initial pose
    EXPECT_EQ(f.camera->getKeys().getValue(6, 0), 1.0f);
    f.letGo(Camera::BUTTON_RECORD_KEY, 6.0f);
    f.hold(Camera::BUTTON_RECORD_KEY, 15.0f);
    EXPECT_EQ(keyTimes(*f.camera), (std::vector<float>{0.25f, 0.75f}));
}

TEST(CameraTrack, FreeFlightFliesThePoseTheCurvesWouldOtherwiseSet)
{
    FlightFixture f({0.5f}); // one key at the origin
    f.camera->getMatrix(1.0f);
    EXPECT_EQ(f.camera->getPosition().z, 0.0f);
    f.hold(Camera::BUTTON_FREE_FLIGHT, 1.0f);
    EXPECT_TRUE(f.camera->isFreeFlight());

    f.joystick.setAxis(0, 1.0f);  // right
    f.joystick.setAxis(14, 0.5f); // back
    f.camera->steer(1.0f, 0.1f);
    Matrix4f matrix = f.camera->getMatrix(1.0f);
    EXPECT_NEAR(matrix.m[12], 1.0f, 1e-5f);
    EXPECT_NEAR(matrix.m[14], 2.5f, 1e-5f); // 10 x 0.1 x 0.5, five times
    f.joystick.releaseAll();

    f.joystick.setAxis(2, -1.0f); // yaw: a turn of 0.5 rad to the left about up
    f.camera->steer(1.0f, 0.5f);
    const Vector3f ahead = f.camera->getTarget() - f.camera->getPosition();
    EXPECT_NEAR(ahead.x, -std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(ahead.z, -std::cos(0.5f), 1e-5f);
    f.joystick.releaseAll();

    // A long flight turning about every axis keeps a rotation, without scaling.
    f.joystick.setAxis(2, 0.7f);
    f.joystick.setAxis(3, -0.3f);
    f.joystick.setAxis(12, 0.9f);
    for (int frame = 0; frame < 20000; ++frame)
        f.camera->steer(1.0f, 0.016f);
    EXPECT_NEAR(f.camera->getRotation().length(), 1.0f, 1e-5f);
    f.joystick.releaseAll();

    f.hold(Camera::BUTTON_FREE_FLIGHT, 1.0f); // back to the curves
    EXPECT_FALSE(f.camera->isFreeFlight());
    expectMatrixNear(f.camera->getMatrix(1.0f), translation(0, 0, 0));
}

TEST(CameraTrack, JoystickActsOnlyOnASelectedTrackWithAJoystick)
{
    {
        FlightFixture f;
        f.bench.press(f.bench.box, 300.0f, 150.0f); // a click elsewhere in the box
        f.hold(Camera::BUTTON_RECORD_KEY, 5.0f);
        EXPECT_EQ(f.camera->getKeys().getNumKeys(), 0);
    }
    {
        CameraFixture f; // no joystick anywhere
        f.bench.press(f.camera, 100.0f, 15.0f);
        EXPECT_EQ(f.camera->getJoystick(), -1);
        f.camera->steer(1.0f, 0.1f);
        EXPECT_EQ(f.camera->getKeys().getNumKeys(), 2);
    }
    {
        Camera loose; // not in a box at all
        loose.resize(100.0f, -1.0f);
        loose.update(1.0f);
        EXPECT_EQ(loose.getJoystick(), -1);
    }
}
