// The occlusion probe against a real depth buffer: a wall over the left half of the window hides
// what lies behind it there and nothing else, and the probe itself draws nothing.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dis_display_glfw_testhook.h"
#include "dis_occlusionprobe.h"
#include "dis_occlusionqueries_gl.h"
#include "fixture_gl.h"
#include "km_angle.h"
#include "km_matrix.h"
#include "km_vector4.h"

using namespace zolvane;
using namespace zolvane::display;
using kelmora::Matrix4f;
using kelmora::Vector3f;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

Matrix4f projection()
{
    Matrix4f p;
    p.setPerspective(kelmora::degToRad(45.0f), static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f);
    return p;
}

// The normalized device depth of a point straight ahead at that distance.
float depthAt(float distance)
{
    const kelmora::Vector4f clip = projection().transform(kelmora::Vector4f(0.0f, 0.0f, -distance, 1.0f));
    return clip.z / clip.w;
}

OcclusionProbe::Box box(float x0, float x1, float near, float far)
{
    return OcclusionProbe::Box{Vector3f(x0, -0.5f, -far), Vector3f(x1, 0.5f, -near)};
}

TEST(OcclusionProbeProxy, CoversTheBoxsScreenExtentNearerThanItsNearestCornerOrIsNotTestable)
{
    const Matrix4f identity(Vector3f(0.0f, 0.0f, 0.0f));
    struct Case {
        const char* what;
        OcclusionProbe::Box box;
        bool testable;
    };
    const Case cases[] = {
        {"ahead", box(-1.0f, 1.0f, 10.0f, 12.0f), true},
        {"reaching the near plane", box(-1.0f, 1.0f, 0.5f, 12.0f), false},
        {"behind the camera", OcclusionProbe::Box{Vector3f(-1.0f, -1.0f, 2.0f), Vector3f(1.0f, 1.0f, 4.0f)}, false},
        {"beside, wholly ahead", box(30.0f, 40.0f, 10.0f, 12.0f), true},
    };
    for (const Case& c : cases) {
        const OcclusionProbe::Proxy proxy = OcclusionProbe::makeProxy(projection(), identity, c.box, kWidth, kHeight,
                                                                      3.0f);
        EXPECT_EQ(proxy.testable, c.testable) << c.what;
        if (!proxy.testable)
            continue;
        for (int corner = 0; corner < 8; ++corner) {
            const kelmora::Vector4f p(corner & 1 ? c.box.hi.x : c.box.lo.x, corner & 2 ? c.box.hi.y : c.box.lo.y,
                                      corner & 4 ? c.box.hi.z : c.box.lo.z, 1.0f);
            const kelmora::Vector4f clip = projection().transform(p);
            // Within the rectangle by the margin of 3 pixels, and behind its depth.
            EXPECT_LE(proxy.left, clip.x / clip.w - 6.0f / kWidth + 1e-6f) << c.what;
            EXPECT_GE(proxy.right, clip.x / clip.w + 6.0f / kWidth - 1e-6f) << c.what;
            EXPECT_LE(proxy.bottom, clip.y / clip.w - 6.0f / kHeight + 1e-6f) << c.what;
            EXPECT_GE(proxy.top, clip.y / clip.w + 6.0f / kHeight - 1e-6f) << c.what;
            EXPECT_LT(proxy.depth, clip.z / clip.w) << c.what;
        }
    }
    // No viewport: nothing can be tested.
    EXPECT_FALSE(OcclusionProbe::makeProxy(projection(), identity, box(-1, 1, 10, 12), 0, kHeight, 3.0f).testable);
}

class OcclusionProbeGL : public test::GLFixture {
protected:
    void SetUp() override { openWindow(kWidth, kHeight); }
    void TearDown() override { probe.release(); }

    // A red wall over the left half of the window at that depth, depth test on.
    static void drawWall(float depth)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glClear(GL_DEPTH_BUFFER_BIT);
        glColor3f(1.0f, 0.0f, 0.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_QUADS);
        glVertex3f(-1.0f, -1.0f, depth);
        glVertex3f(0.0f, -1.0f, depth);
        glVertex3f(0.0f, 1.0f, depth);
        glVertex3f(-1.0f, 1.0f, depth);
        glEnd();
    }

    // The query resources among the display's.
    std::vector<OcclusionQueries_GL*> queryResources() const
    {
        std::vector<OcclusionQueries_GL*> found;
        for (Resource* r : display->getResources())
            if (auto* queries = dynamic_cast<OcclusionQueries_GL*>(r))
                found.push_back(queries);
        return found;
    }

    // The current context made the resource's names: it hands out none of them again. (A
    // name it never made still works as a query on this driver, so using them shows nothing.)
    static void expectHeldByTheContext(const OcclusionQueries_GL& queries)
    {
        const std::vector<unsigned int>& names = queries.getQueriesGL();
        GLuint fresh[2] = {0, 0};
        glGenQueries(2, fresh);
        for (GLuint other : fresh)
            EXPECT_EQ(std::count(names.begin(), names.end(), other), 0) << other << " is handed out again";
        glDeleteQueries(2, fresh);
    }

    const Matrix4f identity = Matrix4f(Vector3f(0.0f, 0.0f, 0.0f));
    OcclusionProbe probe;
};

TEST_F(OcclusionProbeGL, AWallHidesWhatLiesBehindItAndTheProbeWritesNothing)
{
    const float wall = depthAt(10.0f);
    // Half a unit at distance 20 is a few pixels: the boxes stay clear of the wall's edge.
    struct Case {
        const char* what;
        OcclusionProbe::Box box;
        bool shows;
    };
    const Case cases[] = {
        {"behind the wall", box(-6.0f, -3.0f, 20.0f, 22.0f), false},
        {"behind the open half", box(3.0f, 6.0f, 20.0f, 22.0f), true},
        {"behind, reaching past the wall's edge", box(-6.0f, 1.0f, 20.0f, 22.0f), true},
        {"in front of the wall", box(-3.0f, -1.5f, 5.0f, 6.0f), true},
        {"through the near plane", box(-3.0f, -1.5f, 0.5f, 30.0f), true},
    };
    std::vector<OcclusionProbe::Box> boxes;
    for (const Case& c : cases)
        boxes.push_back(c.box);
    std::vector<bool> shows;
    GLboolean colourWrites[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    GLboolean depthWrites = GL_FALSE;
    GLint matrixMode = 0;
    const auto rgb = drawFrame([&] {
        drawWall(wall);
        glMatrixMode(GL_PROJECTION);
        shows = probe.mayShow(display, projection(), identity, boxes, 3.0f);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        // Whatever passes the depth test now shows where the probe left the depth buffer.
        glColor3f(0.0f, 0.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        test::GLFixture::drawFullQuad(depthAt(15.0f));
        glDisable(GL_DEPTH_TEST);
    });
    ASSERT_EQ(shows.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(shows[i], cases[i].shows) << cases[i].what;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colourWrites[i], GL_TRUE);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_EQ(matrixMode, GL_PROJECTION);
    // The wall on the left, and the later quad on the right: the probe wrote no colour or depth.
    EXPECT_EQ(pixel(rgb, kWidth / 4, kHeight / 2), (test::Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(rgb, 3 * kWidth / 4, kHeight / 2), (test::Rgb{0, 0, 255}));
}

TEST_F(OcclusionProbeGL, ItsQueriesAreOneDisplayResourceThatAFullScreenToggleMakesAgain)
{
    const std::vector<OcclusionProbe::Box> boxes = {box(-6.0f, -3.0f, 20.0f, 22.0f), box(3.0f, 6.0f, 20.0f, 22.0f)};
    const std::vector<bool> expected = {false, true};
    const auto probeFrame = [&] {
        std::vector<bool> shows;
        drawFrame([&] {
            drawWall(depthAt(10.0f));
            shows = probe.mayShow(display, projection(), identity, boxes, 3.0f);
        });
        return shows;
    };
    EXPECT_TRUE(queryResources().empty()); // made at the first probe
    EXPECT_EQ(probeFrame(), expected);
    ASSERT_EQ(queryResources().size(), 1u);
    OcclusionQueries_GL* queries = queryResources()[0];
    EXPECT_EQ(queries->getCount(), 2);
    EXPECT_EQ(queries->getReferenceCount(), 1);

    // Disposed with the display's resources, the queries are deleted from the context; restored,
    // the context holds as many again.
    const std::vector<unsigned int> used = queries->getQueriesGL();
    ASSERT_EQ(used.size(), 2u);
    display->disposeResources();
    EXPECT_TRUE(queries->isDisposed());
    EXPECT_TRUE(queries->getQueriesGL().empty());
    for (unsigned int name : used)
        EXPECT_FALSE(glIsQuery(name)) << name;
    display->restoreResources();
    EXPECT_FALSE(queries->isDisposed());
    ASSERT_EQ(queries->getQueriesGL().size(), 2u);
    expectHeldByTheContext(*queries);
    EXPECT_EQ(probeFrame(), expected);

    // Alt+Enter drops the context with every GL object in it and makes them again in the new one.
    // The names of the old context would work there too (on this driver a name becomes a query at
    // its first use), so the check comes before the new context uses them.
    for (const bool fullscreen : {true, false}) {
        DisplayGLFW::TestHook::altEnter(*display);
        display->runFrame();
        ASSERT_EQ(display->getWindowMode().fullscreen, fullscreen);
        ASSERT_EQ(queryResources().size(), 1u);
        EXPECT_FALSE(queries->isDisposed());
        ASSERT_EQ(queries->getQueriesGL().size(), 2u);
        expectHeldByTheContext(*queries);
        EXPECT_EQ(probeFrame(), expected) << "full screen " << fullscreen;
        for (unsigned int name : queries->getQueriesGL())
            EXPECT_TRUE(glIsQuery(name)) << name;
    }

    // Probing more boxes reserves more queries in the same resource; releasing gives it back.
    std::vector<OcclusionProbe::Box> more = boxes;
    more.push_back(box(-6.0f, -3.0f, 5.0f, 6.0f));
    drawFrame([&] {
        drawWall(depthAt(10.0f));
        EXPECT_EQ(probe.mayShow(display, projection(), identity, more, 3.0f), (std::vector<bool>{false, true, true}));
    });
    EXPECT_EQ(queries->getCount(), 3);
    EXPECT_EQ(queryResources().size(), 1u);
    probe.release();
    EXPECT_TRUE(queryResources().empty());
}

} // namespace
