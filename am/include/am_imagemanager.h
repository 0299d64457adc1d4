// The image cache and the codec table.
#pragma once

#include "am_file.h"
#include "am_image.h"

#include <map>
#include <memory>
#include <string>

namespace zolvane::am {

class ImageCodec;

class ImageManager {
public:
    // Registers the codecs "png", "jpg" and "tga".
    ImageManager();
    // Images still held outside are detached and live on.
    ~ImageManager();
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    // The text after the name's last '.'; empty without a '.'.
    static std::string getExtension(const std::string& name);
    // The codec of an extension in any case; null when there is none.
    ImageCodec* getCodec(const std::string& extension) const;

    // The cached image of exactly that name, or a null handle.
    Image findImage(const std::string& name) const;
    // Decodes the file's bytes (or returns the cached image of that name unless unique).
    // A unique image is never cached and is writable.
    Image loadImage(const std::string& name, const File& file, bool unique = false);
    // Throws when no image of that name is cached.
    void removeImage(const std::string& name);
    // Every cached image becomes uncached (and writable); the cache is emptied.
    void detachImages();
    // The encoded file named name, or a null file (no codec, no encoder or failed encoding).
    File encodeImage(const std::string& name, const Image& image) const;

private:
    friend class ImageHolder;
    // Drops the cache entry of that very object, detaching it first; false when it has none.
    bool uncache(ImageObject* object) noexcept;

    std::map<std::string, Image> mImages;
    std::map<std::string, std::unique_ptr<ImageCodec>> mCodecs;
};

} // namespace zolvane::am
