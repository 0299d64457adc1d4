// JPEG decoder: any input decodes into a consistent image or throws.
#include "am_image.h"
#include "am_imagecodec.h"
#include "zlv_system.h"

#include <climits>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    zolvane::am::ImageCodecJPEG codec;
    zolvane::am::ImageObject image;
    try {
        codec.decode(data, static_cast<int>(size), &image);
    } catch (const zolvane::Exception&) {
        return 0;
    }
    if (image.getWidth() <= 0 || image.getHeight() <= 0 || !image.getData())
        __builtin_trap();
    // Every pixel is opaque; reading them all also lets ASan check the buffer's extent.
    const unsigned char* pixels = image.getData();
    for (size_t i = 3; i < image.getByteSize(); i += 4)
        if (pixels[i] != 255)
            __builtin_trap();
    return 0;
}
