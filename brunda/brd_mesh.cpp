/*
 * Uploads a q3d::Mesh into one GL vertex buffer and one index buffer and draws its submeshes from
 * them. load releases the old buffers and builds one range per submesh in mRanges, so a range's
 * index equals its submesh number. It then checks every face index and the attribute layout before
 * creating any buffer, and throws Exception on bad input. After that it uploads all indices and
 * fills the vertices through a locked pointer. The draw overloads read mRanges and bind both
 * buffers before each draw call. releaseBuffers runs from load and from the destructor.
 */
#include "brd_mesh.h"

#include "zlv_system.h"

#include <climits>
#include <cstring>

namespace zolvane::brunda {

namespace {

using display::DisplayGL;

// The attributes the upload recognises: name suffix, element count, bytes written.
enum Slot {
    // The order must match kSlots, which is indexed by these values.
    SLOT_POSITION,
    SLOT_NORMAL,
    SLOT_UV0,
    SLOT_TANGENT0,
    SLOT_BITANGENT0,
    SLOT_BONE_INDEX,
    SLOT_BONE_WEIGHT,
    SLOT_COUNT
};

struct SlotInfo {
    const char* word;
    int elements;
    int bytes; // 0: located but never written
};

// Entries follow the Slot order. bone_index packs four indices into one byte each, and bone_weight
// is four 4-byte floats.
const SlotInfo kSlots[SLOT_COUNT] = {
    {"position", 3, 12},  {"normal", 3, 12},    {"uv0", 2, 8},          {"tangent0", 3, 0},
    {"bitangent0", 3, 0}, {"bone_index", 4, 4}, {"bone_weight", 4, 16},
};

// memcpy writes at any byte offset, whatever the alignment of the target.
void put(uint8_t* target, int offset, const void* source, size_t bytes)
{
    std::memcpy(target + offset, source, bytes);
}

} // namespace

Mesh::Mesh() = default;

Mesh::~Mesh()
{
    releaseBuffers();
}

void Mesh::releaseBuffers()
{
    if (mVertexBuffer)
        mVertexBuffer->release();
    if (mIndexBuffer)
        mIndexBuffer->release();
    // Nulled after release, so a second call from load or the destructor does nothing.
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
}

void Mesh::load(display::DisplayGL* display, const q3d::Mesh* mesh, const display::VertexDef* def,
                const std::string& prefix, const q3d::BoneVertex* boneVertices)
{
    releaseBuffers();
    mRanges.clear();
    const int numVertices = mesh->getVertices().getNumElements();

    int total = 0;
    for (int s = 0; s < mesh->getNumSubmeshes(); ++s) {
        const int faces = mesh->getSubmesh(s)->getNumFaces();
        if (faces == 0) {
            // An empty submesh still gets a DRAW_NONE entry, which keeps the mRanges positions
            // equal to the submesh numbers.
            mRanges.push_back({0, 0, 0, 0, DisplayGL::DRAW_NONE});
            continue;
        }
        // Division avoids overflowing 3 * faces + total. Example: with total = INT_MAX - 5 the
        // limit is 5 / 3 = 1, so 2 faces throw.
        if (faces > (INT_MAX - total) / 3)
            throw Exception("Mesh::load; too many faces for one index buffer (%s)", mesh->getName().c_str());
        // Submeshes of 10 and 4 faces give ranges starting at index 0 (30 indices) and at 30 (12
        // indices), for a total of 42. Each range spans all vertices.
        mRanges.push_back({total, 3 * faces, 0, numVertices, DisplayGL::DRAW_TRIANGLES});
        total += 3 * faces;
    }
    // With no vertices or no faces, load creates no buffers and leaves no ranges.
    if (numVertices == 0 || total == 0) {
        mRanges.clear();
        return;
    }

    // Every submesh's indices one after the other, checked against the vertices.
    std::vector<uint32_t> indices;
    indices.reserve(total);
    for (int s = 0; s < mesh->getNumSubmeshes(); ++s) {
        const q3d::Submesh* submesh = mesh->getSubmesh(s);
        for (int f = 0; f < submesh->getNumFaces(); ++f)
            for (uint32_t index : submesh->getFace(f).index) {
                // Every index is checked before any buffer exists, so a bad face throws without
                // allocating GPU resources.
                if (index >= static_cast<uint32_t>(numVertices)) {
                    mRanges.clear();
                    throw Exception("Mesh::load; face %d of submesh %d points at vertex %u of %d (%s)", f, s, index,
                                    numVertices, mesh->getName().c_str());
                }
                indices.push_back(index);
            }
    }

    // Attribute offsets by name and element count; a later match replaces an earlier one.
    int offsets[SLOT_COUNT];
    for (int& offset : offsets)
        offset = -1;
    for (const display::VertexAttribute& attribute : def->getAttributes())
        for (int slot = 0; slot < SLOT_COUNT; ++slot)
            if (attribute.numElements == kSlots[slot].elements && attribute.name == prefix + kSlots[slot].word)
                offsets[slot] = attribute.offset;
    const int positionIndex = offsets[SLOT_POSITION];
    if (positionIndex == -1) {
        mRanges.clear();
        throw Exception("Mesh::load; the vertex layout has no attribute '%sposition' of 3 elements (%s)",
                        prefix.c_str(), mesh->getName().c_str());
    }
    // Without bone records the bone attributes are left unwritten.
    if (!boneVertices)
        offsets[SLOT_BONE_INDEX] = offsets[SLOT_BONE_WEIGHT] = -1;
    const int stride = def->getVertexSize();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (offsets[slot] == -1 || kSlots[slot].bytes == 0)
            continue;
        // The slot must satisfy offset + bytes <= stride. Example: with a 32-byte vertex, uv0
        // needs an offset of at most 24.
        if (offsets[slot] < 0 || offsets[slot] > stride - kSlots[slot].bytes) {
            mRanges.clear();
            throw Exception("Mesh::load; attribute '%s%s' at offset %d needs %d bytes within the vertex size %d (%s)",
                            prefix.c_str(), kSlots[slot].word, offsets[slot], kSlots[slot].bytes, stride,
                            mesh->getName().c_str());
        }
    }

    // The smallest index type that can hold every vertex number. For example, 300 vertices use
    // unsigned shorts.
    const display::IBO::Format format = numVertices <= 255     ? display::IBO::FORMAT_UBYTE
                                        : numVertices <= 65535 ? display::IBO::FORMAT_USHORT
                                                               : display::IBO::FORMAT_UINT;
    mVertexBuffer = display->createVBO(numVertices, def, DisplayGL::RESOURCE_STATIC);
    mIndexBuffer = display->createIBO(total, format, DisplayGL::RESOURCE_STATIC);
    for (const SubmeshRange& range : mRanges)
        if (range.numIndices != 0)
            mIndexBuffer->replace(range.firstIndex, range.numIndices, indices.data() + range.firstIndex, 0,
                                  display::IBO::FORMAT_UINT);

    // Vertices whose data is missing (an index outside the positions, the bone records or
    // the first UV layer) get zeros there instead of a read outside the arrays.
    uint8_t* memory = static_cast<uint8_t*>(mVertexBuffer->lock(true, false, -1, -1));
    const q3d::NamedArray<q3d::Vertex>& vertices = mesh->getVertices();
    const q3d::NamedArray<q3d::Vector3>& positions = mesh->getPositions();
    const q3d::UVLayer* uvLayer = mesh->getNumUVLayers() > 0 ? mesh->getUVLayer(0) : nullptr;
    const int numPositions = positions.getNumElements();
    // Used for vertices with no bone data.
    const q3d::BoneVertex noBones = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    const q3d::Vector3 origin(0, 0, 0);
    for (int k = 0; k < numVertices; ++k) {
        // size_t keeps k * stride from overflowing int on large meshes.
        uint8_t* vertex = memory + static_cast<size_t>(k) * stride;
        const int p = vertices[k].positionIndex;
        // A position index out of range writes the origin and no bone data for that vertex.
        const bool valid = p >= 0 && p < numPositions;
        const q3d::Vector3& position = valid ? positions[p] : origin;
        put(vertex, positionIndex, &position, 12);
        if (offsets[SLOT_NORMAL] != -1)
            put(vertex, offsets[SLOT_NORMAL], &vertices[k].normal, 12);
        const q3d::BoneVertex& bones = boneVertices && valid ? boneVertices[p] : noBones;
        if (offsets[SLOT_BONE_WEIGHT] != -1)
            put(vertex, offsets[SLOT_BONE_WEIGHT], bones.weight, 16);
        if (offsets[SLOT_BONE_INDEX] != -1) {
            // The cast to uint8_t keeps only the low byte, so a bone number above 255 wraps.
            const uint8_t boneBytes[4] = {static_cast<uint8_t>(bones.bone[0]), static_cast<uint8_t>(bones.bone[1]),
                                          static_cast<uint8_t>(bones.bone[2]), static_cast<uint8_t>(bones.bone[3])};
            put(vertex, offsets[SLOT_BONE_INDEX], boneBytes, 4);
        }
        if (offsets[SLOT_UV0] != -1 && uvLayer) {
            float uv[2] = {0, 0};
            // UVs are indexed by the vertex number k, not by the position index p. Vertices past
            // the layer's end get (0, 0).
            if (k < uvLayer->getNumElements()) {
                uv[0] = (*uvLayer)[k].u;
                uv[1] = (*uvLayer)[k].v;
            }
            put(vertex, offsets[SLOT_UV0], uv, 8);
        }
    }
    mVertexBuffer->unlock();
}

void Mesh::draw(int submesh, display::DisplayGL::DrawMode mode)
{
    // Submesh numbers out of range are ignored.
    if (submesh < 0 || submesh >= getNumSubmeshes())
        return;
    const SubmeshRange& range = mRanges[submesh];
    // Empty or DRAW_NONE submeshes issue no draw call.
    if (mode == DisplayGL::DRAW_NONE || range.numIndices <= 0 || range.numVertices <= 0)
        return;
    // Both buffers are bound on every call, because other meshes may have bound their own in
    // between.
    mVertexBuffer->getDisplay()->setVBO(mVertexBuffer);
    mIndexBuffer->getDisplay()->setIBO(mIndexBuffer);
    mVertexBuffer->getDisplay()->draw(mode, range.firstIndex, range.numIndices, range.firstVertex, range.numVertices);
}

void Mesh::draw(int submesh)
{
    if (submesh < 0 || submesh >= getNumSubmeshes())
        return;
    // Uses the mode stored by load, which is DRAW_TRIANGLES, or DRAW_NONE for an empty submesh.
    draw(submesh, mRanges[submesh].mode);
}

void Mesh::draw()
{
    for (int i = 0; i < getNumSubmeshes(); ++i)
        draw(i);
}

} // namespace zolvane::brunda
