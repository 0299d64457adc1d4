// The resources a display owns, its texture cache, and their shared life cycle.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "dis_texture.h"

namespace zolvane::display {

class Resource;

struct TextureKey {
    std::string file;
    Texture::TextureDeclaration decl; // as the caller passed it, defaults not applied

    bool operator<(const TextureKey& other) const;
};

class ResourceSet {
public:
    ResourceSet() = default;
    ResourceSet(const ResourceSet&) = delete;
    ResourceSet& operator=(const ResourceSet&) = delete;
    // Deleting the set deletes nothing: the owner calls destroyAll.
    ~ResourceSet() = default;

    // Takes ownership of a new resource and returns it.
    template <typename T>
    T* adopt(T* resource)
    {
        insert(resource);
        return resource;
    }
    void insert(Resource* resource);
    // One reference less; at zero the resource leaves the set (and the cache) and is deleted.
    void release(Resource* resource);

    // The texture cache of loadTexture and loadTextureDecl: unless unique, the cached texture
    // for the file and declaration with one more reference; otherwise the texture that make
    // creates, adopted and stored under the key (a unique load becomes the shared one).
    Texture* loadTexture(const std::string& file, const Texture::TextureDeclaration& decl, bool unique,
                         const std::function<Texture*()>& make);

    // disposeResource(false) on every restored resource.
    void disposeResources();
    // restoreResource() on every disposed resource.
    void restoreResources();
    // Releases every resource's references, then deletes whatever is left, whatever its count.
    void destroyAll();

    const std::set<Resource*>& getResources() const { return mResources; }
    size_t size() const { return mResources.size(); }
    const std::map<TextureKey, Texture*>& getTextureCache() const { return mTextureCache; }

private:
    void erase(Resource* resource);

    std::set<Resource*> mResources;
    std::map<TextureKey, Texture*> mTextureCache;
};

} // namespace zolvane::display
