// Decoded images: 8-bit blue, green, red, alpha pixels, rows top-down, no row padding.
#pragma once

#include "am_handle.h"

#include <cstdint>
#include <string>

namespace zolvane::am {

class ImageManager;

class ImageObject {
public:
    // Adopts data (new[] of width * height * 4 bytes) when it is non-null, otherwise allocates
    // that many bytes with unspecified contents (nothing for a 0-sized image).
    ImageObject(int32_t width = 0, int32_t height = 0, unsigned char* data = nullptr, ImageManager* manager = nullptr,
                const std::string& name = std::string());
    ~ImageObject();
    ImageObject(const ImageObject&) = delete;
    ImageObject& operator=(const ImageObject&) = delete;

    // Frees the pixels and allocates width * height * 4 new ones (none for a 0-sized image).
    void resize(int32_t width, int32_t height);
    // Frees the pixels and adopts the new array (new[]).
    void setData(int32_t width, int32_t height, unsigned char* data);

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    // width * height * 4.
    size_t getByteSize() const;
    const std::string& getName() const { return mName; }
    // Non-null only while the image lives in that manager's cache.
    ImageManager* getManager() const { return mManager; }
    void setManager(ImageManager* manager) { mManager = manager; }

    // The pixels for reading (and for decoders filling a fresh image).
    const unsigned char* getData() const { return mData; }
    unsigned char* getData() { return mData; }
    // The pixels for writing; a cached image is shared and read-only, so this throws for it.
    unsigned char* getWriteData();
    const unsigned char* getWriteData() const;

private:
    void checkWritable() const;

    std::string mName;
    ImageManager* mManager;
    int32_t mWidth;
    int32_t mHeight;
    unsigned char* mData;
};

// Owns one ImageObject and counts its handles; the last outside handle of a cached image
// takes it out of its manager's cache.
class ImageHolder : public CountedHolder<ImageObject> {
public:
    static constexpr const char* kNullArrow = "Image::operator->() - Attempt to dereference (NULL)ImageObject!";
    static constexpr const char* kNullStar = "Image::operator*() Attempt to dereference (NULL)ImageObject!";

    using CountedHolder::CountedHolder;
    // True when the holder can go; false while others still hold it, or when dropping the
    // cache's entry already deleted it.
    bool release();
};

class Image : public Handle<ImageObject, ImageHolder> {
public:
    using Handle::Handle;
    using Handle::operator=;
};

} // namespace zolvane::am
