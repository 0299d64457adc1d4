// Image codecs: decode file bytes into BGRA images and encode images into file bytes,
// always in memory.
#pragma once

#include <cstdint>
#include <string>

namespace zolvane::am {

class ImageObject;

// Decoders refuse images with more pixels than this (2^28) before allocating anything.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 28;

class ImageCodec {
public:
    virtual ~ImageCodec();
    // Fills target with the size and pixels, or throws; target keeps its state on failure.
    virtual void decode(const unsigned char* data, int size, ImageObject* target) = 0;
    // On success *out is a new[] array owned by the caller and *size its length.
    virtual bool encode(unsigned char** out, int* size, const ImageObject& image);
    virtual std::string getExtension() const = 0;
    virtual bool canEncode() const;
};

// 8-bit RGB and RGBA in, 8-bit RGBA out.
class ImageCodecPNG : public ImageCodec {
public:
    // The encoder's libdeflate level; every row takes the Up filter. Chosen for frame dumping
    // by measurement on frames of the demo (bench_framedump).
    static constexpr int kCompressionLevel = 1;

    // The encoder itself, on BGRA pixels (rows top-down); it neither logs nor throws, so any
    // thread may call it. False for an empty or too large image or when memory runs out.
    static bool encodePixels(const unsigned char* bgra, int32_t width, int32_t height, unsigned char** out, int* size);

    void decode(const unsigned char* data, int size, ImageObject* target) override;
    bool encode(unsigned char** out, int* size, const ImageObject& image) override;
    std::string getExtension() const override { return "png"; }
    bool canEncode() const override { return true; }
};

class ImageCodecJPEG : public ImageCodec {
public:
    void decode(const unsigned char* data, int size, ImageObject* target) override;
    std::string getExtension() const override { return "jpg"; }
};

// Recognised by its extension, but refuses every input.
class ImageCodecTGA : public ImageCodec {
public:
    void decode(const unsigned char* data, int size, ImageObject* target) override;
    std::string getExtension() const override { return "tga"; }
};

} // namespace zolvane::am
