/*
 * Builds vertex layouts and loads meshes from a scene file in the display's archive. Both loaders
 * follow one path: read the file, parse it, and refuse a file that is cut short or holds no scene.
 * They then upload each mesh the filter takes and hand it to the caller's container, which owns it
 * from then on. One loader keys meshes by name; the other appends the meshes of one name, or all
 * of them.
 */
#include "zlv_meshloading.h"

#include <functional>
#include <memory>

#include "am_archivemanager.h"
#include "brd_mesh.h"
#include "dis_displaygl.h"
#include "dis_vertexdef.h"
#include "q3d_manager.h"
#include "zlv_system.h"

namespace {

const char* const kPrefix = "va_";

display::VertexDef* createLayout(const std::string& prefix, bool textured)
{
    // The stride is 24 bytes for position and normal (three floats each, at offsets 0 and 12), or
    // 32 with the two-float uv at offset 24; the caller owns the returned layout.
    auto* def = new display::VertexDef(textured ? 32 : 24);
    def->addAttribute(display::VertexAttribute(0, prefix + "position", 0, display::TYPE_FLOAT, 3));
    def->addAttribute(display::VertexAttribute(1, prefix + "normal", 12, display::TYPE_FLOAT, 3));
    if (textured)
        def->addAttribute(display::VertexAttribute(2, prefix + "uv0", 24, display::TYPE_FLOAT, 2));
    return def;
}

// Reads and parses the file, then hands each mesh that passes the filter, uploaded, to store.
void loadMeshes(display::DisplayGL* display, const std::string& file, const display::VertexDef* def,
                const std::function<bool(const q3d::Mesh&)>& wanted,
                const std::function<void(const std::string&, brunda::Mesh*)>& store)
{
    am::ArchiveManager* archive = display->getArchive();
    // A missing archive is treated as a missing file.
    const am::ReadResult read = archive != nullptr ? archive->readFile(file) : am::ReadResult::missing(file);
    const am::File data = read.require("File %s not found!", file.c_str());

    // The scene file's readers name chunks and meshes, not the file.
    try {
        q3d::Manager manager;
        manager.load(reinterpret_cast<const char*>(data->getData()), static_cast<uint32_t>(data->getSize()));
        // What a cut file lacks cannot be told from a model that has less in it.
        if (manager.getMissingBytes() > 0)
            throw zolvane::Exception("loadMeshFromQ3D; the file is cut short: %u bytes of its content are missing (%s)",
                                     manager.getMissingBytes(), file.c_str());
        if (manager.getNumScenes() == 0)
            throw zolvane::Exception(
                "loadMeshFromQ3D; the file holds no scene, so mManager.getNumScenes()!=0 does not hold (%s)",
                file.c_str());

        for (int i = 0; i < manager.getNumMeshes(); ++i) {
            const q3d::Mesh* source = manager.getMesh(i);
            if (!wanted(*source))
                continue;
            // Held by the unique_ptr until stored, so a load that throws frees the mesh.
            auto mesh = std::make_unique<brunda::Mesh>();
            mesh->load(display, source, def, kPrefix, nullptr);
            store(source->getName(), mesh.release());
        }
    } catch (const zolvane::Exception& error) {
        zolvane::throwForFile(file, error);
    }
}

} // namespace

display::VertexDef* createVertexDef(const std::string& prefix)
{
    return createLayout(prefix, false);
}

display::VertexDef* createTexturedVertexDef(const std::string& prefix)
{
    return createLayout(prefix, true);
}

void loadMeshFromQ3D(display::DisplayGL* display, const std::string& file, const display::VertexDef* def,
                     std::map<std::string, brunda::Mesh*>& meshes)
{
    loadMeshes(
        display, file, def, [](const q3d::Mesh&) { return true; },
        [&meshes](const std::string& name, brunda::Mesh* mesh) {
            // A new name gets a null slot, whose delete does nothing. A repeated name, whether in
            // this file or from an earlier load into the same map, replaces the older mesh and
            // frees it.
            brunda::Mesh*& slot = meshes[name];
            // The replaced mesh is nobody's any more.
            delete slot;
            slot = mesh;
        });
}

void loadMeshFromQ3D(display::DisplayGL* display, const std::string& file, const display::VertexDef* def,
                     std::vector<brunda::Mesh*>& meshes, const std::string& name)
{
    // An empty name takes every mesh; meshes with repeated names are all kept.
    loadMeshes(
        display, file, def, [&name](const q3d::Mesh& mesh) { return name.empty() || mesh.getName() == name; },
        [&meshes](const std::string&, brunda::Mesh* mesh) { meshes.push_back(mesh); });
}
