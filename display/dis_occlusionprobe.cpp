/*
 * Decides which boxes may be visible. For each box it draws a screen rectangle just in front of
 * the box's nearest corner, under an occlusion query, against the current depth buffer. makeProxy
 * projects the eight corners to normalized device coordinates and widens their bounds by a pixel
 * margin. mayShow draws every testable rectangle with colour and depth writes off and identity
 * matrices, then reads all the query results. Boxes that cannot be tested count as visible.
 */
#include "dis_occlusionprobe.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "dis_displaygl.h"
#include "dis_occlusionqueries.h"
#include "km_vector4.h"

namespace zolvane::display {

namespace {

// How much nearer than the box's nearest corner the rectangle lies, in normalized device depth:
// far above the depth buffer's rounding (a 16-bit buffer's step is 3e-5 of it) and the GL's own
// rounding of the part's depths, and far below the depth between a wall and what lies beyond it.
constexpr float kDepthMargin = 1.0e-3f;
// Corners closer to the near plane than this (in clip w) count as reaching it.
constexpr float kNearMargin = 1.0e-3f;

bool haveQueries()
{
    // Occlusion queries are core from GL 1.5 on.
    return GLEW_VERSION_1_5 != 0;
}

} // namespace

OcclusionProbe::Proxy OcclusionProbe::makeProxy(const kelmora::Matrix4f& projection, const kelmora::Matrix4f& modelView,
                                                const Box& box, int viewportWidth, int viewportHeight,
                                                float marginPixels)
{
    // Combines modelView with projection into one transform so each corner goes straight to clip
    // space.
    kelmora::Matrix4f clip = modelView;
    clip.preMultiply(projection);
    Proxy proxy;
    if (viewportWidth <= 0 || viewportHeight <= 0)
        return proxy;
    float left = 1.0e30f, right = -1.0e30f, bottom = 1.0e30f, top = -1.0e30f, depth = 1.0e30f;
    for (int corner = 0; corner < 8; ++corner) {
        const kelmora::Vector4f p(corner & 1 ? box.hi.x : box.lo.x, corner & 2 ? box.hi.y : box.lo.y,
                                  corner & 4 ? box.hi.z : box.lo.z, 1.0f);
        const kelmora::Vector4f c = clip.transform(p);
        // In front of the near plane: z > -w, with w > 0.
        if (!(c.w > kNearMargin) || !(c.z + c.w > kNearMargin * c.w))
            return proxy;
        left = std::min(left, c.x / c.w);
        right = std::max(right, c.x / c.w);
        bottom = std::min(bottom, c.y / c.w);
        top = std::max(top, c.y / c.w);
        depth = std::min(depth, c.z / c.w);
    }
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(bottom) && std::isfinite(top) &&
          std::isfinite(depth)))
        return proxy;
    // Normalized device space spans 2 units across the viewport, so a 2-pixel margin on an
    // 800-pixel-wide viewport is 2 * 2 / 800 = 0.005.
    const float marginX = 2.0f * marginPixels / static_cast<float>(viewportWidth);
    const float marginY = 2.0f * marginPixels / static_cast<float>(viewportHeight);
    proxy.testable = true;
    proxy.left = left - marginX;
    proxy.right = right + marginX;
    proxy.bottom = bottom - marginY;
    proxy.top = top + marginY;
    // Clamped to -1 so a box reaching the near plane still gets a rectangle at the near plane
    // instead of one clipped away.
    proxy.depth = std::max(depth - kDepthMargin, -1.0f);
    return proxy;
}

OcclusionProbe::~OcclusionProbe()
{
    release();
}

void OcclusionProbe::release()
{
    releaseHeld(mQueries);
}

std::vector<bool> OcclusionProbe::mayShow(DisplayGL* display, const kelmora::Matrix4f& projection,
                                          const kelmora::Matrix4f& modelView, const std::vector<Box>& boxes,
                                          float marginPixels)
{
    // Everything starts true: boxes skipped below count as visible, and so does every box when
    // queries are missing.
    std::vector<bool> shows(boxes.size(), true);
    if (boxes.empty() || !haveQueries())
        return shows;
    if (mQueries == nullptr)
        mQueries = display->createOcclusionQueries();
    mQueries->reserve(static_cast<int>(boxes.size()));

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean colourWrites[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);

    // Fixed-function drawing with identity matrices puts the proxy's coordinates directly into
    // normalized device space.
    display->setShader(nullptr);
    // With writes off, the rectangles only count samples and leave the colour and depth buffers
    // unchanged.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    std::vector<bool> queried(boxes.size(), false);
    // All queries are issued before any result is read, so the GL can draw all of them before the
    // first wait.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Proxy proxy = makeProxy(projection, modelView, boxes[i], viewport[2], viewport[3], marginPixels);
        if (!proxy.testable)
            continue;
        mQueries->beginQuery(static_cast<int>(i));
        glBegin(GL_QUADS);
        glVertex3f(proxy.left, proxy.bottom, proxy.depth);
        glVertex3f(proxy.right, proxy.bottom, proxy.depth);
        glVertex3f(proxy.right, proxy.top, proxy.depth);
        glVertex3f(proxy.left, proxy.top, proxy.depth);
        glEnd();
        mQueries->endQuery();
        queried[i] = true;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!queried[i])
            continue;
        shows[i] = mQueries->getSamplesPassed(static_cast<int>(i)) > 0;
    }

    // Restores the matrices, masks and matrix mode saved above; the shader stays unset.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthMask(depthWrites);
    glColorMask(colourWrites[0], colourWrites[1], colourWrites[2], colourWrites[3]);
    glMatrixMode(static_cast<GLenum>(matrixMode));
    return shows;
}

} // namespace zolvane::display
