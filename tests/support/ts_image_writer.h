// Small PNG and JPEG files made in memory, for tests and for the fuzz seed generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zolvane::test {

struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = 6; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    // Packed rows in the file's own sample order (big-endian for 16 bits).
    std::vector<uint8_t> samples;
    // RGB triples for colour type 3.
    std::vector<uint8_t> palette;
    // zlib level of the image data (-1 for libpng's default).
    int compressionLevel = -1;
};

// Encodes with libpng; throws std::runtime_error when libpng refuses.
std::string makePng(const PngSpec& spec);

// One PNG chunk: length, type, data and the CRC over type and data.
std::string pngChunk(const std::string& type, const std::string& data);

// The 8-byte signature, an IHDR claiming the size and format, one IDAT of the given raw
// (already compressed) bytes, and IEND; every CRC correct.
std::string makePngWithHeader(uint32_t width, uint32_t height, int colorType, int bitDepth, const std::string& idat);

struct JpegSpec {
    int width = 1;
    int height = 1;
    bool grayscale = false;
    bool progressive = false;
    int quality = 90;
    // Packed RGB (or grey) rows.
    std::vector<uint8_t> samples;
};

// Encodes with libjpeg; throws std::runtime_error when libjpeg fails.
std::string makeJpeg(const JpegSpec& spec);

// Rewrites the frame header's height and width; throws when the file has no frame header.
std::string patchJpegSize(std::string jpeg, uint16_t width, uint16_t height);

// Demo-like BGRA pixels: colour gradients plus some noise, rows top-down.
std::vector<uint8_t> makeGradientPixels(int width, int height, uint32_t seed);

} // namespace zolvane::test
