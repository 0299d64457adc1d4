// Leaving out boxes outside the view: only boxes that the GL would clip away whole.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "dis_clipvolume.h"
#include "km_matrix.h"

using namespace zolvane;
using display::ClipVolume;
using kelmora::Matrix4f;
using kelmora::Vector3f;

namespace {

Matrix4f sceneProjection()
{
    Matrix4f p;
    p.setPerspective(0.7853982f, 16.0f / 9.0f, 1.0f, 3200.0f);
    return p;
}

Matrix4f cameraAt(const Vector3f& eye, const Vector3f& target)
{
    Matrix4f v;
    v.setLookAt(eye, target, 0.0f);
    return v;
}

// Whether some corner of the box lies inside all six planes or on one of them, computed in
// double precision the way the GL does: clip = projection x (model-view x corner).
bool anyCornerReachesTheView(const Matrix4f& projection, const Matrix4f& modelView, const Vector3f& c,
                             const Vector3f& h)
{
    auto apply = [](const Matrix4f& m, const double v[4], double out[4]) {
        for (int r = 0; r < 4; ++r)
            out[r] = m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2] + m.m[12 + r] * v[3];
    };
    // The box is clipped away whole when all its corners are outside the same plane.
    bool outsideAll[6] = {true, true, true, true, true, true};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[4] = {c.x + ((corner & 1) ? h.x : -h.x), c.y + ((corner & 2) ? h.y : -h.y),
                             c.z + ((corner & 4) ? h.z : -h.z), 1.0};
        double eye[4];
        double clip[4];
        apply(modelView, p, eye);
        apply(projection, eye, clip);
        for (int axis = 0; axis < 3; ++axis) {
            outsideAll[2 * axis] = outsideAll[2 * axis] && clip[axis] < -clip[3];
            outsideAll[2 * axis + 1] = outsideAll[2 * axis + 1] && clip[axis] > clip[3];
        }
    }
    for (bool outside : outsideAll)
        if (outside)
            return false;
    return true;
}

} // namespace

TEST(ClipVolume, BoxesBeyondAPlaneAreLeftOutAndAllOthersKept)
{
    const ClipVolume volume(sceneProjection(), cameraAt(Vector3f(0, 0, 0), Vector3f(0, 0, -1)));
    struct Case {
        const char* name;
        Vector3f centre;
        Vector3f half;
        bool excluded;
    };
    const Case cases[] = {
        {"ahead", {0, 0, -100}, {1, 1, 1}, false},
        {"behind the camera", {0, 0, 100}, {1, 1, 1}, true},
        {"around the camera, across the near plane", {0, 0, 0}, {2, 2, 2}, false},
        {"between the camera and the near plane", {0, 0, -0.5f}, {0.2f, 0.2f, 0.2f}, true},
        {"beyond the far plane", {0, 0, -6000}, {10, 10, 10}, true},
        {"across the far plane", {0, 0, -3200}, {10, 10, 10}, false},
        {"far to the left", {-500, 0, -100}, {1, 1, 1}, true},
        // The view's left edge at 100 ahead is at x = -100 tan(22.5 degrees) 16 / 9 = -73.6.
        {"across the left edge", {-74.5f, 0, -100}, {2, 2, 2}, false},
        {"just beyond the left edge", {-80.0f, 0, -100}, {2, 2, 2}, true},
        {"above the view", {0, 200, -100}, {1, 1, 1}, true},
        {"a tall streak reaching into the view from above", {0, 130, -100}, {1, 100, 1}, false},
        {"a negative half size (corners exchanged)", {0, 0, -100}, {-1, -1, -1}, false},
        {"a negative half size behind", {0, 0, 100}, {-1, -1, -1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume.excludes(c.centre, c.half), c.excluded) << c.name;
}

TEST(ClipVolume, NoBoxThatReachesTheViewIsEverLeftOut)
{
    // Boxes scattered around the edges of the view of a turned camera: every box left out has
    // all corners beyond one plane, also for boxes that just touch it.
    const Matrix4f projection = sceneProjection();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-2500.0f, 2500.0f);
    std::uniform_real_distribution<float> size(0.01f, 150.0f);
    int excluded = 0;
    int kept = 0;
    int wronglyExcluded = 0;
    Vector3f firstWrong(0, 0, 0);
    for (int view = 0; view < 8; ++view) {
        const Matrix4f modelView = cameraAt(Vector3f(place(random) * 0.01f, 3.0f, place(random) * 0.01f),
                                            Vector3f(std::sin(view * 0.8f) * 100.0f, 40.0f * (view % 3 - 1),
                                                     std::cos(view * 0.8f) * 100.0f));
        const ClipVolume volume(projection, modelView);
        for (int i = 0; i < 20000; ++i) {
            const Vector3f centre(place(random), place(random) * 0.4f, place(random));
            const Vector3f half(size(random), size(random), size(random));
            if (volume.excludes(centre, half)) {
                ++excluded;
                if (anyCornerReachesTheView(projection, modelView, centre, half) && wronglyExcluded++ == 0)
                    firstWrong = centre;
            } else {
                ++kept;
            }
        }
    }
    EXPECT_EQ(wronglyExcluded, 0) << "first at " << firstWrong.x << " " << firstWrong.y << " " << firstWrong.z;
    // The scatter has both kinds in number.
    EXPECT_GT(excluded, 10000);
    EXPECT_GT(kept, 10000);
}
