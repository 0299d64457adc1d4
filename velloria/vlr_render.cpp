/*
 * Wraps immediate-mode OpenGL drawing for the controls. setup takes the display and loads the
 * font; setupDraw sets a pixel projection with y growing downward and must run before each frame's
 * drawing; the fill, line and text calls then use the colour pair last given to setColors. Shapes
 * start in the first colour and end in the second, giving gradients, while text uses only the
 * first. setClip maps rectangles from view coordinates into GL's bottom-up scissor space.
 */
#include "vlr_render.h"
#include "km_angle.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_font.h"
#include "km_matrix.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

using kelmora::kPi;

// The negative w and the y2 of -1 below are the markers that setColors and setClip test for.
const Vector4f Render::NONE(0.0f, 0.0f, 0.0f, -1.0f);
const Rectf Render::NO_CLIP(0.0f, 0.0f, 0.0f, -1.0f);

Render::Render() : mDisplay(nullptr)
{
}

Render::~Render() = default;

void Render::setup(display::DisplayGL* display, const std::string& fontFile)
{
    mDisplay = display;
    // With no display nothing is loaded, setupDraw skips all GL state and getTime reports 0.
    if (!display)
        return;
    const display::WindowMode mode = display->getWindowMode();
    // The old font stays until the new one has loaded.
    auto font = std::make_unique<display::Font>(display);
    // The font is sized to the display's window mode.
    font->load(fontFile, false, static_cast<float>(mode.width), static_cast<float>(mode.height));
    font->setSpaceWidth(3.0f);
    // Centred text is the default until setTextAlign changes it.
    font->setAlignment(display::Font::ALIGN_CENTER);
    mFont = std::move(font);
}

void Render::setupDraw(Vector2f screenSize, Vector2f viewOffset)
{
    mScreenSize = screenSize;
    mViewOffset = viewOffset;
    if (!mDisplay)
        return;
    mDisplay->resetState();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const int width = static_cast<int>(screenSize.x);
    const int height = static_cast<int>(screenSize.y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the screen height and top is 0, so units are pixels and y grows downward.
    gluOrtho2D(0.0, screenSize.x, screenSize.y, 0.0);
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Render::setColors(Vector4f first, Vector4f second)
{
    // A negative alpha in the second colour repeats the first, giving a flat colour; the current
    // GL colour is set as well.
    mSecond = second.w < 0.0f ? first : second;
    mFirst = first;
    glColor4f(mFirst.x, mFirst.y, mFirst.z, mFirst.w);
}

Render::ScissorBox Render::getScissorBox(const Rectf& rect) const
{
    ScissorBox box;
    box.x = static_cast<int>(rect.x1 - mViewOffset.x);
    // GL counts y from the bottom. Example: screen height 600, no offset, a rectangle from y 100
    // to 150 gives box.y 450.
    box.y = static_cast<int>(mScreenSize.y - rect.y2 + mViewOffset.y);
    box.width = static_cast<int>(rect.getWidth());
    box.height = static_cast<int>(rect.getHeight());
    return box;
}

void Render::setClip(Rectf rect)
{
    // Any rectangle whose y2 is exactly -1, as in NO_CLIP, turns clipping off.
    if (rect.y2 == -1.0f) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const ScissorBox box = getScissorBox(rect);
    glEnable(GL_SCISSOR_TEST);
    // GL refuses a negative size; an inverted rectangle clips everything away instead.
    glScissor(box.x, box.y, box.width < 0 ? 0 : box.width, box.height < 0 ? 0 : box.height);
}

void Render::fillRect(Rectf rect, int mode)
{
    const Vector4f& a = mFirst;
    const Vector4f& b = mSecond;
    glBegin(GL_QUADS);
    glColor4f(a.x, a.y, a.z, a.w);
    glVertex2f(rect.x1, rect.y1);
    // Mode 1 runs the gradient left to right; any other mode runs it top to bottom.
    if (mode == 1)
        glColor4f(b.x, b.y, b.z, b.w);
    glVertex2f(rect.x2, rect.y1);
    glColor4f(b.x, b.y, b.z, b.w);
    glVertex2f(rect.x2, rect.y2);
    if (mode == 1)
        glColor4f(a.x, a.y, a.z, a.w);
    glVertex2f(rect.x1, rect.y2);
    glEnd();
}

int Render::getEllipseSegments(const Rectf& rect, int segments)
{
    if (segments == -1)
        segments = static_cast<int>((rect.getWidth() + rect.getHeight()) * kPi / 2.0f);
    return segments <= 2 ? 3 : segments;
}

void Render::fillEllipse(Rectf rect, int segments, float phase)
{
    segments = getEllipseSegments(rect, segments);
    const Vector2f centre = rect.getCenter();
    const float width = rect.getWidth();
    const float height = rect.getHeight();
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(mFirst.x, mFirst.y, mFirst.z, mFirst.w);
    glVertex2f(centre.x, centre.y);
    // segments + 1 rim vertices from k = 1 round to k = 1 again close the fan; phase turns the
    // start by that fraction of a turn, and k = 0 lies at the bottom centre.
    for (int i = 0; i <= segments; ++i) {
        const int k = (i + 1) % segments;
        const float t = static_cast<float>(k) / static_cast<float>(segments) + phase;
        glVertex2f(centre.x + width * std::sin(2.0f * kPi * t) / 2.0f,
                   centre.y + height * std::cos(2.0f * kPi * t) / 2.0f);
    }
    glEnd();
}

void Render::drawFrame(Rectf rect)
{
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glColor4f(mFirst.x, mFirst.y, mFirst.z, mFirst.w);
    // Half-pixel insets put the 1-pixel lines on the rectangle's outer pixel centres; the top edge
    // is the first colour, the bottom the second, and the sides blend between them.
    glVertex2f(rect.x1 + 0.5f, rect.y1 + 0.5f);
    glVertex2f(rect.x2 - 0.5f, rect.y1 + 0.5f);
    glColor4f(mSecond.x, mSecond.y, mSecond.z, mSecond.w);
    glVertex2f(rect.x2 - 0.5f, rect.y2 - 0.5f);
    glVertex2f(rect.x1 + 0.5f, rect.y2 - 0.5f);
    glEnd();
}

void Render::drawLine(Vector2f p0, Vector2f p1)
{
    glBegin(GL_LINES);
    glColor4f(mFirst.x, mFirst.y, mFirst.z, mFirst.w);
    glVertex2f(p0.x, p0.y);
    glColor4f(mSecond.x, mSecond.y, mSecond.z, mSecond.w);
    glVertex2f(p1.x, p1.y);
    glEnd();
}

void Render::setLineWidth(float width)
{
    glLineWidth(width);
}

void Render::drawText(const std::string& text, float x, float y)
{
    // Without a font or its texture nothing is drawn.
    if (!mFont || !mFont->getTexture())
        return;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::ModelView modelView;
    // Whole-pixel positions keep the glyphs sharp.
    modelView.setModel(kelmora::Matrix4f(kelmora::Vector3f(std::floor(x), std::floor(y), 0.0f)));
    mFont->print(text, 1.0f, -1.0f, mFirst);
    modelView.resetModel();
}

float Render::getTextWidth(const std::string& text)
{
    // Without a font text widths and the font height are 0, so controls that size by them
    // collapse.
    return mFont ? mFont->getTextWidth(text, 1.0f) : 0.0f;
}

float Render::getFontHeight()
{
    return mFont ? static_cast<float>(mFont->getHeight()) : 0.0f;
}

void Render::setTextAlign(int align)
{
    if (mFont)
        mFont->setAlignment(align);
}

float Render::getTime()
{
    return mDisplay ? mDisplay->getTime() : 0.0f;
}

} // namespace zolvane::velloria
