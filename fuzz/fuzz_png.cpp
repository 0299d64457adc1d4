// PNG decoder: any input decodes or throws; what decodes survives an encode/decode round trip.
#include "am_image.h"
#include "am_imagecodec.h"
#include "zlv_system.h"

#include <climits>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoding takes the size as an int, so inputs longer than INT_MAX are skipped rather than
    // passed with a truncated length.
    if (size > INT_MAX)
        return 0;
    zolvane::am::ImageCodecPNG codec;
    zolvane::am::ImageObject image;
    try {
        codec.decode(data, static_cast<int>(size), &image);
    } catch (const zolvane::Exception&) {
        return 0;
    }
    unsigned char* encoded = nullptr;
    int encodedSize = 0;
    // A decoded image that cannot be encoded again traps.
    if (!codec.encode(&encoded, &encodedSize, image))
        __builtin_trap();
    zolvane::am::ImageObject back;
    // This decode sits outside any try, so a throw here escapes and the fuzzer reports it as a
    // failure.
    codec.decode(encoded, encodedSize, &back);
    delete[] encoded;
    // The comparison covers the original's byte size, so both images must hold the same pixels.
    if (back.getWidth() != image.getWidth() || back.getHeight() != image.getHeight() ||
        std::memcmp(back.getData(), image.getData(), image.getByteSize()) != 0)
        __builtin_trap();
    return 0;
}
