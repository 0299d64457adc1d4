/*
 * Defaults for codecs without an encoder: encode fails and canEncode is false.
 */
#include "am_imagecodec.h"

namespace zolvane::am {

ImageCodec::~ImageCodec() = default;

bool ImageCodec::encode(unsigned char**, int*, const ImageObject&)
{
    return false;
}

bool ImageCodec::canEncode() const
{
    return false;
}

} // namespace zolvane::am
