/*
 * Draws the time bar directly in normalised device coordinates. It sets an identity projection and
 * model view, turns off culling and depth testing, and enables alpha blending. A translucent black
 * bar spans x from -0.98 to 0.98, with a green marker at the start time and a white one at the
 * current music time in the same quad batch. An opaque black outline follows as a closed line
 * strip. The markers appear only when the length is positive.
 */
#include "qrn_quarnel.h"

#include <GL/glew.h>

#include "dis_draw.h"
#include "dis_glerror.h"
#include "km_matrix.h"
#include "qrn_timebar.h"

namespace zolvane::quarnel {

namespace {

constexpr float kHalfWidth = 0.98f;
constexpr float kHalfHeight = 0.03f;
constexpr float kMarkerHalfHeight = 0.028f;
constexpr float kMarkerWidth = 0.005f;

void drawMarker(float y, float left)
{
    drawOsdRect(y, left, -kMarkerHalfHeight, left + kMarkerWidth, kMarkerHalfHeight, false);
}

} // namespace

// Location 0 gives 0.9313726, location 1 gives 0 and location 2 gives -0.9313726.
float osdCentreLine(int location)
{
    return static_cast<float>(location - 1) * -0.9313726f;
}

// Time 0 maps to -0.98 and a time equal to the length maps to 0.98; half the length gives 0.
bool osdMarkerLeft(float time, float length, float* left)
{
    // Without a length there is no place on the bar for any time.
    if (!(length > 0.0f))
        return false;
    *left = time * 2.0f / length * kHalfWidth - kHalfWidth;
    return true;
}

// Emits four corners. With closed set, the first corner is repeated so that a line strip closes
// the outline.
void drawOsdRect(float y, float x1, float dy1, float x2, float dy2, bool closed)
{
    glVertex3f(x1, y + dy1, 0.0f);
    glVertex3f(x2, y + dy1, 0.0f);
    glVertex3f(x2, y + dy2, 0.0f);
    glVertex3f(x1, y + dy2, 0.0f);
    if (closed)
        glVertex3f(x1, y + dy1, 0.0f);
}

void Quarnel::drawOsd()
{
    kelmora::Matrix4f identity;
    identity.setIdentity();
    display::setProjection(identity);
    display::ModelView view;
    view.apply();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float y = osdCentreLine(mOsdLocation);
    float start = 0.0f;
    float now = 0.0f;
    // Either both markers or neither are drawn: when the first call fails, && skips the second.
    const bool markers = osdMarkerLeft(mStart, mLength, &start) && osdMarkerLeft(mMusicTime, mLength, &now);
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    drawOsdRect(y, -kHalfWidth, -kHalfHeight, kHalfWidth, kHalfHeight, false);
    if (markers) {
        glColor4f(0.0f, 1.0f, 0.0f, 0.6f);
        drawMarker(y, start);
        glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
        drawMarker(y, now);
    }
    glEnd();
    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    drawOsdRect(y, -kHalfWidth, -kHalfHeight, kHalfWidth, kHalfHeight, true);
    glEnd();
    display::checkGLError(__FILE__, __LINE__, "drawOsd");
}

} // namespace zolvane::quarnel
