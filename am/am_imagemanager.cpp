/*
 * Picks codecs by file extension and caches decoded images by name. Each cached image points back
 * to this manager, which keeps it read-only. removeImage, uncache and detachImages drop entries
 * and clear that pointer, so handles held elsewhere become writable.
 */
#include "am_imagemanager.h"

#include "am_imagecodec.h"
#include "zlv_system.h"

#include <algorithm>
#include <cctype>

namespace zolvane::am {

ImageManager::ImageManager()
{
    mCodecs["png"] = std::make_unique<ImageCodecPNG>();
    mCodecs["jpg"] = std::make_unique<ImageCodecJPEG>();
    mCodecs["tga"] = std::make_unique<ImageCodecTGA>();
}

ImageManager::~ImageManager()
{
    // Codecs go first, then every cached image is detached so none points at this manager.
    mCodecs.clear();
    detachImages();
}

std::string ImageManager::getExtension(const std::string& name)
{
    // "f.000123.png" gives "png"; a name without a dot, or ending in one, gives an empty text.
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    return name.substr(dot + 1);
}

ImageCodec* ImageManager::getCodec(const std::string& extension) const
{
    std::string key = extension;
    // Lower-cases the key, so "PNG" finds the png codec.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = mCodecs.find(key);
    return it == mCodecs.end() ? nullptr : it->second.get();
}

Image ImageManager::findImage(const std::string& name) const
{
    auto it = mImages.find(name);
    return it == mImages.end() ? Image() : it->second;
}

Image ImageManager::loadImage(const std::string& name, const File& file, bool unique)
{
    // A unique load neither reads nor fills the cache.
    if (!unique) {
        auto it = mImages.find(name);
        if (it != mImages.end())
            return it->second;
    }

    ImageCodec* codec = getCodec(getExtension(name));
    if (!codec)
        throw zolvane::Exception("ImageManager::loadImage, No decoder found for %s", name.c_str());

    // The object joins the cache only once it decoded, so a failed decode leaves no entry.
    Image image(new ImageObject(0, 0, nullptr, nullptr, name));
    if (file.isNull())
        codec->decode(nullptr, 0, &*image);
    else
        codec->decode(file->getData(), file->getSize(), &*image);

    if (!unique) {
        image->setManager(this);
        mImages[name] = image;
    }
    return image;
}

void ImageManager::removeImage(const std::string& name)
{
    auto it = mImages.find(name);
    if (it == mImages.end())
        throw zolvane::Exception("ImageManager::removeImage, Image %s not found!", name.c_str());
    // Handles still held outside keep a now uncached, writable image.
    it->second->setManager(nullptr);
    mImages.erase(it);
}

bool ImageManager::uncache(ImageObject* object) noexcept
{
    auto it = mImages.find(object->getName());
    // Compares identity, so a different object cached under the same name stays.
    if (it == mImages.end() || &*it->second != object)
        return false;
    object->setManager(nullptr);
    mImages.erase(it);
    return true;
}

void ImageManager::detachImages()
{
    for (auto& entry : mImages)
        entry.second->setManager(nullptr);
    mImages.clear();
}

File ImageManager::encodeImage(const std::string& name, const Image& image) const
{
    ImageCodec* codec = getCodec(getExtension(name));
    // Returns a null File when no codec can encode or encoding fails; the new[] bytes go to the
    // FileObject.
    if (!codec || !codec->canEncode())
        return File();
    unsigned char* data = nullptr;
    int size = 0;
    if (!codec->encode(&data, &size, *image))
        return File();
    return File(new FileObject(name, data, size));
}

} // namespace zolvane::am
