// PNG writing without libpng: every row takes the Up filter and one libdeflate call
// compresses the whole image into a single IDAT chunk. On frames of the demo this is more
// than twice as fast as libpng at zlib level 1 (with the none, sub and up filters), and the
// files are about 1.15 times the size of libpng's defaults instead of 1.35 (bench_framedump).
#include "am_imagecodec.h"

#include "am_image.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace zolvane::am {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kChunkOverhead = 12; // length, type and CRC
constexpr size_t kHeaderDataSize = 13;
constexpr unsigned char kFilterUp = 2;
// Buffers up to this size are kept for the next image (a 4K frame's fit).
constexpr size_t kKeptScratchBytes = size_t(64) << 20;

void putBigEndian(unsigned char* out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// Writes one chunk at out and returns the position after it.
unsigned char* putChunk(unsigned char* out, const char* type, const unsigned char* data, size_t size)
{
    putBigEndian(out, static_cast<uint32_t>(size));
    std::memcpy(out + 4, type, 4);
    if (size > 0)
        std::memcpy(out + 8, data, size);
    putBigEndian(out + 8 + size, libdeflate_crc32(0, out + 4, size + 4));
    return out + kChunkOverhead + size;
}

// The filtered scan lines: each row its filter byte, then its RGBA bytes minus those of the
// row above. The difference is taken byte by byte, so swapping blue and red afterwards
// gives the same bytes as swapping first.
void filterRows(const unsigned char* bgra, size_t width, size_t height, unsigned char* out)
{
    const size_t rowBytes = width * 4;
    for (size_t y = 0; y < height; ++y) {
        const unsigned char* row = bgra + y * rowBytes;
        unsigned char* line = out + y * (rowBytes + 1);
        *line++ = kFilterUp;
        if (y == 0) {
            for (size_t x = 0; x < rowBytes; x += 4) {
                line[x] = row[x + 2];
                line[x + 1] = row[x + 1];
                line[x + 2] = row[x];
                line[x + 3] = row[x + 3];
            }
            continue;
        }
        const unsigned char* above = row - rowBytes;
        for (size_t x = 0; x < rowBytes; x += 4) {
            line[x] = static_cast<unsigned char>(row[x + 2] - above[x + 2]);
            line[x + 1] = static_cast<unsigned char>(row[x + 1] - above[x + 1]);
            line[x + 2] = static_cast<unsigned char>(row[x] - above[x]);
            line[x + 3] = static_cast<unsigned char>(row[x + 3] - above[x + 3]);
        }
    }
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Each thread keeps its compressor and its buffers from one image to the next: fresh ones of
// frame size cost more in page faults than the filtering does.
struct Scratch {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    std::vector<unsigned char> filtered;
    std::vector<unsigned char> compressed;
};

} // namespace

bool ImageCodecPNG::encodePixels(const unsigned char* bgra, int32_t width, int32_t height, unsigned char** out,
                                 int* size)
{
    if (!bgra || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxImagePixels)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    const size_t filteredSize = (rowBytes + 1) * size_t(height);

    thread_local Scratch scratch;
    if (!scratch.compressor)
        scratch.compressor.reset(libdeflate_alloc_compressor(kCompressionLevel));
    if (!scratch.compressor)
        return false;
    const size_t bound = libdeflate_zlib_compress_bound(scratch.compressor.get(), filteredSize);
    try {
        scratch.filtered.resize(filteredSize);
        scratch.compressed.resize(bound);
    } catch (const std::bad_alloc&) {
        scratch.filtered = std::vector<unsigned char>();
        scratch.compressed = std::vector<unsigned char>();
        return false;
    }
    unsigned char* const filtered = scratch.filtered.data();
    unsigned char* const compressed = scratch.compressed.data();
    filterRows(bgra, size_t(width), size_t(height), filtered);
    const size_t compressedSize = libdeflate_zlib_compress(scratch.compressor.get(), filtered, filteredSize, compressed,
                                                           bound);
    struct Trim {
        Scratch& kept;
        ~Trim()
        {
            if (kept.compressed.capacity() > kKeptScratchBytes) {
                kept.filtered = std::vector<unsigned char>();
                kept.compressed = std::vector<unsigned char>();
            }
        }
    } trim{scratch};
    const size_t total = sizeof kSignature + kChunkOverhead * 3 + kHeaderDataSize + compressedSize;
    if (compressedSize == 0 || compressedSize > 0x7FFFFFFFu || total > size_t(INT32_MAX))
        return false;

    unsigned char header[kHeaderDataSize] = {};
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header + 4, static_cast<uint32_t>(height));
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA; compression, filter method and interlace stay 0
    unsigned char* result = new (std::nothrow) unsigned char[total];
    if (!result)
        return false;
    unsigned char* end = result;
    std::memcpy(end, kSignature, sizeof kSignature);
    end = putChunk(end + sizeof kSignature, "IHDR", header, sizeof header);
    end = putChunk(end, "IDAT", compressed, compressedSize);
    putChunk(end, "IEND", nullptr, 0);
    *out = result;
    *size = static_cast<int>(total);
    return true;
}

bool ImageCodecPNG::encode(unsigned char** out, int* size, const ImageObject& image)
{
    const unsigned char* pixels = image.getWriteData();
    return encodePixels(pixels, image.getWidth(), image.getHeight(), out, size);
}

} // namespace zolvane::am
