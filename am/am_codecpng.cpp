// PNG reading through libpng (writing is in am_pngwriter.cpp). libpng reports errors with
// longjmp, so every libpng call runs in a plain function that holds no C++ objects; the C++
// side owns the memory and throws.
#include "am_imagecodec.h"

#include "am_image.h"
#include "zlv_system.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace zolvane::am {

namespace {

// Signature bytes checked before libpng is set up; the read then starts after them.
constexpr size_t kSignatureSize = 8;
constexpr size_t kMessageSize = 256;

// Shared by the error and warning hooks.
struct PngMessage {
    char text[kMessageSize];
};

void storeMessage(png_structp png, png_const_charp message)
{
    auto* target = static_cast<PngMessage*>(png_get_error_ptr(png));
    if (target) {
        // At most 255 characters are kept, always terminated, so a long libpng message cannot
        // overrun the buffer.
        std::strncpy(target->text, message ? message : "", kMessageSize - 1);
        target->text[kMessageSize - 1] = '\0';
    }
}

void errorHook(png_structp png, png_const_charp message)
{
    storeMessage(png, message);
    // Jumps to the setjmp of whichever of readHeader or readPixels is running.
    png_longjmp(png, 1);
}

void warningHook(png_structp, png_const_charp message)
{
    // Warnings are only logged, and decoding goes on.
    ZLV_LOG("log", "app", "png; libpng warning: %s", message ? message : "");
}

// ---- decoding --------------------------------------------------------------------------

struct PngReadState {
    PngMessage message;
    const unsigned char* data;
    size_t size;
    size_t position;
    png_structp png;
    png_infop info;
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    int bitDepth;
};

void readHook(png_structp png, png_bytep out, png_size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // position never exceeds size, so the subtraction cannot wrap. With size 100, position 96 and
    // length 8 it reports the end of the data.
    if (length > state->size - state->position)
        png_error(png, "unexpected end of the data");
    std::memcpy(out, state->data + state->position, length);
    state->position += length;
}

bool readHeader(PngReadState* state)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_set_read_fn(state->png, state, readHook);
    // Tells libpng the 8 bytes that decode checked with png_sig_cmp are already consumed, matching
    // position.
    png_set_sig_bytes(state->png, static_cast<int>(kSignatureSize));
    png_read_info(state->png, state->info);
    state->width = png_get_image_width(state->png, state->info);
    state->height = png_get_image_height(state->png, state->info);
    state->colorType = png_get_color_type(state->png, state->info);
    state->bitDepth = png_get_bit_depth(state->png, state->info);
    return true;
}

// Decodes straight into BGRA rows: libpng swaps red and blue and adds the opaque alpha.
bool readPixels(PngReadState* state, png_bytep* rows, size_t rowBytes)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_set_bgr(state->png);
    // RGB gains an 0xFF alpha after each pixel; RGBA already has four bytes.
    if (state->colorType == PNG_COLOR_TYPE_RGB)
        png_set_filler(state->png, 0xFF, PNG_FILLER_AFTER);
    // Makes png_read_image run every interlace pass into the same rows.
    png_set_interlace_handling(state->png);
    png_read_update_info(state->png, state->info);
    // After the transforms each row must be exactly width × 4 bytes, the size the buffer was laid
    // out for.
    if (png_get_rowbytes(state->png, state->info) != rowBytes)
        png_error(state->png, "unexpected row size");
    png_read_image(state->png, rows);
    png_read_end(state->png, state->info);
    return true;
}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The info pointer is passed only when it was created.
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

[[noreturn]] void failDecoding(const PngReadState& state)
{
    // The libpng or size text is only logged; the caller gets a fixed message.
    if (state.message.text[0])
        ZLV_LOG("log", "app", "loadPNG; libpng: %s", state.message.text);
    throw zolvane::Exception(std::string("[loadPNG] Error when decoding png-file!"));
}

} // namespace

void ImageCodecPNG::decode(const unsigned char* data, int size, ImageObject* target)
{
    if (!data || size < static_cast<int>(kSignatureSize) || png_sig_cmp(data, 0, kSignatureSize) != 0)
        throw zolvane::Exception(std::string("[loadPNG] Not a png-file! Header is wrong!"));

    PngReadState state{};
    state.data = data;
    state.size = static_cast<size_t>(size);
    state.position = kSignatureSize;

    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.message, errorHook, warningHook);
    if (!structs.png)
        throw zolvane::Exception(std::string("[loadPNG] Could not setup libpng (pngstruct)!"));
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info)
        throw zolvane::Exception(std::string("[loadPNG] Could not setup libpng (pnginfo)!"));
    state.png = structs.png;
    state.info = structs.info;

    if (!readHeader(&state))
        failDecoding(state);

    // 8-bit gray gets its own message; every other format except 8-bit RGB and RGBA is refused
    // below.
    if (state.bitDepth == 8 && state.colorType == PNG_COLOR_TYPE_GRAY)
        throw zolvane::Exception(std::string("[loadPNG] No support for grayscale images yet"));
    if (state.bitDepth != 8 || (state.colorType != PNG_COLOR_TYPE_RGB && state.colorType != PNG_COLOR_TYPE_RGB_ALPHA))
        throw zolvane::Exception("[loadPNG] Bad color format of image (type %d, %d bits per channel)", state.colorType,
                                 state.bitDepth);

    uint64_t pixels = uint64_t(state.width) * uint64_t(state.height);
    // Zero-sized images are refused along with oversized ones. The product is taken in 64 bits, so
    // it cannot wrap.
    if (pixels == 0 || pixels > kMaxImagePixels) {
        std::snprintf(state.message.text, kMessageSize, "image of %u x %u pixels refused",
                      static_cast<unsigned>(state.width), static_cast<unsigned>(state.height));
        failDecoding(state);
    }
    // Width 3 and height 2 give 12-byte rows, a 24-byte buffer and rows starting at 0 and 12.
    size_t rowBytes = size_t(state.width) * 4;
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[size_t(pixels) * 4]);
    std::vector<png_bytep> rows;
    try {
        rows.resize(state.height);
    } catch (const std::bad_alloc&) {
        // A failed row vector is turned into the same out-of-memory path as a failed buffer.
        out.reset();
    }
    if (!out) {
        std::snprintf(state.message.text, kMessageSize, "out of memory");
        failDecoding(state);
    }
    for (png_uint_32 y = 0; y < state.height; ++y)
        rows[y] = out.get() + size_t(y) * rowBytes;

    if (!readPixels(&state, rows.data(), rowBytes))
        failDecoding(state);

    // The target takes the buffer only after the whole image is read.
    target->setData(static_cast<int32_t>(state.width), static_cast<int32_t>(state.height), out.release());
}

} // namespace zolvane::am
