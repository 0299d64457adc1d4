// Immediate-mode 2-D drawing of one control tree: gradient rectangles, ellipses, outlines,
// lines and text in the tree's bitmap font, clipped with the scissor test. Pixels in
// workspace coordinates, origin top-left, y down.
#pragma once

#include <memory>
#include <string>

#include "km_rect.h"
#include "km_vector2.h"
#include "km_vector4.h"

namespace zolvane::display {
class DisplayGL;
class Font;
} // namespace zolvane::display

namespace zolvane::velloria {

class Render {
public:
    // Any colour with a negative alpha; as second colour it stands for the first.
    static const kelmora::Vector4f NONE;
    // A clipping rectangle with this y2 switches clipping off.
    static const kelmora::Rectf NO_CLIP;

    Render();
    virtual ~Render();
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;

    // Stores the display and loads the font at its image's pixel size, centred, space 3 wide.
    void setup(display::DisplayGL* display, const std::string& fontFile);
    // Once per frame before the tree is drawn.
    void setupDraw(kelmora::Vector2f screenSize, kelmora::Vector2f viewOffset);
    void setColors(kelmora::Vector4f first, kelmora::Vector4f second);
    void setClip(kelmora::Rectf rect);
    // mode 1: first colour left, second right; any other: first at the top, second at the bottom.
    void fillRect(kelmora::Rectf rect, int mode);
    // segments -1: automatic; phase in turns.
    void fillEllipse(kelmora::Rectf rect, int segments, float phase);
    // 1-pixel outline, top edge first colour, bottom edge second.
    void drawFrame(kelmora::Rectf rect);
    void drawLine(kelmora::Vector2f p0, kelmora::Vector2f p1);
    void setLineWidth(float width);
    void drawText(const std::string& text, float x, float y);
    float getTextWidth(const std::string& text);
    float getFontHeight();
    // 0 left, 1 right, 2 centre; shared by everyone drawing with this renderer.
    void setTextAlign(int align);
    float getTime();

    display::DisplayGL* getDisplay() const { return mDisplay; }
    display::Font* getFont() const { return mFont.get(); }
    const kelmora::Vector4f& getFirst() const { return mFirst; }
    const kelmora::Vector4f& getSecond() const { return mSecond; }

    // The segment count fillEllipse uses for a rectangle and a requested count.
    static int getEllipseSegments(const kelmora::Rectf& rect, int segments);
    // The GL scissor box (x, y from the bottom, width, height) of a clipping rectangle.
    struct ScissorBox {
        int x, y, width, height;
    };
    ScissorBox getScissorBox(const kelmora::Rectf& rect) const;

private:
    display::DisplayGL* mDisplay;
    kelmora::Vector2f mScreenSize;
    kelmora::Vector2f mViewOffset;
    kelmora::Vector4f mFirst;
    kelmora::Vector4f mSecond;
    std::unique_ptr<display::Font> mFont;
};

} // namespace zolvane::velloria
