/*
 * Builds PNG and JPEG byte strings in memory for tests by driving libpng and libjpeg with
 * callbacks that collect the output, and hand-assembles raw PNG chunks and patches JPEG frame
 * sizes so a file's header can claim whatever the caller picks. Both libraries report fatal errors
 * by longjmp, so each encoder body sits in its own plain function that sets the jump point and
 * returns false. The public callers release the library state and then turn false into
 * std::runtime_error. makeGradientPixels gives repeatable pixel data from a seed.
 */
#include "ts_image_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace zolvane::test {

namespace {

// Emits the most significant byte first, as PNG lengths, sizes and CRCs require: 13 becomes 00 00
// 00 0D.
void appendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The io pointer is the std::string handed to png_set_write_fn in encodePng, so encoded bytes
// accumulate there.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush, since the output already lives in memory.
void pngFlush(png_structp)
{
}

// Kept free of C++ objects: libpng leaves it with longjmp.
bool encodePng(png_structp png, png_infop info, const PngSpec* spec, png_bytep* rows, png_colorp palette,
               std::string* out)
{
    // Nonzero means libpng jumped back here after an error, so failure is reported instead of
    // resuming the write.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_IHDR(png, info, spec->width, spec->height, spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only palette images get a PLTE chunk; entries are whole RGB triples, so 7 palette bytes give
    // 2 entries.
    if (spec->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, static_cast<int>(spec->palette.size() / 3));
    // A negative level leaves libpng's default.
    if (spec->compressionLevel >= 0)
        png_set_compression_level(png, spec->compressionLevel);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Samples per pixel by colour type: grey and palette 1, RGB 3, grey plus alpha 2, any other type
// counted as 4.
int channelsOf(int colorType)
{
    switch (colorType) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 4;
    }
}

// manager comes first so the jpeg_error_mgr pointer libjpeg holds can be cast back to the whole
// struct in jpegErrorExit.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's default error exit, which ends the program, with a jump back into
// encodeJpeg.
void jpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(cinfo->err)->jump, 1);
}

bool encodeJpeg(jpeg_compress_struct* cinfo, JpegFailure* failure, const JpegSpec* spec, unsigned char** buffer,
                unsigned long* size)
{
    // Fatal libjpeg errors arrive here through jpegErrorExit and make the function return false.
    if (setjmp(failure->jump))
        return false;
    jpeg_mem_dest(cinfo, buffer, size);
    cinfo->image_width = static_cast<JDIMENSION>(spec->width);
    cinfo->image_height = static_cast<JDIMENSION>(spec->height);
    cinfo->input_components = spec->grayscale ? 1 : 3;
    cinfo->in_color_space = spec->grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so it and input_components must be set first.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, spec->quality, TRUE);
    if (spec->progressive)
        jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    // Bytes per packed input row: a 10-pixel RGB image has 30, and row n starts n times that into
    // samples.
    size_t stride = size_t(spec->width) * size_t(cinfo->input_components);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(spec->samples.data() + cinfo->next_scanline * stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

std::string makePng(const PngSpec& spec)
{
    // Rows are packed to whole bytes: width 3 RGB at 8 bits needs (3*3*8+7)/8 = 9 bytes, width 3
    // grey at 1 bit rounds 3 bits up to 1 byte.
    size_t rowBytes = (size_t(spec.width) * channelsOf(spec.colorType) * spec.bitDepth + 7) / 8;
    if (spec.samples.size() != rowBytes * size_t(spec.height))
        throw std::runtime_error("makePng: sample count does not match the size");
    // The row pointers point into spec.samples rather than into a copy.
    std::vector<png_bytep> rows(spec.height);
    for (int y = 0; y < spec.height; ++y)
        rows[y] = const_cast<png_bytep>(spec.samples.data() + y * rowBytes);
    std::vector<png_color> palette(spec.palette.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = png_color{spec.palette[3 * i], spec.palette[3 * i + 1], spec.palette[3 * i + 2]};

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A failed allocation leaves info null, which makes ok false without entering encodePng.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::string out;
    bool ok = info && encodePng(png, info, &spec, rows.data(), palette.data(), &out);
    // Both structs are destroyed on success and failure alike, before any throw.
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw std::runtime_error("makePng: libpng refused the image");
    return out;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string out;
    // The length counts only the data; the CRC covers type plus data, using zlib's crc32 started
    // from 0.
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string body = type + data;
    out += body;
    appendBigEndian(out, static_cast<uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return out;
}

std::string makePngWithHeader(uint32_t width, uint32_t height, int colorType, int bitDepth, const std::string& idat)
{
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // IHDR body: width and height big-endian, bit depth, colour type, then three zero bytes for
    // the compression, filter and interlace methods, 13 bytes in all; nothing checks that the
    // combination is valid.
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colorType);
    header += std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", idat) +
           pngChunk("IEND", "");
}

std::string makeJpeg(const JpegSpec& spec)
{
    size_t components = spec.grayscale ? 1 : 3;
    if (spec.samples.size() != size_t(spec.width) * size_t(spec.height) * components)
        throw std::runtime_error("makeJpeg: sample count does not match the size");
    jpeg_compress_struct cinfo;
    JpegFailure failure;
    // jpeg_std_error fills the manager inside failure; overriding error_exit afterwards routes
    // fatal errors to jpegErrorExit.
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegErrorExit;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = encodeJpeg(&cinfo, &failure, &spec, &buffer, &size);
    // The compressor goes first; the buffer from jpeg_mem_dest is still read after that, then
    // released with std::free, which also takes the null left when encoding failed early.
    jpeg_destroy_compress(&cinfo);
    std::string out = ok ? std::string(reinterpret_cast<char*>(buffer), size) : std::string();
    std::free(buffer);
    if (!ok)
        throw std::runtime_error("makeJpeg: libjpeg failed");
    return out;
}

std::string patchJpegSize(std::string jpeg, uint16_t width, uint16_t height)
{
    // Walk the marker segments up to the first start-of-frame marker.
    size_t pos = 2;
    // pos starts past the two-byte start-of-image marker and sits on each segment's 0xFF; the
    // bound keeps bytes up to pos + 8 in range.
    while (pos + 9 < jpeg.size()) {
        auto marker = static_cast<unsigned char>(jpeg[pos + 1]);
        size_t length = (size_t(static_cast<unsigned char>(jpeg[pos + 2])) << 8) |
                        static_cast<unsigned char>(jpeg[pos + 3]);
        // Markers 0xC0 to 0xC2 share one layout: marker, two-byte length, one precision byte, then
        // height at offset 5 and width at offset 7, big-endian.
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[pos + 5] = static_cast<char>(height >> 8);
            jpeg[pos + 6] = static_cast<char>(height & 0xFF);
            jpeg[pos + 7] = static_cast<char>(width >> 8);
            jpeg[pos + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
        // A segment length counts its own two bytes but not the marker, so a segment at 2 with
        // length 16 moves pos to 20.
        pos += 2 + length;
    }
    throw std::runtime_error("patchJpegSize: no frame header");
}

std::vector<uint8_t> makeGradientPixels(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // The seed scrambles the starting state; each pixel then takes one linear congruential step
    // and uses four bits of it as noise from -8 to 7.
    uint32_t state = seed * 2654435761u + 1;
    size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            int noise = static_cast<int>((state >> 24) & 0x0F) - 8;
            auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            // The first byte ramps across x, the second down y, the third wraps with x + y shifted
            // by the seed; with width 5, x = 2 gives 2*255/4 = 127 before noise, and width 1
            // divides by 1 instead of 0.
            pixels[i++] = clamp(x * 255 / (width > 1 ? width - 1 : 1) + noise);
            pixels[i++] = clamp(y * 255 / (height > 1 ? height - 1 : 1) + noise);
            pixels[i++] = clamp(((x + y + static_cast<int>(seed) * 7) & 0xFF) + noise);
            pixels[i++] = 255;
        }
    }
    return pixels;
}

} // namespace zolvane::test
