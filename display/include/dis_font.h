// Bitmap font of 16 x 16 glyph cells, drawn as immediate-mode quads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "km_vector4.h"

namespace zolvane::display {

class DisplayGL;
class Texture;

class Font {
public:
    enum Alignment { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };

    // One glyph quad of a laid-out text: corners and the cell's top-left texture coordinate.
    struct Quad {
        int x0, y0, x1, y1;
        float u, v;
    };

    explicit Font(DisplayGL* display);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads the image through the display's archive; sizes are in window pixels.
    void load(const std::string& file, bool unused, float sizeX, float sizeY);
    // Sum of the advances of every byte at the scale.
    float getTextWidth(const std::string& text, float scale) const;
    // At the current model-view origin; the first line is centred vertically on it. Leaves
    // texture channel 0 unbound and active, other GL state as it found it.
    void print(const std::string& text, float scaleX, float scaleY, const kelmora::Vector4f& color);
    // The quads print draws, in drawing order.
    void layout(const std::string& text, float scaleX, float scaleY, std::vector<Quad>& out) const;

    void setAlignment(int alignment) { mAlignment = alignment; }
    // The advance of byte 32, also used for tabs.
    void setSpaceWidth(float width) { mAdvances[32] = width; }
    // Cell height in pixels.
    int getHeight() const { return mCellHeight; }
    float getAdvance(unsigned char c) const { return mAdvances[c]; }
    Texture* getTexture() const { return mTexture; }

    // Advance per byte from whitened BGRA pixels (ink in alpha): the rightmost column of a
    // cell with alpha above 200, plus 2, times scaleX; space is 0.3 of a cell wide.
    static void computeAdvances(const uint8_t* pixels, int width, int height, float scaleX, float* advances);

private:
    float measureLine(const std::string& text, size_t begin, size_t end, float scaleX) const;

    int mImageWidth = 0;
    int mImageHeight = 0;
    int mCellWidth = 0;
    int mCellHeight = 0;
    float mAdvances[256] = {};
    int mAlignment = ALIGN_LEFT;
    float mScaleX = 0.0f;
    float mScaleY = 0.0f;
    float mCellU = 0.0625f;
    float mCellV = 0.0625f;
    DisplayGL* pDisplay;
    Texture* mTexture = nullptr;
};

} // namespace zolvane::display
