// Everything one scene file holds: meshes, materials, scenes and named strings.
#pragma once

#include "q3d_material.h"
#include "q3d_mesh.h"
#include "q3d_scene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zolvane::q3d {

// Owns its objects in file order and finds meshes, materials and string entries by name
// (when names repeat, the later object wins the name).
class Manager {
public:
    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Adds a whole file's objects behind what is already held. Throws zolvane::Exception on a
    // wrong header or a missing main chunk (keeping what it held); a child object that fails
    // to load is dropped and the rest still loads.
    void load(const char* data, uint32_t size);
    // Writes everything as one file: *data receives a new char array (free it with
    // delete[]) and *size its length. Throws when an object cannot be written.
    void save(void** data, int* size) const;
    // Deletes every object.
    void clear();
    // How many bytes the last load's main chunk claims beyond the end of the data: 0 for a
    // whole file, more for one that was cut short (what stood in the missing part is not there).
    uint32_t getMissingBytes() const { return mMissingBytes; }

    int getNumMeshes() const { return static_cast<int>(mMeshes.size()); }
    int getNumMaterials() const { return static_cast<int>(mMaterials.size()); }
    int getNumScenes() const { return static_cast<int>(mScenes.size()); }
    int getNumStringEntries() const { return static_cast<int>(mStringEntries.size()); }

    // Index -1 (or any index outside the list) gives null.
    const Mesh* getMesh(int index) const;
    Mesh* getMesh(int index);
    const Mesh* getMesh(const std::string& name) const { return getMesh(getMeshIndex(name)); }
    Mesh* getMesh(const std::string& name) { return getMesh(getMeshIndex(name)); }
    int getMeshIndex(const std::string& name) const { return findIndex(mMeshIndex, name); }

    const Material* getMaterial(int index) const;
    Material* getMaterial(int index);
    const Material* getMaterial(const std::string& name) const { return getMaterial(getMaterialIndex(name)); }
    Material* getMaterial(const std::string& name) { return getMaterial(getMaterialIndex(name)); }
    int getMaterialIndex(const std::string& name) const { return findIndex(mMaterialIndex, name); }

    const StringEntry* getStringEntry(int index) const;
    StringEntry* getStringEntry(int index);
    const StringEntry* getStringEntry(const std::string& name) const
    {
        return getStringEntry(getStringEntryIndex(name));
    }
    StringEntry* getStringEntry(const std::string& name) { return getStringEntry(getStringEntryIndex(name)); }
    int getStringEntryIndex(const std::string& name) const { return findIndex(mStringEntryIndex, name); }

    const Scene* getScene(int index) const;
    Scene* getScene(int index);
    // The first scene of that name, null when none.
    const Scene* getScene(const std::string& name) const;
    Scene* getScene(const std::string& name);
    // Takes ownership.
    void addScene(Scene* scene);

private:
    void loadChunkMain(chunklib::ReadBuffer& reader);
    static int findIndex(const std::map<std::string, int>& index, const std::string& name);

    std::vector<std::unique_ptr<Mesh>> mMeshes;
    std::vector<std::unique_ptr<Material>> mMaterials;
    std::vector<std::unique_ptr<Scene>> mScenes;
    std::vector<std::unique_ptr<StringEntry>> mStringEntries;
    std::map<std::string, int> mStringEntryIndex;
    std::map<std::string, int> mMeshIndex;
    std::map<std::string, int> mMaterialIndex;
    uint32_t mMissingBytes = 0;
};

} // namespace zolvane::q3d
