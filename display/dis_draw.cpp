/*
 * Immediate-mode OpenGL drawing helpers: loading the projection and model-view matrices, setting
 * colours, and emitting 2D shapes and 3D boxes and thick lines between glBegin and glEnd. Boxes
 * come from one face table that drawBox sends to GL directly and addBox appends to a VertexBatch,
 * optionally skipping boxes a ClipVolume excludes. ModelView keeps view and model apart and
 * reloads their product into GL_MODELVIEW after every change. parseColor turns hex text into an
 * RGBA vector.
 */
#include "dis_draw.h"
#include "dis_clipvolume.h"
#include "dis_vertexbatch.h"
#include "km_angle.h"

#include <GL/glew.h>

#include <cctype>
#include <cmath>

namespace zolvane::display {

namespace {

using kelmora::kPi;
// Segments around a full circle for circles and rings: 32 gives 11.25 degrees each.
const int kCircleSteps = 32;

} // namespace

void setProjection(const kelmora::Matrix4f& matrix)
{
    glMatrixMode(GL_PROJECTION);
    // The matrix mode is left on GL_PROJECTION; ModelView::apply switches it back to GL_MODELVIEW.
    glLoadMatrixf(matrix.m);
}

void resetProjection()
{
    kelmora::Matrix4f identity;
    identity.setIdentity();
    setProjection(identity);
}

void setPerspective(float fovy, float aspect, float zNear, float zFar)
{
    kelmora::Matrix4f projection;
    projection.setPerspective(fovy, aspect, zNear, zFar);
    setProjection(projection);
}

ModelView::ModelView()
{
    mView.setIdentity();
    mModel.setIdentity();
}

void ModelView::setView(const kelmora::Matrix4f& matrix)
{
    mView = matrix;
    apply();
}

void ModelView::setModel(const kelmora::Matrix4f& matrix)
{
    mModel = matrix;
    apply();
}

void ModelView::resetView()
{
    mView.setIdentity();
    apply();
}

void ModelView::resetModel()
{
    mModel.setIdentity();
    apply();
}

// Each setter ends here, so GL always holds view multiplied by model from the two stored matrices.
void ModelView::apply() const
{
    kelmora::Matrix4f modelView = mView;
    modelView.multiply(mModel);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.m);
}

void setColor(float r, float g, float b, float a)
{
    glColor4f(r, g, b, a);
}

void setColorRGB(const kelmora::Vector3T<float>& color)
{
    glColor3f(color.x, color.y, color.z);
}

void setColorRGBA(const kelmora::Vector4f& color)
{
    glColor4f(color.x, color.y, color.z, color.w);
}

void setColorAlpha(const kelmora::Vector3T<float>& color, float alpha)
{
    glColor4f(color.x, color.y, color.z, alpha);
}

void emitVertex2(const kelmora::Vector2f& v)
{
    glVertex2f(v.x, v.y);
}

void emitVertex3(const kelmora::Vector3T<float>& v)
{
    glVertex3f(v.x, v.y, v.z);
}

void drawLine(float x1, float y1, float x2, float y2)
{
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

namespace {

void rectCorners(float x1, float y1, float x2, float y2)
{
    glVertex2f(x1, y1);
    glVertex2f(x2, y1);
    glVertex2f(x2, y2);
    glVertex2f(x1, y2);
}

} // namespace

void drawRect(float x1, float y1, float x2, float y2, int mode)
{
    // Mode 0 fills the rectangle and mode 1 outlines it; any other mode draws nothing.
    if (mode != 0 && mode != 1)
        return;
    glBegin(mode == 0 ? GL_QUADS : GL_LINE_LOOP);
    rectCorners(x1, y1, x2, y2);
    glEnd();
}

void drawFrame(float x1, float y1, float x2, float y2, float bx, float by, int mode)
{
    if (mode == 0) {
        // The band reaches bx outside and bx inside the given edges, 2 * bx wide in all: with x1
        // 10 and bx 2 it spans 8 to 12.
        const float ox1 = x1 - bx, ix1 = x1 + bx, ix2 = x2 - bx, ox2 = x2 + bx;
        const float oy1 = y1 - by, iy1 = y1 + by, iy2 = y2 - by, oy2 = y2 + by;
        glBegin(GL_QUADS);
        // Four corner squares.
        rectCorners(ox1, oy1, ix1, iy1);
        rectCorners(ix2, oy1, ox2, iy1);
        rectCorners(ix2, iy2, ox2, oy2);
        rectCorners(ox1, iy2, ix1, oy2);
        // Four edges between them.
        rectCorners(ix1, oy1, ix2, iy1);
        rectCorners(ix2, iy1, ox2, iy2);
        rectCorners(ix1, iy2, ix2, oy2);
        rectCorners(ox1, iy1, ix1, iy2);
        glEnd();
    } else if (mode == 1) {
        glBegin(GL_LINE_LOOP);
        rectCorners(x1 - bx, y1 - by, x2 + bx, y2 + by);
        glEnd();
        glBegin(GL_LINE_LOOP);
        rectCorners(x1 + bx, y1 + by, x2 - bx, y2 - by);
        glEnd();
    }
}

void drawCircle(float cx, float cy, float r, int mode)
{
    // A radius of zero or less draws nothing, which also skips a ring's inner outline when width
    // reaches the radius.
    if (r <= 0.0f)
        return;
    const float step = 2.0f * kPi / kCircleSteps;
    if (mode == 1) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < kCircleSteps; ++i) {
            const float a = step * i;
            glVertex2f(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        glEnd();
    } else if (mode == 0) {
        glBegin(GL_TRIANGLE_FAN);
        glVertex2f(cx, cy);
        // The loop runs through kCircleSteps inclusive, and i % kCircleSteps sets the last rim
        // vertex at angle 0, exactly on the first, so the fan closes without a gap.
        for (int i = 0; i <= kCircleSteps; ++i) {
            const float a = step * (i % kCircleSteps);
            glVertex2f(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        glEnd();
    }
}

void drawRing(float cx, float cy, float radius, float width, int mode)
{
    // Width is added on both sides: radius 10 and width 2 give a ring from 8 to 12.
    const float inner = radius - width;
    const float outer = radius + width;
    if (mode == 0) {
        const float step = 2.0f * kPi / kCircleSteps;
        glBegin(GL_QUAD_STRIP);
        // Each step gives an inner and an outer vertex, 33 pairs in all, the last landing on the
        // first to close the strip.
        for (int i = 0; i <= kCircleSteps; ++i) {
            const float a = step * (i % kCircleSteps);
            const float c = std::cos(a);
            const float s = std::sin(a);
            glVertex2f(cx + inner * c, cy + inner * s);
            glVertex2f(cx + outer * c, cy + outer * s);
        }
        glEnd();
    } else if (mode == 1) {
        drawCircle(cx, cy, inner, 1);
        drawCircle(cx, cy, outer, 1);
    }
}

namespace {

// The six faces of a box, each with its normal and its corners in drawing order.
struct BoxFace {
    float normal[3];
    float corners[4][3];
};

struct BoxFaces {
    BoxFace faces[6];
};

// Each face's normal points outward, and its corners run in order around the face.
BoxFaces makeBoxFaces(const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize)
{
    const kelmora::Vector3T<float> lo = centre - halfSize;
    const kelmora::Vector3T<float> hi = centre + halfSize;
    return BoxFaces{{
        {{0, 1, 0}, {{hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}}},
        {{0, -1, 0}, {{hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}}},
        {{0, 0, 1}, {{hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}}},
        {{0, 0, -1}, {{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}}},
        {{-1, 0, 0}, {{lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}}},
        {{1, 0, 0}, {{hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}}},
    }};
}

// The same texture corners are used on every face, in corner order.
const float kBoxTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

} // namespace

void drawBox(const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize)
{
    const BoxFaces box = makeBoxFaces(centre, halfSize);
    glBegin(GL_QUADS);
    for (const BoxFace& face : box.faces) {
        glNormal3f(face.normal[0], face.normal[1], face.normal[2]);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(kBoxTexCoords[i][0], kBoxTexCoords[i][1]);
            glVertex3fv(face.corners[i]);
        }
    }
    glEnd();
}

bool addBox(VertexBatch& batch, const ClipVolume& volume, const kelmora::Vector3T<float>& centre,
            const kelmora::Vector3T<float>& halfSize)
{
    // Returns true when the box was added and false when the volume excludes it.
    if (!volume.excludes(centre, halfSize)) {
        addBox(batch, centre, halfSize);
        return true;
    }
    // Every face ends on the same texture coordinate; the last face's normal stays current.
    const BoxFaces box = makeBoxFaces(centre, halfSize);
    const BoxFace& last = box.faces[5];
    batch.setNormal(last.normal[0], last.normal[1], last.normal[2]);
    batch.setTexCoord(kBoxTexCoords[3][0], kBoxTexCoords[3][1]);
    return false;
}

void addBox(VertexBatch& batch, const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize)
{
    const BoxFaces box = makeBoxFaces(centre, halfSize);
    for (const BoxFace& face : box.faces) {
        batch.setNormal(face.normal[0], face.normal[1], face.normal[2]);
        for (int i = 0; i < 4; ++i) {
            batch.setTexCoord(kBoxTexCoords[i][0], kBoxTexCoords[i][1]);
            batch.addVertex(face.corners[i][0], face.corners[i][1], face.corners[i][2]);
        }
    }
}

void drawWireBox(const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize)
{
    const kelmora::Vector3T<float> lo = centre - halfSize;
    const kelmora::Vector3T<float> hi = centre + halfSize;
    // The top and bottom rectangles are closed line strips; the four vertical edges follow as
    // separate lines.
    const float ys[2] = {hi.y, lo.y};
    for (float y : ys) {
        glBegin(GL_LINE_STRIP);
        glVertex3f(lo.x, y, lo.z);
        glVertex3f(hi.x, y, lo.z);
        glVertex3f(hi.x, y, hi.z);
        glVertex3f(lo.x, y, hi.z);
        glVertex3f(lo.x, y, lo.z);
        glEnd();
    }
    glBegin(GL_LINES);
    const float corners[4][2] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}};
    for (const auto& c : corners) {
        glVertex3f(c[0], lo.y, c[1]);
        glVertex3f(c[0], hi.y, c[1]);
    }
    glEnd();
}

void drawThickLine(const kelmora::Vector3T<float>& from, const kelmora::Vector3T<float>& to,
                   const kelmora::Vector3T<float>& reference, float width, bool caps, int segments)
{
    const kelmora::Vector3T<float> line = to - from;
    // The line's width runs along this direction, perpendicular to both the line and the
    // reference.
    const kelmora::Vector3T<float> across = line.cross(reference);
    // No length, or parallel to the reference: no direction to give the line a width.
    if (!(line.lengthSquared() > 1e-20f) || !(across.lengthSquared() > 1e-20f))
        return;
    const float half = width * 0.5f;
    const kelmora::Vector3T<float> side = across.getNormalized() * half;
    glBegin(GL_QUADS);
    emitVertex3(from + side);
    emitVertex3(from - side);
    emitVertex3(to - side);
    emitVertex3(to + side);
    glEnd();
    if (!caps || segments <= 0)
        return;
    const kelmora::Vector3T<float> dir = line.getNormalized() * half;
    // Each cap is a half disc of n + 1 rim points from 90 to 270 degrees: with segments 1, n is 2
    // and the rim runs from +side at 90 degrees, through the point half a width behind from at
    // 180, to -side at 270.
    const int n = segments + 1;
    glBegin(GL_TRIANGLE_FAN);
    emitVertex3(from);
    for (int j = 0; j <= n; ++j) {
        const float a = j * kPi / n + kPi * 0.5f;
        emitVertex3(from + side * std::sin(a) + dir * std::cos(a));
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    emitVertex3(to);
    for (int j = 0; j <= n; ++j) {
        const float a = j * kPi / n + kPi * 0.5f;
        // Both terms are negated so the cap at the far end bulges forward past to.
        emitVertex3(to - side * std::sin(a) - dir * std::cos(a));
    }
    glEnd();
}

kelmora::Vector4f parseColor(const std::string& text)
{
    auto hex = [](char c) -> int {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        // Any character that is not a hex digit counts as 0.
        return 0;
    };
    float components[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Characters are read in pairs, RRGGBBAA, from the first character on; alpha stays 1 unless
    // there are at least 7 characters, and a lone last digit is taken as the high one: "ff8000"
    // gives 1, about 0.502, 0, 1, and "f" gives 240 / 255 red.
    for (size_t i = 0; i < 4 && text.size() >= 2 * i + 1; ++i) {
        const int high = hex(text[2 * i]);
        const int low = 2 * i + 1 < text.size() ? hex(text[2 * i + 1]) : 0;
        components[i] = static_cast<float>(16 * high + low) / 255.0f;
    }
    return kelmora::Vector4f(components[0], components[1], components[2], components[3]);
}

} // namespace zolvane::display
