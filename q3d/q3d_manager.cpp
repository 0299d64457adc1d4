/*
 * Reads and writes a whole file: a versioned chunk buffer whose single top chunk holds meshes,
 * string entries, scenes and materials in any order. Each object is built by its own loadChunk and
 * kept in an owning list. Meshes, string entries and materials also get a name-to-position map
 * used by findIndex, while scenes are searched by name. save writes the lists back into one main
 * chunk and hands the bytes to the caller in a fresh array.
 */
#include "q3d_manager.h"

#include "zlv_system.h"

#include <cstring>

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkMain = 0x1000;
constexpr uint16_t kChunkMesh = 0x2000;
constexpr uint16_t kChunkStringEntry = 0x4000;
constexpr uint16_t kChunkScene = 0x5000;
constexpr uint16_t kChunkMaterial = 0x6000;

template <class T>
T* at(const std::vector<std::unique_ptr<T>>& list, int index)
{
    // Any out-of-range index, negative ones included, gives nullptr rather than failing.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[index].get();
}

// Loads one top-level object; a failing one is dropped. Returns whether it was added.
template <class T>
bool loadObject(chunklib::ReadBuffer& reader, std::vector<std::unique_ptr<T>>& list)
{
    auto object = std::make_unique<T>();
    if (!tryLoad(reader, [&] { object->loadChunk(reader); }))
        return false;
    list.push_back(std::move(object));
    return true;
}

template <class T>
void loadNamedObject(chunklib::ReadBuffer& reader, std::vector<std::unique_ptr<T>>& list,
                     std::map<std::string, int>& index)
{
    // A later object with the same name takes over the map entry; the earlier one stays in the
    // list and can then be reached only by position.
    if (loadObject(reader, list))
        index[list.back()->getName()] = static_cast<int>(list.size()) - 1;
}
} // namespace

Manager::Manager()
{
    clear();
}

Manager::~Manager()
{
    clear();
}

void Manager::clear()
{
    mStringEntries.clear();
    mMeshes.clear();
    mScenes.clear();
    mMaterials.clear();
    mStringEntryIndex.clear();
    mMeshIndex.clear();
    mMaterialIndex.clear();
}

void Manager::load(const char* data, uint32_t size)
{
    chunklib::ReadBuffer reader(data, size, kChunkFlags);
    if (reader.getMinorVersion() != 1 || reader.getMajorVersion() != 1 || reader.getFormat() != "Q3DF")
        throw Exception("Manager-file is of wrong version (%d:%d of format %s)", reader.getMajorVersion(),
                        reader.getMinorVersion(), reader.getFormat().c_str());
    uint16_t id = reader.openChunk();
    if (id != kChunkMain)
        throw Exception("There can only be a main-chunk as the top of the hiarchy! Found 0x%X", id);
    const uint32_t there = reader.getBytesLeft();
    // Records how much of the main chunk's stated length lies beyond the buffer. For example, a
    // stated 1000 bytes with 800 left gives 200; the result is 0 when the data is complete.
    mMissingBytes = reader.getChunkLength() > there ? reader.getChunkLength() - there : 0;
    loadChunkMain(reader);
    reader.closeChunk();
}

void Manager::loadChunkMain(chunklib::ReadBuffer& reader)
{
    // The loop ends when openChunk returns 0. Each opened chunk is closed after its case,
    // including unknown ids that are only logged.
    while (uint16_t id = reader.openChunk()) {
        switch (id) {
        case kChunkMesh:
            loadNamedObject(reader, mMeshes, mMeshIndex);
            break;
        case kChunkStringEntry:
            loadNamedObject(reader, mStringEntries, mStringEntryIndex);
            break;
        case kChunkScene:
            loadObject(reader, mScenes);
            break;
        case kChunkMaterial:
            loadNamedObject(reader, mMaterials, mMaterialIndex);
            break;
        default:
            ZLV_LOG("warning", "q3d", "Unknown chunk with ID=0x%X\n", id);
            break;
        }
        reader.closeChunk();
    }
}

// Zeroes the outputs first, so they hold null and 0 if writing throws. On success the caller owns
// the block, which is allocated with new[] and so must be freed with delete[].
void Manager::save(void** data, int* size) const
{
    *data = nullptr;
    *size = 0;
    chunklib::WriteBuffer writer("Q3DF", 1, 1, kChunkFlags);
    writer.openChunk(kChunkMain);
    for (const auto& mesh : mMeshes)
        mesh->writeChunk(writer);
    for (const auto& material : mMaterials)
        material->writeChunk(writer);
    for (const auto& entry : mStringEntries)
        entry->writeChunk(writer);
    for (const auto& scene : mScenes)
        scene->writeChunk(writer);
    writer.closeChunk();

    const std::vector<char>& bytes = writer.data();
    // The limit keeps the byte count representable in the int output.
    if (bytes.size() > 0x7FFFFFFFu)
        throw Exception("Manager::save; %zu bytes do not fit the size", bytes.size());
    char* block = new char[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    *data = block;
    *size = static_cast<int>(bytes.size());
}

int Manager::findIndex(const std::map<std::string, int>& index, const std::string& name)
{
    auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
}

const Mesh* Manager::getMesh(int index) const
{
    return at(mMeshes, index);
}
Mesh* Manager::getMesh(int index)
{
    return at(mMeshes, index);
}
const Material* Manager::getMaterial(int index) const
{
    return at(mMaterials, index);
}
Material* Manager::getMaterial(int index)
{
    return at(mMaterials, index);
}
const StringEntry* Manager::getStringEntry(int index) const
{
    return at(mStringEntries, index);
}
StringEntry* Manager::getStringEntry(int index)
{
    return at(mStringEntries, index);
}
const Scene* Manager::getScene(int index) const
{
    return at(mScenes, index);
}
Scene* Manager::getScene(int index)
{
    return at(mScenes, index);
}

const Scene* Manager::getScene(const std::string& name) const
{
    // This is a linear search, and the first scene with that name is returned.
    for (const auto& scene : mScenes)
        if (scene->getName() == name)
            return scene.get();
    return nullptr;
}

Scene* Manager::getScene(const std::string& name)
{
    // Reuses the const search; the scene found belongs to this non-const manager, so it is handed
    // back writable.
    return const_cast<Scene*>(static_cast<const Manager*>(this)->getScene(name));
}

void Manager::addScene(Scene* scene)
{
    // The manager takes ownership of the passed scene and deletes it on clear or on destruction.
    mScenes.emplace_back(scene);
}

} // namespace zolvane::q3d
