/*
 * Reads, checks and writes a mesh: positions, vertices that point into the positions, UV layers,
 * named vertex groups of weights, and submeshes whose faces point into the vertices. Loading
 * accepts child chunks in any order. It then checks every index and only afterwards computes
 * bounding boxes, because the box code follows those indices into the arrays. Writing stores each
 * array as a run of records inside its own chunk.
 */
#include "q3d_mesh.h"

#include "q3d_meshutil.h"
#include "zlv_system.h"

#include <algorithm>

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkMesh = 0x2000;
constexpr uint16_t kChunkVertices = 0xFF00;
constexpr uint16_t kChunkUVLayer = 0xFF10;
constexpr uint16_t kChunkPositions = 0xFF20;
constexpr uint16_t kChunkVertexGroup = 0xFF40;
constexpr uint16_t kChunkSubmesh = 0x2200;

constexpr uint32_t kVertexBytes = 16;
constexpr uint32_t kUVElementBytes = 32;
constexpr uint32_t kPositionBytes = 12;
constexpr uint32_t kWeightBytes = 8;

template <class T>
void storeRecords(chunklib::WriteBuffer& writer, const NamedArray<T>& array)
{
    // No count goes before the records; each element is written in turn through storeValue.
    for (int i = 0; i < array.getNumElements(); ++i)
        storeValue(writer, array[i]);
}
} // namespace

VertexGroup::VertexGroup()
{
    clear();
}

VertexGroup::~VertexGroup()
{
    clear();
}

void VertexGroup::clear()
{
    mWeights.clear();
}

void VertexGroup::loadChunk(chunklib::ReadBuffer& reader)
{
    reader.loadString(&mName);
    // The name comes first and the weight records follow it.
    loadRecords(reader, mWeights, kWeightBytes);
}

void VertexGroup::writeChunk(chunklib::WriteBuffer& writer) const
{
    writer.openChunk(kChunkVertexGroup);
    storeValue(writer, mName);
    storeRecords(writer, mWeights);
    writer.closeChunk();
}

Mesh::Mesh()
{
    clear();
}

Mesh::~Mesh()
{
    clear();
}

void Mesh::clear()
{
    mSubmeshes.clear();
    mUVLayers.clear();
    mVertexGroups.clear();
    mVertices.clear();
    mPositions.clear();
    mName.clear();
    // Until computeBoundingBoxes replaces it after a load, the box is zero-sized at the origin.
    mBox = BoundingBox(Vector3(0, 0, 0), Vector3(0, 0, 0));
}

void Mesh::addSubmesh(Submesh* submesh)
{
    submesh->setOwner(this);
    mSubmeshes.emplace_back(submesh);
}

void Mesh::loadChunk(chunklib::ReadBuffer& reader)
{
    reader.loadString(&mName);
    while (uint16_t id = reader.openChunk()) {
        switch (id) {
        case kChunkSubmesh: {
            // The submesh is built with this mesh as its owner and kept only if loading succeeds;
            // addSubmesh then sets the owner again and takes it into the list.
            auto submesh = std::make_unique<Submesh>(this);
            if (tryLoad(reader, [&] { submesh->loadChunk(reader); }))
                addSubmesh(submesh.release());
            break;
        }
        case kChunkVertices:
            loadRecords(reader, mVertices, kVertexBytes);
            break;
        case kChunkUVLayer: {
            UVLayer* layer = new UVLayer();
            addUVLayer(layer);
            loadValueString(reader, &layer->name());
            loadRecords(reader, *layer, kUVElementBytes);
            break;
        }
        case kChunkPositions:
            loadRecords(reader, mPositions, kPositionBytes);
            break;
        case kChunkVertexGroup: {
            auto group = std::make_unique<VertexGroup>();
            if (tryLoad(reader, [&] { group->loadChunk(reader); }))
                addVertexGroup(group.release());
            break;
        }
        default:
            ZLV_LOG("warning", "q3d", "mesh::Unknown chunk with ID=0x%X\n", id);
            break;
        }
        reader.closeChunk();
    }
    // The check runs only after all children are read, because vertices, positions and submeshes
    // may arrive in any order.
    checkIndices();
    MeshUtil::computeBoundingBoxes(this);
}

void Mesh::checkIndices() const
{
    // One pass for the largest index of each kind; the offender is looked up only on failure.
    const int numPositions = mPositions.getNumElements();
    const Vertex* vertices = mVertices.data();
    const int numVertices = mVertices.getNumElements();
    uint32_t largestPosition = 0;
    // Casting to uint32_t turns a negative index into a huge value, so one maximum catches both
    // ends. For example, -1 becomes 4294967295, which exceeds any position count.
    for (int i = 0; i < numVertices; ++i)
        largestPosition = std::max(largestPosition, static_cast<uint32_t>(vertices[i].positionIndex));
    // With no vertices there is nothing to check. Otherwise the second pass finds and names the
    // first bad vertex.
    if (numVertices > 0 && largestPosition >= static_cast<uint32_t>(numPositions)) {
        for (int i = 0; i < numVertices; ++i) {
            int32_t index = vertices[i].positionIndex;
            if (index < 0 || index >= numPositions)
                throw Exception("Mesh::loadChunk; vertex %d has position index %d outside the %d positions (%s)", i,
                                index, numPositions, mName.c_str());
        }
    }
    for (const auto& submesh : mSubmeshes) {
        const Face* faces = submesh->getFaces().data();
        const int numFaces = submesh->getNumFaces();
        uint32_t largest = 0;
        for (int f = 0; f < numFaces; ++f)
            largest = std::max({largest, faces[f].index[0], faces[f].index[1], faces[f].index[2]});
        // If a submesh has faces but the mesh has no vertices, the check fails here, since any
        // index is at least 0.
        if (numFaces == 0 || largest < static_cast<uint32_t>(numVertices))
            continue;
        for (int f = 0; f < numFaces; ++f)
            for (uint32_t index : faces[f].index)
                if (index >= static_cast<uint32_t>(numVertices))
                    throw Exception("Mesh::loadChunk; face %d has vertex index %u outside the %d vertices (%s)", f,
                                    index, numVertices, mName.c_str());
    }
}

void Mesh::writeChunk(chunklib::WriteBuffer& writer) const
{
    writer.openChunk(kChunkMesh);
    storeValue(writer, mName);

    // Vertices and positions are always written, even when empty. Each UV layer and each group
    // gets its own chunk, and submeshes come last.
    writer.openChunk(kChunkVertices);
    storeRecords(writer, mVertices);
    writer.closeChunk();

    for (const auto& layer : mUVLayers) {
        writer.openChunk(kChunkUVLayer);
        storeValue(writer, layer->getName());
        storeRecords(writer, *layer);
        writer.closeChunk();
    }

    writer.openChunk(kChunkPositions);
    storeRecords(writer, mPositions);
    writer.closeChunk();

    for (const auto& group : mVertexGroups)
        group->writeChunk(writer);
    for (const auto& submesh : mSubmeshes)
        submesh->writeChunk(writer);
    writer.closeChunk();
}

} // namespace zolvane::q3d
