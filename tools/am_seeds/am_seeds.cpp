// Writes small seed inputs for the png, jpeg and zip fuzz targets: valid files of every
// layout the decoders meet, plus a few typical breakages.
#include "ts_image_writer.h"
#include "ts_zip_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zolvane::test;

namespace {

// Creates the directory on demand and replaces any file of that name; a failed write throws with
// the path instead of leaving a short seed unnoticed.
void put(const fs::path& directory, const std::string& name, const std::string& bytes)
{
    fs::create_directories(directory);
    std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + (directory / name).string());
}

std::vector<uint8_t> samples(int width, int height, int channels, int bitDepth = 8)
{
    // Bytes per row are rounded up to whole bytes, then multiplied by the height: 5x4 RGB at 8
    // bits gives (5*3*8+7)/8 = 15 per row, 60 in all, and 2x2 RGB at 16 bits gives 12 per row, 24
    // in all. The fill i*37 + i/8 starts 0, 37, 74.
    std::vector<uint8_t> out((size_t(width) * channels * bitDepth + 7) / 8 * height);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
    return out;
}

PngSpec png(int width, int height, int colorType, int bitDepth, bool interlaced = false)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    spec.interlaced = interlaced;
    // Channels per PNG colour type: 2 (truecolour) has 3, 6 (truecolour with alpha) has 4, 4 (grey
    // with alpha) has 2, and grey (0) and palette (3) have 1.
    int channels = colorType == 2 ? 3 : colorType == 6 ? 4 : colorType == 4 ? 2 : 1;
    spec.samples = samples(width, height, channels, bitDepth);
    // Three palette entries of three bytes each, so every sample is reduced mod 3 to a valid
    // index.
    if (colorType == 3)
        spec.palette = {0, 0, 0, 128, 64, 32, 255, 255, 255};
    for (uint8_t& s : spec.samples)
        if (colorType == 3)
            s = static_cast<uint8_t>(s % 3);
    return spec;
}

void writePngSeeds(const fs::path& dir)
{
    std::string rgb = makePng(png(5, 4, 2, 8));
    put(dir, "rgb.png", rgb);
    put(dir, "rgba.png", makePng(png(4, 3, 6, 8)));
    put(dir, "rgba_interlaced.png", makePng(png(9, 9, 6, 8, true)));
    put(dir, "rgb_interlaced.png", makePng(png(3, 7, 2, 8, true)));
    put(dir, "grey.png", makePng(png(4, 4, 0, 8)));
    put(dir, "grey_alpha.png", makePng(png(4, 4, 4, 8)));
    put(dir, "palette.png", makePng(png(4, 4, 3, 8)));
    put(dir, "rgb16.png", makePng(png(2, 2, 2, 16)));
    // The first seed with its last 20 bytes cut off, a file that ends early.
    put(dir, "truncated.png", rgb.substr(0, rgb.size() - 20));
    // A header claiming 65500 x 65500 RGBA pixels in front of a short fixed 9-byte data stream.
    put(dir, "huge_header.png",
        makePngWithHeader(65500, 65500, 6, 8, std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)));
}

void writeJpegSeeds(const fs::path& dir)
{
    JpegSpec spec;
    spec.width = 16;
    spec.height = 8;
    spec.samples = samples(16, 8, 3);
    spec.quality = 50;
    std::string baseline = makeJpeg(spec);
    put(dir, "baseline.jpg", baseline);
    // The same spec with progressive set, so both JPEG modes share size and pixels.
    spec.progressive = true;
    put(dir, "progressive.jpg", makeJpeg(spec));
    JpegSpec grey;
    grey.width = 9;
    grey.height = 5;
    grey.grayscale = true;
    grey.samples = samples(9, 5, 1);
    grey.quality = 50;
    put(dir, "grey.jpg", makeJpeg(grey));
    // The baseline file cut off at half its length.
    put(dir, "truncated.jpg", baseline.substr(0, baseline.size() / 2));
    // The baseline with its stated size patched to 65500 x 65500 while its data stays 16x8.
    put(dir, "huge_header.jpg", patchJpegSize(baseline, 65500, 65500));
}

void writeZipSeeds(const fs::path& dir)
{
    put(dir, "empty.zip", makeZip({}));
    // Entries cover a nested path, a name starting with ./, an empty file and a directory entry
    // ending in /.
    put(dir, "mixed.zip",
        makeZip({{"a.txt", "hello hello hello"},
                 {"dir/b.bin", std::string("\0\1\2\3", 4), false},
                 {"./c.cfg", ""},
                 {"dir/", ""}}));
    // One entry with a wrong checksum, one whose stated size is twice its 300 bytes, and one
    // stating a size just under 4 GiB for a single byte.
    ZipEntry badCrc{"crc.txt", "checked at the end"};
    badCrc.crc = 1;
    ZipEntry claimsMore{"more.txt", std::string(300, 'm')};
    claimsMore.uncompressedSize = 600;
    ZipEntry claimsHuge{"huge.bin", "x"};
    claimsHuge.uncompressedSize = 0xFFFFFFF0u;
    put(dir, "damaged.zip", makeZip({badCrc, claimsMore, claimsHuge}));
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the corpus root; png, jpeg and zip subfolders are created below it.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    fs::path root(argv[1]);
    writePngSeeds(root / "png");
    writeJpegSeeds(root / "jpeg");
    writeZipSeeds(root / "zip");
    return 0;
}
