// Draws a font file into a 256 x 256 PNG of 16 x 16 glyph cells: the glyph of byte value c
// in column c mod 16 and row c div 16, left-aligned on a common baseline, ink in the colour
// channels (the bitmap font reads its coverage from red).
//
// Usage: fontgen <font file> <pixel size> <output png>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCell = 16;
constexpr int kSize = kCell * 16;
constexpr int kBaseline = 12;

bool writePng(const char* path, const std::vector<unsigned char>& grey)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(kSize * 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = grey[y * kSize + x];
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen <font file> <pixel size> <output png>\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "fontgen: cannot open %s\n", argv[1]);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::atoi(argv[2])));

    std::vector<unsigned char> grey(kSize * kSize, 0);
    // Printable ASCII and Latin-1; control codes stay empty cells.
    for (int c = 33; c < 256; ++c) {
        if (c >= 127 && c < 161)
            continue;
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int cellX = (c % 16) * kCell;
        const int cellY = (c / 16) * kCell;
        const int left = slot->bitmap_left > 0 ? slot->bitmap_left : 0;
        const int top = kBaseline - slot->bitmap_top;
        for (unsigned int row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= kCell)
                continue;
            for (unsigned int column = 0; column < bitmap.width; ++column) {
                const int x = left + static_cast<int>(column);
                if (x >= kCell)
                    break;
                const unsigned char ink = bitmap.buffer[row * bitmap.pitch + column];
                unsigned char& pixel = grey[(cellY + y) * kSize + cellX + x];
                if (ink > pixel)
                    pixel = ink;
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!writePng(argv[3], grey)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
