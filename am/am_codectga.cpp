/*
 * TGA decoding always fails: decode throws for any input and never touches target.
 */
#include "am_imagecodec.h"

#include "zlv_system.h"

namespace zolvane::am {

void ImageCodecTGA::decode(const unsigned char*, int, ImageObject*)
{
    throw zolvane::Exception(std::string("[ImageCodec] TGA-reader is not done yet!"));
}

} // namespace zolvane::am
