/*
 * Writes BGRA frames to PNG files in three ways, which the dump benchmarks compare. writePngRaw
 * drives libpng directly. writeEncoded runs am::ImageCodecPNG::encodePixels and stores its bytes
 * with a single fwrite. writePngAsBefore calls writePngRaw on a ".tmp" file, syncs it and renames
 * it over the final name. SerialDumperAsBefore keeps a frame counter and calls writePngAsBefore
 * from writeFrame, once per frame.
 */
#include "bench_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "am_image.h"
#include "am_imagecodec.h"

namespace zolvane::bench {

bool writePngRaw(const std::string& name, const unsigned char* bgra, int width, int height, int level, int filters)
{
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    // No error callbacks are given, so libpng reports errors by longjmp to png_jmpbuf.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(bgra + static_cast<size_t>(y) * width * 4);
    bool ok = false;
    // setjmp returns 0 on the direct call. A libpng error jumps back here with a nonzero value,
    // skips the writing and leaves ok false.
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (level >= 0)
            png_set_compression_level(png, level);
        if (filters >= 0)
            png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
        png_write_info(png, info);
        // The header says RGBA. png_set_bgr makes libpng swap blue and red while it reads the BGRA
        // rows.
        png_set_bgr(png);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose is evaluated first, so the file is closed on both paths.
    return std::fclose(file) == 0 && ok;
}

bool writeEncoded(const std::string& name, const unsigned char* bgra, int width, int height)
{
    unsigned char* bytes = nullptr;
    int size = 0;
    // On success encodePixels hands over a new[] buffer, which is freed with delete[] below.
    if (!am::ImageCodecPNG::encodePixels(bgra, width, height, &bytes, &size))
        return false;
    FILE* file = std::fopen(name.c_str(), "wb");
    // A short write counts as failure, and the file is still closed.
    bool ok = file && std::fwrite(bytes, 1, size_t(size), file) == size_t(size);
    if (file)
        ok = std::fclose(file) == 0 && ok;
    delete[] bytes;
    return ok;
}

bool writePngAsBefore(const std::string& name, const unsigned char* bgra, int width, int height)
{
    const std::string temporary = name + ".tmp";
    if (!writePngRaw(temporary, bgra, width, height, 1, PNG_FAST_FILTERS))
        return false;
    const int fd = ::open(temporary.c_str(), O_RDONLY);
    // Syncing before the rename puts the data on disk before the final name points at it.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced && std::rename(temporary.c_str(), name.c_str()) == 0;
}

void SerialDumperAsBefore::writeFrame()
{
    char name[32];
    // Post-increment, so the first frame is f.000000.png. Counters over 999999 print more than six
    // digits.
    std::snprintf(name, sizeof name, "/f.%06d.png", mCounter++);
    writePngAsBefore(mDirectory + name, mImage->getData(), mImage->getWidth(), mImage->getHeight());
}

} // namespace zolvane::bench
