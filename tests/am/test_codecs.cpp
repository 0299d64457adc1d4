/*
 * Checks the PNG, JPEG and TGA image codecs against files built in memory by the test image
 * writer. Decode tests feed a byte string to a codec's decode. They then compare either the BGRA
 * pixels written into an ImageObject or, through decodeFailure, the exception text thrown on bad
 * input, which must leave the target empty. PNG encoding is checked by round trip: the encoder's
 * output, with its IHDR fixed at 8-bit RGBA without interlace, is read back by the same codec and
 * must match byte for byte. LogCapture instances collect log lines so a test can demand silence or
 * a specific warning.
 */
#include "am_image.h"
#include "am_imagecodec.h"

#include "ts_image_writer.h"
#include "ts_log_capture.h"

#include "zlv_system.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

using zolvane::am::ImageCodecJPEG;
using zolvane::am::ImageCodecPNG;
using zolvane::am::ImageCodecTGA;
using zolvane::am::ImageObject;
using zolvane::test::JpegSpec;
using zolvane::test::LogCapture;
using zolvane::test::PngSpec;

namespace {

// Views the string's bytes as unsigned, the form decode takes; the pointer is valid only while the
// string lives and is unchanged.
const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::vector<uint8_t> pixelsOf(const ImageObject& image)
{
    // Copies the whole pixel buffer, so two images compare with vector equality and print their
    // bytes when they differ.
    return std::vector<uint8_t>(image.getData(), image.getData() + image.getByteSize());
}

// The message of the exception a decode throws; the target must stay empty.
std::string decodeFailure(zolvane::am::ImageCodec& codec, const std::string& bytes, LogCapture* capture = nullptr)
{
    // Collects whatever the decode logs; the lines are passed on to the caller's capture only when
    // one is given and the decode threw.
    LogCapture local;
    ImageObject target;
    try {
        codec.decode(bytesOf(bytes), static_cast<int>(bytes.size()), &target);
    } catch (const zolvane::Exception& e) {
        EXPECT_EQ(target.getWidth(), 0);
        EXPECT_EQ(target.getData(), nullptr);
        if (capture)
            for (const std::string& line : local.lines())
                capture->append(line);
        return e.what();
    }
    // A marker no expected error text equals, so a decode that succeeds by mistake fails the
    // comparison with a readable value.
    return "<decoded>";
}

std::vector<uint8_t> rgbGradient(int width, int height, int channels)
{
    // Each sample depends on x, y and channel so swapped channels or rows show up: x=1, y=2, c=1
    // gives 31+34+80 = 145, and larger sums wrap modulo 256 in the cast.
    std::vector<uint8_t> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                samples.push_back(static_cast<uint8_t>(x * 31 + y * 17 + c * 80));
    return samples;
}

// Samples in the file's order (R, G, B[, A]) as the BGRA pixels a decoder must give.
std::vector<uint8_t> asBgra(const std::vector<uint8_t>& samples, int channels)
{
    std::vector<uint8_t> out;
    // Reorders each pixel from R,G,B[,A] to B,G,R,A, with alpha 255 when there are three channels;
    // samples.size() must be a multiple of channels.
    for (size_t i = 0; i < samples.size(); i += channels) {
        out.push_back(samples[i + 2]);
        out.push_back(samples[i + 1]);
        out.push_back(samples[i]);
        out.push_back(channels == 4 ? samples[i + 3] : 255);
    }
    return out;
}

} // namespace

// ---- PNG decoding --------------------------------------------------------------------------

TEST(PngDecodeTest, RgbAndRgbaBecomeBgraTopRowFirst)
{
    ImageCodecPNG codec;
    PngSpec rgb;
    rgb.width = 2;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    // Red then blue in file order; as BGRA they are 0,0,255,255 then 255,0,0,255, the bytes
    // checked below.
    rgb.samples = {255, 0, 0, 0, 0, 255};
    std::string file = zolvane::test::makePng(rgb);
    ImageObject image;
    codec.decode(bytesOf(file), static_cast<int>(file.size()), &image);
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getHeight(), 1);
    EXPECT_EQ(pixelsOf(image), (std::vector<uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));

    // Both channel counts with and without interlacing, on an 11x7 image whose sides are odd, so
    // the interlace passes do not split it evenly.
    for (int channels : {3, 4}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, interlaced " << interlaced);
            PngSpec spec;
            spec.width = 11;
            spec.height = 7;
            spec.colorType = channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
            spec.interlaced = interlaced;
            spec.samples = rgbGradient(11, 7, channels);
            std::string bytes = zolvane::test::makePng(spec);
            ImageObject decoded;
            codec.decode(bytesOf(bytes), static_cast<int>(bytes.size()), &decoded);
            EXPECT_EQ(decoded.getWidth(), 11);
            EXPECT_EQ(decoded.getHeight(), 7);
            EXPECT_EQ(pixelsOf(decoded), asBgra(spec.samples, channels));
        }
    }
}

TEST(PngDecodeTest, UnsupportedFormatsNameTypeAndDepth)
{
    ImageCodecPNG codec;
    struct Case {
        int colorType;
        int bitDepth;
        const char* message;
    };
    const Case cases[] = {
        {PNG_COLOR_TYPE_GRAY, 8, "[loadPNG] No support for grayscale images yet"},
        {PNG_COLOR_TYPE_GRAY, 1, "[loadPNG] Bad color format of image (type 0, 1 bits per channel)"},
        {PNG_COLOR_TYPE_GRAY, 16, "[loadPNG] Bad color format of image (type 0, 16 bits per channel)"},
        {PNG_COLOR_TYPE_RGB, 16, "[loadPNG] Bad color format of image (type 2, 16 bits per channel)"},
        {PNG_COLOR_TYPE_RGBA, 16, "[loadPNG] Bad color format of image (type 6, 16 bits per channel)"},
        {PNG_COLOR_TYPE_PALETTE, 8, "[loadPNG] Bad color format of image (type 3, 8 bits per channel)"},
        {PNG_COLOR_TYPE_PALETTE, 4, "[loadPNG] Bad color format of image (type 3, 4 bits per channel)"},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, "[loadPNG] Bad color format of image (type 4, 8 bits per channel)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PngSpec spec;
        spec.width = 3;
        spec.height = 2;
        spec.colorType = c.colorType;
        spec.bitDepth = c.bitDepth;
        // Channels per PNG colour type: gray (0) and palette (3) have one, gray with alpha (4)
        // two, RGB (2) three, RGBA (6) four.
        int channels = c.colorType == 0 || c.colorType == 3 ? 1 : c.colorType == 4 ? 2 : c.colorType == 2 ? 3 : 4;
        // Two rows of raw bytes, each rounded up to whole bytes: gray at 1 bit gives (3*1*1+7)/8 =
        // 1 byte per row, 2 in all; RGBA at 16 bits gives (3*4*16+7)/8 = 24 per row, 48 in all.
        spec.samples.assign((size_t(3) * channels * c.bitDepth + 7) / 8 * 2, 0);
        // Palette types get a two-entry PLTE of black and white, so the file is well formed and
        // only its format is refused.
        if (c.colorType == PNG_COLOR_TYPE_PALETTE)
            spec.palette = {0, 0, 0, 255, 255, 255};
        EXPECT_EQ(decodeFailure(codec, zolvane::test::makePng(spec)), c.message);
    }
}

TEST(PngDecodeTest, MalformedInputFails)
{
    ImageCodecPNG codec;
    PngSpec spec;
    spec.width = 40;
    spec.height = 40;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    spec.samples = rgbGradient(40, 40, 3);
    std::string good = zolvane::test::makePng(spec);

    // An input shorter than the eight-byte signature, or with a wrong signature, fails the header
    // check; one with a good signature that is damaged later fails inside decoding.
    const std::string notPng = "[loadPNG] Not a png-file! Header is wrong!";
    const std::string broken = "[loadPNG] Error when decoding png-file!";
    std::string badCrc = good;
    // Flips one bit in the IHDR chunk, so its stored CRC no longer matches its contents.
    badCrc[30] ^= 0x40; // inside IHDR
    const std::pair<std::string, std::string> cases[] = {
        {"", notPng},
        {good.substr(0, 7), notPng},
        {"GIF89a" + good.substr(6), notPng},
        {good.substr(0, 8), broken},
        {good.substr(0, 40), broken},
        {good.substr(0, good.size() / 2), broken},
        {good.substr(0, good.size() - 12), broken}, // no IEND
        {badCrc, broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.size());
        EXPECT_EQ(decodeFailure(codec, c.first), c.second);
    }
    ImageObject target;
    // A null buffer with a nonzero size must throw too.
    EXPECT_THROW(codec.decode(nullptr, 100, &target), zolvane::Exception);
}

TEST(PngDecodeTest, HugeClaimedSizeIsRefusedBeforeAllocating)
{
    ImageCodecPNG codec;
    // A few bytes of image data that claim 65500 x 65500 pixels (16 GB as BGRA).
    std::string idat("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
    // Far over, one column over a 16384 square, and a lopsided size; each must fail as a broken
    // file and log a "pixels refused" line, which decodeFailure forwards through the capture
    // passed in.
    for (auto size : {std::pair<uint32_t, uint32_t>{65500, 65500}, {16385, 16384}, {1000000, 300}}) {
        SCOPED_TRACE(size.first);
        std::string file = zolvane::test::makePngWithHeader(size.first, size.second, PNG_COLOR_TYPE_RGBA, 8, idat);
        LogCapture capture;
        EXPECT_EQ(decodeFailure(codec, file, &capture), "[loadPNG] Error when decoding png-file!");
        // On failure, prints the first line logged instead, if there is one.
        EXPECT_TRUE(capture.contains("pixels refused")) << (capture.lines().empty() ? "" : capture.lines()[0]);
    }
}

// ---- PNG encoding --------------------------------------------------------------------------

TEST(PngEncodeTest, RoundTripIsLosslessRgba)
{
    ImageCodecPNG codec;
    struct Size {
        int width;
        int height;
    };
    // A single row and a single column take the filter's edges; noise every byte value.
    for (Size size : {Size{1, 1}, Size{3, 5}, Size{64, 33}, Size{200, 1}, Size{1, 200}, Size{97, 61}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ImageObject image(size.width, size.height);
        if (size.width == 1 && size.height == 1) {
            const unsigned char pixel[] = {1, 2, 3, 4};
            std::copy(pixel, pixel + 4, image.getWriteData());
        } else if (size.width == 97) {
            // A linear congruential generator with a fixed seed; its top byte gives repeatable
            // noise that reaches every byte value.
            uint32_t state = 12345;
            for (size_t i = 0; i < image.getByteSize(); ++i) {
                state = state * 1664525u + 1013904223u;
                image.getWriteData()[i] = static_cast<unsigned char>(state >> 24);
            }
        } else {
            std::vector<uint8_t> pixels = zolvane::test::makeGradientPixels(size.width, size.height, 7);
            // Alpha, byte 3 of each pixel, is set from its index: i=7 gives 7, and i=259 wraps to
            // 3.
            for (size_t i = 3; i < pixels.size(); i += 4)
                pixels[i] = static_cast<uint8_t>(i); // alpha varies too
            std::copy(pixels.begin(), pixels.end(), image.getWriteData());
        }
        unsigned char* out = nullptr;
        int outSize = 0;
        // ASSERT ends this size if encoding fails, because out would hold no file to read.
        ASSERT_TRUE(codec.encode(&out, &outSize, image));
        std::string file(reinterpret_cast<char*>(out), static_cast<size_t>(outSize));
        // The caller owns the returned buffer and frees it with delete[] once it has been copied.
        delete[] out;
        // IHDR: 8 bits, colour type 6, no interlace.
        EXPECT_EQ(file.substr(12, 4), "IHDR");
        // Offsets in the file: 8 signature bytes, then the chunk's 4 length and 4 type bytes, so
        // the IHDR data starts at 16 with width, height at 20, bit depth 24, colour type 25 and
        // interlace method 28.
        EXPECT_EQ(file[24], 8);
        EXPECT_EQ(file[25], 6);
        EXPECT_EQ(file[28], 0);

        // libpng reads it without a warning.
        LogCapture capture;
        ImageObject back;
        codec.decode(bytesOf(file), outSize, &back);
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
        EXPECT_EQ(back.getWidth(), size.width);
        EXPECT_EQ(back.getHeight(), size.height);
        EXPECT_EQ(pixelsOf(back), pixelsOf(image));
    }
}

TEST(PngEncodeTest, EmptyImageIsAFailedEncoding)
{
    ImageCodecPNG codec;
    ImageObject empty;
    unsigned char* out = nullptr;
    int size = 0;
    LogCapture capture;
    // An image with no pixels makes encode return false and leave the output pointer null;
    // anything it logs goes to the capture.
    EXPECT_FALSE(codec.encode(&out, &size, empty));
    EXPECT_EQ(out, nullptr);
}

// ---- JPEG decoding -------------------------------------------------------------------------

TEST(JpegDecodeTest, DecodesColourGreyAndProgressiveToOpaqueBgra)
{
    ImageCodecJPEG codec;
    struct Case {
        bool grayscale;
        bool progressive;
    };
    // Greyscale is tried only as baseline; colour both baseline and progressive.
    for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "grey " << c.grayscale << " progressive " << c.progressive);
        JpegSpec spec;
        spec.width = 24;
        spec.height = 10;
        spec.grayscale = c.grayscale;
        spec.progressive = c.progressive;
        spec.quality = 95;
        // Left half one colour, right half another: checks channel order and row layout.
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                if (c.grayscale) {
                    spec.samples.push_back(x < 12 ? 40 : 200);
                } else {
                    const uint8_t left[] = {220, 30, 10};
                    const uint8_t right[] = {20, 60, 230};
                    const uint8_t* rgb = x < 12 ? left : right;
                    spec.samples.insert(spec.samples.end(), rgb, rgb + 3);
                }
            }
        std::string file = zolvane::test::makeJpeg(spec);
        ImageObject image;
        codec.decode(bytesOf(file), static_cast<int>(file.size()), &image);
        ASSERT_EQ(image.getWidth(), 24);
        ASSERT_EQ(image.getHeight(), 10);
        // JPEG is lossy, so each channel may be up to 12 off; x=2 and x=21 stay clear of the
        // colour edge at x=12.
        auto near = [](int actual, int expected) { return std::abs(actual - expected) <= 12; };
        for (int y : {0, 9}) {
            for (int x : {2, 21}) {
                // Row-major BGRA at byte (y*24+x)*4: y=9, x=21 gives 237*4 = 948.
                const unsigned char* p = image.getData() + (size_t(y) * 24 + x) * 4;
                int r = c.grayscale ? (x < 12 ? 40 : 200) : (x < 12 ? 220 : 20);
                int g = c.grayscale ? r : (x < 12 ? 30 : 60);
                int b = c.grayscale ? r : (x < 12 ? 10 : 230);
                // p[0] must hold blue and p[2] red, so a decoder that left the samples in RGB
                // order fails here.
                EXPECT_TRUE(near(p[0], b) && near(p[1], g) && near(p[2], r))
                    << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

TEST(JpegDecodeTest, MalformedInputFailsWithTheLibrarysMessage)
{
    ImageCodecJPEG codec;
    JpegSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.samples = rgbGradient(32, 32, 3);
    std::string good = zolvane::test::makeJpeg(spec);
    std::string corrupt = good;
    for (size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i)
        corrupt[i] = static_cast<char>(0xFF); // stray markers in the entropy-coded data

    // jpeglib's own message follows a fixed prefix; empty and cut files all end in its
    // premature-end message.
    const std::string premature = "Internal jpeglib error; Premature end of JPEG file";
    const std::pair<std::string, std::string> cases[] = {
        {"", premature},
        {"not a jpeg at all", "Internal jpeglib error; Not a JPEG file: starts with 0x6e 0x6f"},
        {good.substr(0, 2), premature},
        {good.substr(0, 200), premature},
        {good.substr(0, good.size() - 100), premature},
        {corrupt, "Internal jpeglib error; Corrupt JPEG data: premature end of data segment"},
        {zolvane::test::patchJpegSize(good, 0, 32), "Internal jpeglib error; Empty JPEG image (DNL not supported)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.size());
        EXPECT_EQ(decodeFailure(codec, c.first), c.second);
    }
    ImageObject target;
    EXPECT_THROW(codec.decode(nullptr, 10, &target), zolvane::Exception);
}

TEST(JpegDecodeTest, HugeClaimedSizeIsRefusedBeforeAllocating)
{
    ImageCodecJPEG codec;
    JpegSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.samples = rgbGradient(16, 16, 3);
    std::string huge = zolvane::test::patchJpegSize(zolvane::test::makeJpeg(spec), 65500, 65500);
    // The size is patched into an otherwise valid file, so only the size check stands between it
    // and a 65500 x 65500 allocation.
    EXPECT_EQ(decodeFailure(codec, huge), "Internal jpeglib error; Image of 65500 x 65500 pixels is too large");
    std::string justOver = zolvane::test::patchJpegSize(zolvane::test::makeJpeg(spec), 16385, 16384);
    EXPECT_EQ(decodeFailure(codec, justOver), "Internal jpeglib error; Image of 16385 x 16384 pixels is too large");
}

// ---- TGA -----------------------------------------------------------------------------------

TEST(TgaCodecTest, RefusesEverything)
{
    ImageCodecTGA codec;
    // Empty input and an 18-byte zero header followed by data give the same text, whatever the
    // bytes.
    EXPECT_EQ(decodeFailure(codec, ""), "[ImageCodec] TGA-reader is not done yet!");
    EXPECT_EQ(decodeFailure(codec, std::string(18, '\0') + "pixels"), "[ImageCodec] TGA-reader is not done yet!");
    EXPECT_FALSE(codec.canEncode());
    ImageObject image(1, 1);
    unsigned char* out = nullptr;
    int size = 0;
    EXPECT_FALSE(codec.encode(&out, &size, image));
    EXPECT_EQ(codec.getExtension(), "tga");
}
