/*
 * Holds an image's BGRA pixels (width * height * 4 bytes from new[]) and refuses write access
 * while an ImageManager caches it; ImageHolder::release counts the references and gives the image
 * back to its manager when only the cache holds it.
 */
#include "am_image.h"

#include "am_imagemanager.h"
#include "zlv_system.h"

namespace zolvane::am {

namespace {

unsigned char* allocatePixels(int32_t width, int32_t height)
{
    // Negative sizes throw; a zero width or height gives a null buffer.
    if (width < 0 || height < 0)
        throw zolvane::Exception("ImageObject; invalid size (%d x %d)", width, height);
    if (width == 0 || height == 0)
        return nullptr;
    return new unsigned char[size_t(width) * size_t(height) * 4];
}

} // namespace

// A given data pointer is adopted and freed with delete[] later.
ImageObject::ImageObject(int32_t width, int32_t height, unsigned char* data, ImageManager* manager,
                         const std::string& name)
    : mName(name), mManager(manager), mWidth(width), mHeight(height), mData(data ? data : allocatePixels(width, height))
{
}

ImageObject::~ImageObject()
{
    delete[] mData;
}

void ImageObject::resize(int32_t width, int32_t height)
{
    // Allocated before the old buffer is freed, so a throw leaves the image unchanged; the old
    // pixels are not kept.
    unsigned char* data = allocatePixels(width, height);
    delete[] mData;
    mData = data;
    mWidth = width;
    mHeight = height;
}

void ImageObject::setData(int32_t width, int32_t height, unsigned char* data)
{
    // Passing the current buffer again must not free it.
    if (data != mData)
        delete[] mData;
    mData = data;
    mWidth = width;
    mHeight = height;
}

size_t ImageObject::getByteSize() const
{
    if (mWidth <= 0 || mHeight <= 0)
        return 0;
    return size_t(mWidth) * size_t(mHeight) * 4;
}

void ImageObject::checkWritable() const
{
    // A cached image is shared through the cache, so only uncached images are writable.
    if (mManager)
        throw zolvane::Exception(std::string("ImageObbject::getWriteData, Access not allowed!"));
}

unsigned char* ImageObject::getWriteData()
{
    checkWritable();
    return mData;
}

const unsigned char* ImageObject::getWriteData() const
{
    checkWritable();
    return mData;
}

bool ImageHolder::release()
{
    if (mCount > 0)
        --mCount;
    ImageManager* manager = mObject ? mObject->getManager() : nullptr;
    if (manager && mCount == 1) {
        // Only the cache's own reference is left: dropping the entry deletes this holder.
        if (manager->uncache(mObject))
            return false;
        mObject->setManager(nullptr);
    }
    // True tells the caller that no references are left.
    return mCount == 0;
}

} // namespace zolvane::am
