/*
 * Turns a 16-by-16 grid image of glyphs into a white, alpha-only font texture and draws text with
 * it. load reads the image through the display's archive, whitens it, measures each glyph's
 * advance into mAdvances and creates the texture. layout turns a string into one quad per drawn
 * character, and print draws those quads in immediate mode. load must run before print, which
 * throws without a texture.
 */
#include "dis_font.h"

#include <GL/glew.h>

#include "am_archivemanager.h"
#include "am_image.h"
#include "dis_displaygl.h"
#include "dis_glerror.h"
#include "zlv_system.h"

namespace zolvane::display {

Font::Font(DisplayGL* display) : pDisplay(display)
{
    if (pDisplay == nullptr)
        throw Exception("Font; No display given");
}

Font::~Font()
{
    if (mTexture != nullptr)
        pDisplay->releaseResource(mTexture);
}

// For each of the 256 cells, scans columns from right to left and takes the index of the first
// column holding a pixel with alpha above 200 as the glyph width; an empty cell gives 0. Character
// 32 gets 0.3 of a cell instead. Two pixels of spacing are added before scaling: with a 16-pixel
// cell whose rightmost opaque column is 9, the advance is (9 + 2) * scaleX.
void Font::computeAdvances(const uint8_t* pixels, int width, int height, float scaleX, float* advances)
{
    const int cellWidth = width / 16;
    const int cellHeight = height / 16;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            int glyphWidth = 0;
            for (int x = cellWidth - 1; x >= 0 && glyphWidth == 0; --x) {
                const size_t px = static_cast<size_t>(column * cellWidth + x);
                for (int y = 0; y < cellHeight; ++y) {
                    const size_t py = static_cast<size_t>(row * cellHeight + y);
                    if (pixels[py * stride + px * 4 + 3] > 200) {
                        glyphWidth = x;
                        break;
                    }
                }
            }
            const int c = row * 16 + column;
            const float w = c == 32 ? 0.3f * cellWidth : static_cast<float>(glyphWidth);
            advances[c] = (w + 2.0f) * scaleX;
        }
    }
}

void Font::load(const std::string& file, bool, float sizeX, float sizeY)
{
    am::ArchiveManager* archive = pDisplay->getArchive();
    if (archive == nullptr)
        throw Exception("Cannot load font from '%s', no archive added to the display!", file.c_str());
    // A private, writable copy: its pixels are whitened below.
    am::Image image = archive->loadImage(file, -1, true);
    if (image.isNull())
        throw Exception("Could not load font from '%s'!", file.c_str());
    mImageWidth = image->getWidth();
    mImageHeight = image->getHeight();
    mCellWidth = mImageWidth / 16;
    mCellHeight = mImageHeight / 16;
    mCellU = 0.0625f;
    mCellV = 0.0625f;
    const WindowMode mode = pDisplay->getWindowMode();
    // Converts image pixels to a fraction of the window: sizeX 16 on an 800-wide window gives 0.02
    // per pixel. A zero window size gives zero scales, so every advance and glyph size comes out
    // 0.
    mScaleX = mode.width != 0 ? sizeX / static_cast<float>(mode.width) : 0.0f;
    mScaleY = mode.height != 0 ? sizeY / static_cast<float>(mode.height) : 0.0f;

    uint8_t* pixels = static_cast<uint8_t*>(image->getWriteData());
    const size_t count = static_cast<size_t>(mImageWidth) * static_cast<size_t>(mImageHeight);
    // Moves the blue channel into alpha and makes the colour white, so the colour passed to print
    // tints the glyphs. This must come before computeAdvances, which reads alpha.
    for (size_t i = 0; pixels != nullptr && i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        p[3] = p[2];
        p[0] = p[1] = p[2] = 255;
    }
    if (pixels != nullptr)
        computeAdvances(pixels, mImageWidth, mImageHeight, mScaleX, mAdvances);

    // The new texture is made before the old one is released, so if creation throws the font keeps
    // its previous texture.
    Texture* texture = pDisplay->createTextureFromImage(image, Texture::TextureDeclaration());
    if (mTexture != nullptr)
        pDisplay->releaseResource(mTexture);
    mTexture = texture;
}

float Font::getTextWidth(const std::string& text, float scale) const
{
    float width = 0.0f;
    // Sums the stored advances as they stand; unlike measureLine, tabs get no special width here.
    for (unsigned char c : text)
        width += mAdvances[c] * scale;
    return width;
}

float Font::measureLine(const std::string& text, size_t begin, size_t end, float scaleX) const
{
    float width = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        width += (c == '\t' ? 4.0f * mAdvances[32] : mAdvances[c]) * scaleX;
    }
    return width;
}

void Font::layout(const std::string& text, float scaleX, float scaleY, std::vector<Quad>& out) const
{
    out.clear();
    const float glyphHeight = mScaleY * static_cast<float>(mCellHeight) * scaleY;
    const float glyphWidth = mScaleX * static_cast<float>(mCellWidth) * scaleX;
    float lineY = 0.0f;
    size_t begin = 0;
    // Uses <= so that text ending in '\n' yields a final empty line: "ab\n" lays out "ab", then an
    // empty line, and begin becomes 4, which ends the loop.
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        float penX = 0.0f;
        if (mAlignment == ALIGN_RIGHT)
            penX = -measureLine(text, begin, end, scaleX);
        else if (mAlignment == ALIGN_CENTER)
            penX = -measureLine(text, begin, end, scaleX) / 2.0f;
        for (size_t i = begin; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\t') {
                penX += 4.0f * mAdvances[32] * scaleX;
                continue;
            }
            Quad q;
            q.u = static_cast<float>(c % 16) * mCellU;
            q.v = static_cast<float>(c / 16) * mCellV;
            q.x0 = static_cast<int>(penX);
            q.x1 = static_cast<int>(penX + glyphWidth);
            // The quad is centred vertically on the line's y; each following line sits one glyph
            // height lower.
            q.y0 = static_cast<int>(lineY - glyphHeight / 2.0f);
            q.y1 = static_cast<int>(lineY - glyphHeight / 2.0f + glyphHeight);
            out.push_back(q);
            penX += mAdvances[c] * scaleX;
        }
        lineY -= glyphHeight;
        begin = end + 1;
    }
}

void Font::print(const std::string& text, float scaleX, float scaleY, const kelmora::Vector4f& color)
{
    if (mTexture == nullptr)
        throw Exception("Font::print; The font is not loaded");
    std::vector<Quad> quads;
    layout(text, scaleX, scaleY, quads);
    // Everything but the texture group: popping that would bring back the textures and the
    // unit bound before, behind the display's record of them, which the print leaves with
    // channel 0 unbound and active.
    DIS_GL(glPushAttrib(GL_ALL_ATTRIB_BITS & ~GL_TEXTURE_BIT));
    pDisplay->setTexture(mTexture, 0);
    DIS_GL(glEnable(GL_TEXTURE_2D));
    DIS_GL(glEnable(GL_BLEND));
    // Only glEnd is checked, because glGetError may not be called between glBegin and glEnd.
    glBegin(GL_QUADS);
    glColor4f(color.x, color.y, color.z, color.w);
    for (const Quad& q : quads) {
        // The quad's lower y gets the cell's far v edge and its upper y the near one, which flips
        // the image rows onto upward y.
        glTexCoord2f(q.u, q.v + mCellV);
        glVertex3f(static_cast<float>(q.x0), static_cast<float>(q.y0), 0.0f);
        glTexCoord2f(q.u + mCellU, q.v + mCellV);
        glVertex3f(static_cast<float>(q.x1), static_cast<float>(q.y0), 0.0f);
        glTexCoord2f(q.u + mCellU, q.v);
        glVertex3f(static_cast<float>(q.x1), static_cast<float>(q.y1), 0.0f);
        glTexCoord2f(q.u, q.v);
        glVertex3f(static_cast<float>(q.x0), static_cast<float>(q.y1), 0.0f);
    }
    DIS_GL(glEnd());
    pDisplay->setTexture(nullptr, 0);
    DIS_GL(glPopAttrib());
}

} // namespace zolvane::display
