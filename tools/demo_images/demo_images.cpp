// Draws the demo's three pictures into <data folder>/logo/logo.png, zolvane/zolvane.png and
// end/end.png: every lit pixel of the logo becomes one box, the point cloud samples the
// second picture where its red is bright, and the closing picture is shown as it is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "am_image.h"
#include "am_imagecodec.h"
#include "demo_glyphs.h"
#include "zlv_system.h"

namespace fs = std::filesystem;

// Every log record is formatted and written unbuffered-style with fwrite to standard error, so
// this tool's diagnostics go nowhere else.
void zolvane::writeLogRecord(const LogRecord& record)
{
    std::string line = formatLogLine(record);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

namespace {

// Channels are unbounded floats while drawing; they are only rounded and clamped to 0..255 when
// the canvas is saved.
struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

class Canvas {
public:
    // Pixels start as Rgb{} so an untouched canvas is black; the size is computed in size_t so
    // width times height cannot overflow int.
    Canvas(int width, int height) : mWidth(width), mHeight(height), mPixels(size_t(width) * height) {}

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Row-major, no bounds check; inside() is the test for coordinates that may fall off the
    // canvas.
    Rgb& at(int x, int y) { return mPixels[size_t(y) * mWidth + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }

    // Channels 0..255, rounded and clamped; opaque.
    void save(const fs::path& file) const
    {
        zolvane::am::ImageObject image(mWidth, mHeight);
        unsigned char* out = image.getWriteData();
        // Each pixel becomes four bytes in the order blue, green, red, alpha, with alpha always
        // 255.
        for (size_t i = 0; i < mPixels.size(); ++i) {
            out[i * 4 + 0] = channel(mPixels[i].b);
            out[i * 4 + 1] = channel(mPixels[i].g);
            out[i * 4 + 2] = channel(mPixels[i].r);
            out[i * 4 + 3] = 255;
        }
        zolvane::am::ImageCodecPNG codec;
        unsigned char* bytes = nullptr;
        int size = 0;
        if (!codec.encode(&bytes, &size, image))
            throw zolvane::Exception("demo_images; the PNG encoder refused the picture (%s)", file.c_str());
        // The encoder's buffer is taken over here so it is freed with delete[] on every exit,
        // including the write failure below.
        std::unique_ptr<unsigned char[]> owned(bytes);
        fs::create_directories(file.parent_path());
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(owned.get()), size);
        if (!stream)
            throw zolvane::Exception("demo_images; could not write the file (%s)", file.c_str());
        std::printf("%s: %dx%d, %d bytes\n", file.c_str(), mWidth, mHeight, size);
    }

private:
    // Rounds before clamping, so 254.6 becomes 255 and -3.2 becomes 0.
    static unsigned char channel(float v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

    int mWidth;
    int mHeight;
    std::vector<Rgb> mPixels;
};

// Where a line of text lights the canvas: glyph cells of cellW x cellH pixels, the line's
// top-left corner at (left, top).
std::vector<bool> letterMask(const Canvas& canvas, const std::string& text, int left, int top, int cellW, int cellH)
{
    std::vector<bool> mask(size_t(canvas.width()) * canvas.height(), false);
    for (size_t n = 0; n < text.size(); ++n) {
        // Each letter advances its glyph width plus one blank column of cells; with cellW 4 that
        // is 24 pixels per letter.
        const int glyphLeft = left + static_cast<int>(n) * (kGlyphWidth + 1) * cellW;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column) {
                if (!glyphCell(text[n], column, row))
                    continue;
                for (int y = 0; y < cellH; ++y)
                    for (int x = 0; x < cellW; ++x) {
                        const int px = glyphLeft + column * cellW + x;
                        const int py = top + row * cellH + y;
                        // Cells falling outside the canvas are dropped rather than wrapped, so
                        // text wider than the canvas is cut off.
                        if (canvas.inside(px, py))
                            mask[size_t(py) * canvas.width() + px] = true;
                    }
            }
    }
    return mask;
}

// Distance in pixels (Chebyshev, at most limit) from a lit pixel to the nearest unlit one.
int depthInMask(const std::vector<bool>& mask, int width, int height, int x, int y, int limit)
{
    // The square around (x, y) grows one ring at a time; the first radius that reaches an unlit or
    // off-canvas pixel is the depth, so edge pixels get 1 and anything deeper than limit gets
    // limit.
    for (int d = 1; d <= limit; ++d)
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; ++dx) {
                const int px = x + dx;
                const int py = y + dy;
                if (px < 0 || py < 0 || px >= width || py >= height || !mask[size_t(py) * width + px])
                    return d;
            }
    return limit;
}

int centredLeft(int canvasWidth, const std::string& text, int cellW)
{
    // Can be negative when the text is wider than the canvas; letterMask then clips it.
    return (canvasWidth - textCells(text) * cellW) / 2;
}

// The name in blocky letters; red rises from the outline to a bright core.
void drawLogo(const fs::path& file)
{
    Canvas canvas(200, 60);
    const std::string name = "ZOLVANE";
    const int cellW = 4;
    const int cellH = 6;
    // Letters are 7 x 6 = 42 pixels tall, so the vertical offset is (60 - 42) / 2 = 9.
    const std::vector<bool> mask = letterMask(canvas, name, centredLeft(canvas.width(), name, cellW),
                                              (canvas.height() - kGlyphHeight * cellH) / 2, cellW, cellH);
    int lit = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            if (!mask[size_t(y) * canvas.width() + x])
                continue;
            ++lit;
            const int depth = depthInMask(mask, canvas.width(), canvas.height(), x, y, 3);
            const float shade = static_cast<float>(y) / static_cast<float>(canvas.height());
            Rgb& p = canvas.at(x, y);
            // Red climbs with depth: about 145 on the outline, 195 one pixel in and up to 257 at
            // depth 3 near the bottom, which the min caps at 255.
            p.r = std::min(255.0f, 95.0f + 50.0f * static_cast<float>(depth) + 12.0f * shade);
            // Green follows red at 35% on the top row and nearly 65% at the bottom, so lower rows
            // turn more orange.
            p.g = p.r * (0.35f + 0.3f * shade);
            p.b = 40.0f + 60.0f * (1.0f - shade);
        }
    std::printf("logo: %d lit pixels\n", lit);
    canvas.save(file);
}

// An elliptic band whose red grows outwards around the name; the inside stays dark.
void drawCloudPicture(const fs::path& file)
{
    // Odd sizes: the sampler draws x and y from consecutive generator states, whose low bits
    // repeat with short periods; power-of-two sizes would reach only a few hundred pixels.
    Canvas canvas(255, 127);
    const float cx = 127.0f;
    const float cy = 63.0f;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // Dividing by the semi-axes 120 and 60 makes rho 1.0 on the ellipse that just fits the
            // canvas.
            const float dx = (static_cast<float>(x) - cx) / 120.0f;
            const float dy = (static_cast<float>(y) - cy) / 60.0f;
            const float rho = std::sqrt(dx * dx + dy * dy);
            if (rho < 0.8f || rho > 1.0f)
                continue;
            Rgb& p = canvas.at(x, y);
            // Red rises linearly across the band: 40 at rho 0.8, 147.5 at 0.9 and 255 at 1.0.
            p.r = 40.0f + 215.0f * (rho - 0.8f) / 0.2f;
            p.g = 0.3f * p.r;
            p.b = 120.0f;
        }
    const std::string name = "ZOLVANE";
    const int cellW = 3;
    const int cellH = 4;
    // (127 - 28) / 2 rounds down to 49, so the lettering sits one pixel above centre.
    const int top = (canvas.height() - kGlyphHeight * cellH) / 2;
    const std::vector<bool> mask = letterMask(canvas, name, centredLeft(canvas.width(), name, cellW), top, cellW,
                                              cellH);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            if (!mask[size_t(y) * canvas.width() + x])
                continue;
            Rgb& p = canvas.at(x, y);
            // The gradient runs from 180 on a glyph's top row to about 252 on its bottom row, y -
            // top being at most 27.
            p.r = 180.0f + 75.0f * static_cast<float>(y - top) / static_cast<float>(kGlyphHeight * cellH);
            p.g = 0.5f * p.r;
            p.b = 60.0f;
        }
    canvas.save(file);
}

// Lettering with a soft shadow: colour top to bottom from one tint to another.
void drawText(Canvas& canvas, const std::string& text, int top, int cell, Rgb upper, Rgb lower)
{
    const int left = centredLeft(canvas.width(), text, cell);
    const int height = kGlyphHeight * cell;
    // The shadow is the same lettering shifted by cell / 3 + 1 pixels, 5 for cell 12 and 2 for
    // cell 3.
    const std::vector<bool> shadow = letterMask(canvas, text, left + cell / 3 + 1, top + cell / 3 + 1, cell, cell);
    const std::vector<bool> mask = letterMask(canvas, text, left, top, cell, cell);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const size_t at = size_t(y) * canvas.width() + x;
            Rgb& p = canvas.at(x, y);
            // The letter mask is tested first, so letters cover their own shadow; only shadow
            // pixels outside the letters are darkened.
            if (mask[at]) {
                const float s = std::clamp(static_cast<float>(y - top) / static_cast<float>(height), 0.0f, 1.0f);
                p = Rgb{upper.r + (lower.r - upper.r) * s, upper.g + (lower.g - upper.g) * s,
                        upper.b + (lower.b - upper.b) * s};
            } else if (shadow[at]) {
                // The shadow scales whatever is already on the canvas to 35%, so it keeps the
                // sky's gradient underneath.
                p = Rgb{p.r * 0.35f, p.g * 0.35f, p.b * 0.35f};
            }
        }
}

// The closing picture: a night-blue to violet sky with a glowing horizon, the name and the
// greetings.
void drawEndPicture(const fs::path& file)
{
    Canvas canvas(1024, 512);
    for (int y = 0; y < canvas.height(); ++y) {
        // Dividing by height - 1 makes s reach exactly 1 on the bottom row.
        const float s = static_cast<float>(y) / static_cast<float>(canvas.height() - 1);
        // A Gaussian bump equal to 1 at s = 0.62, about row 316, and below 0.02 once s is 0.12
        // away.
        const float horizon = std::exp(-std::pow((s - 0.62f) / 0.06f, 2.0f));
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb& p = canvas.at(x, y);
            p.r = 10.0f + 90.0f * s + 150.0f * horizon;
            p.g = 12.0f + 20.0f * s + 90.0f * horizon;
            p.b = 60.0f + 80.0f * s + 40.0f * horizon;
        }
    }
    // With cell 12 the name occupies rows 120 to 203, leaving a gap above the rule at 222.
    drawText(canvas, "ZOLVANE", 120, 12, Rgb{255, 250, 230}, Rgb{255, 170, 60});
    // A four-row rule 500 pixels wide, 262 pixels from each side of the 1024-pixel canvas, so it
    // is centred.
    for (int y = 222; y < 226; ++y)
        for (int x = 262; x < 762; ++x)
            canvas.at(x, y) = Rgb{255, 200, 120};
    drawText(canvas, "GREETINGS TO EVERYONE WHO MAKES THINGS MOVE", 350, 3, Rgb{230, 230, 255}, Rgb{190, 200, 255});
    drawText(canvas, "THANKS FOR WATCHING!", 400, 3, Rgb{255, 230, 200}, Rgb{255, 200, 160});
    canvas.save(file);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks a usage error, 1 a failure while drawing.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        const fs::path data(argv[1]);
        // The pictures are made in this order; an exception in one skips those after it, while
        // files already written stay on disk.
        drawLogo(data / "logo" / "logo.png");
        drawCloudPicture(data / "zolvane" / "zolvane.png");
        drawEndPicture(data / "end" / "end.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
