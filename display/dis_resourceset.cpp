/*
 * Tracks every resource of a display, counts their references and caches shared textures by file
 * and declaration. release deletes a resource when its last reference goes, removing it and its
 * cache entries. disposeResources and restoreResources walk all resources around a lost context,
 * and destroyAll tears everything down.
 */
#include "dis_resourceset.h"

#include <cassert>
#include <tuple>
#include <vector>

#include "dis_resource.h"
#include "zlv_system.h"

namespace zolvane::display {

bool Texture::TextureDeclaration::operator<(const TextureDeclaration& o) const
{
    // Compares lexicographically over all fields in this order, so declarations can serve as
    // ordered map keys.
    return std::tie(width, height, format, type, target, repeat, minification, magnification, useMipmaps) <
           std::tie(o.width, o.height, o.format, o.type, o.target, o.repeat, o.minification, o.magnification,
                    o.useMipmaps);
}

bool Texture::TextureDeclaration::operator==(const TextureDeclaration& o) const
{
    // Two declarations are equal when neither orders before the other.
    return !(*this < o) && !(o < *this);
}

bool TextureKey::operator<(const TextureKey& other) const
{
    if (file != other.file)
        return file < other.file;
    return decl < other.decl;
}

void ResourceSet::insert(Resource* resource)
{
    assert(resource && "resource");
    mResources.insert(resource);
}

void ResourceSet::erase(Resource* resource)
{
    mResources.erase(resource);
    // Only entries that point at this texture: a unique load may have taken over its key.
    for (auto it = mTextureCache.begin(); it != mTextureCache.end();)
        if (it->second == resource)
            it = mTextureCache.erase(it);
        else
            ++it;
}

void ResourceSet::release(Resource* resource)
{
    if (resource == nullptr)
        return;
    // Called from destructors too, so a foreign or spent resource is reported, not thrown:
    // touching a pointer the set does not hold could touch freed memory.
    if (mResources.count(resource) == 0) {
        ZLV_LOG("warning", "display", "Releasing resource %p, which this display does not own", (void*)resource);
        return;
    }
    // A count already at zero is reported and left alone, so a double release cannot delete the
    // resource twice.
    if (resource->getReferenceCount() <= 0) {
        ZLV_LOG("warning", "display", "Releasing resource %p more often than it was referenced", (void*)resource);
        return;
    }
    if (resource->removeReference() > 0)
        return;
    erase(resource);
    delete resource;
}

Texture* ResourceSet::loadTexture(const std::string& file, const Texture::TextureDeclaration& decl, bool unique,
                                  const std::function<Texture*()>& make)
{
    const TextureKey key{file, decl};
    // A unique load skips the lookup but still replaces the cache entry, so later shared loads of
    // the same key get the newest texture.
    if (!unique) {
        auto it = mTextureCache.find(key);
        if (it != mTextureCache.end()) {
            it->second->addReference();
            return it->second;
        }
    }
    Texture* texture = adopt(make());
    mTextureCache[key] = texture;
    return texture;
}

void ResourceSet::disposeResources()
{
    ZLV_LOG("log", "app", "DisplayGLFW::disposeResources");
    // Only resources in the opposite state are touched, so a second call in a row changes nothing.
    for (Resource* resource : mResources)
        if (!resource->isDisposed())
            resource->disposeResource(false);
}

void ResourceSet::restoreResources()
{
    ZLV_LOG("log", "app", "DisplayGLFW::restoreResources");
    for (Resource* resource : mResources)
        if (resource->isDisposed())
            resource->restoreResource();
}

void ResourceSet::destroyAll()
{
    // Releasing references may delete other resources: walk a snapshot and skip the gone.
    const std::vector<Resource*> snapshot(mResources.begin(), mResources.end());
    for (Resource* resource : snapshot)
        if (mResources.count(resource) != 0)
            resource->releaseReferences();
    // Whatever remains after the references are dropped is deleted directly, whatever its count.
    // The set and cache are cleared first, so a release from inside a destructor finds the
    // resource absent and only warns.
    const std::vector<Resource*> left(mResources.begin(), mResources.end());
    mResources.clear();
    mTextureCache.clear();
    for (Resource* resource : left)
        delete resource;
}

} // namespace zolvane::display
