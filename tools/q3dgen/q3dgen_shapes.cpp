/*
 * Generates the box, grid and sphere meshes. Each maker fills positions, vertices (a normal plus a
 * position index), UVs parallel to the vertices and a flat list of triangle vertex indices.
 * buildMesh copies these into a Mesh with one UV layer and one submesh, then computes its bounding
 * boxes. Normals sit on vertices, so the box can share corner positions while its sides keep
 * separate normals.
 */
#include "q3dgen_shapes.h"

#include "q3d_meshutil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace zolvane::q3dgen {

namespace {

using q3d::Vector3;

constexpr float kPi = 3.14159265358979f;

q3d::UVElement uv(float u, float v)
{
    q3d::UVElement element;
    element.u = u;
    element.v = v;
    return element;
}

} // namespace

std::unique_ptr<q3d::Mesh> buildMesh(const std::string& name, const std::vector<Vector3>& positions,
                                     const std::vector<q3d::Vertex>& vertices, const std::vector<q3d::UVElement>& uvs,
                                     const std::vector<uint32_t>& triangles)
{
    auto mesh = std::make_unique<q3d::Mesh>();
    mesh->setName(name);
    for (const Vector3& p : positions)
        mesh->getPositions().add(p);
    for (const q3d::Vertex& v : vertices)
        mesh->getVertices().add(v);
    auto* layer = new q3d::UVLayer();
    layer->setName("uv0");
    for (const q3d::UVElement& uv : uvs)
        layer->add(uv);
    mesh->addUVLayer(layer);
    auto* submesh = new q3d::Submesh();
    // Each group of three indices makes one face, and a trailing incomplete group is ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        submesh->getFaces().add(q3d::Face{0, {triangles[i], triangles[i + 1], triangles[i + 2]}});
    mesh->addSubmesh(submesh);
    // Bounding boxes are computed last, once every position is in place.
    q3d::MeshUtil::computeBoundingBoxes(mesh.get());
    return mesh;
}

std::unique_ptr<q3d::Mesh> makeBox(const std::string& name, float size)
{
    const float h = size / 2;
    std::vector<Vector3> positions;
    // Bits 0, 1 and 2 of i choose the signs of x, y and z: corner 5 (binary 101) is (h, -h, h).
    for (int i = 0; i < 8; ++i)
        positions.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);

    // Each side: its normal and its four corners counter-clockwise seen from outside.
    struct Side {
        Vector3 normal;
        int corners[4];
    };
    const Side sides[6] = {
        {Vector3(1, 0, 0), {1, 3, 7, 5}},  {Vector3(-1, 0, 0), {0, 4, 6, 2}}, {Vector3(0, 1, 0), {2, 6, 7, 3}},
        {Vector3(0, -1, 0), {0, 1, 5, 4}}, {Vector3(0, 0, 1), {4, 5, 7, 6}},  {Vector3(0, 0, -1), {0, 2, 3, 1}},
    };
    const float cornerU[4] = {0, 1, 1, 0};
    const float cornerV[4] = {0, 0, 1, 1};
    std::vector<q3d::Vertex> vertices;
    std::vector<q3d::UVElement> uvs;
    std::vector<uint32_t> triangles;
    for (const Side& side : sides) {
        // Each side gets four vertices of its own, 24 in all, so no normal is shared with a
        // neighbouring side.
        uint32_t first = static_cast<uint32_t>(vertices.size());
        for (int c = 0; c < 4; ++c) {
            vertices.push_back(q3d::Vertex{side.normal, side.corners[c]});
            uvs.push_back(uv(cornerU[c], cornerV[c]));
        }
        // The two triangles 0-1-2 and 0-2-3 keep the corners' counter-clockwise order.
        for (uint32_t t : {0u, 1u, 2u, 0u, 2u, 3u})
            triangles.push_back(first + t);
    }
    return buildMesh(name, positions, vertices, uvs, triangles);
}

std::unique_ptr<q3d::Mesh> makeGrid(const std::string& name, int cells, float size)
{
    const int side = cells + 1;
    std::vector<Vector3> positions;
    std::vector<q3d::Vertex> vertices;
    std::vector<q3d::UVElement> uvs;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            float u = float(x) / cells;
            float v = float(z) / cells;
            // Centred on the origin: with cells 8 and size 10, x = 0 lies at -5 and x = 8 at 5.
            positions.emplace_back((u - 0.5f) * size, 0.0f, (v - 0.5f) * size);
            vertices.push_back(q3d::Vertex{Vector3(0, 1, 0), static_cast<int32_t>(positions.size() - 1)});
            uvs.push_back(uv(u, v));
        }
    std::vector<uint32_t> triangles;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // a is the cell's corner at (x, z), b the next in x, c the next in z and d the
            // diagonal. Both a, c, b and b, c, d wind counter-clockwise seen from +y, matching the
            // normal.
            uint32_t a = z * side + x;
            uint32_t b = a + 1;
            uint32_t c = a + side;
            uint32_t d = c + 1;
            for (uint32_t index : {a, c, b, b, c, d})
                triangles.push_back(index);
        }
    return buildMesh(name, positions, vertices, uvs, triangles);
}

std::unique_ptr<q3d::Mesh> makeSphere(const std::string& name, int subdivisions, float radius)
{
    // With the golden ratio t, the points (±1, ±t, 0) and their cyclic swaps are the icosahedron's
    // twelve corners, normalised onto the unit sphere below.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    std::vector<Vector3> points = {
        {-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
        {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1},
    };
    for (Vector3& p : points)
        p.normalize();
    std::vector<uint32_t> triangles = {
        0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
        3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1,
    };
    for (int level = 0; level < subdivisions; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            // An edge is keyed with its smaller index first, so both triangles sharing it get the
            // same midpoint and the mesh has no cracks. The map starts afresh at each level.
            auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            // The chord midpoint lies inside the sphere, and normalising puts it back on the
            // surface.
            Vector3 m = (points[a] + points[b]) * 0.5f;
            m.normalize();
            points.push_back(m);
            uint32_t index = static_cast<uint32_t>(points.size() - 1);
            middles[key] = index;
            return index;
        };
        std::vector<uint32_t> finer;
        for (size_t i = 0; i < triangles.size(); i += 3) {
            uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Each triangle becomes its three corner triangles plus the middle one. Two levels
            // take 20 triangles to 320 and 12 points to 162.
            for (uint32_t index : {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca})
                finer.push_back(index);
        }
        triangles.swap(finer);
    }

    std::vector<Vector3> positions;
    std::vector<q3d::Vertex> vertices;
    std::vector<q3d::UVElement> uvs;
    for (const Vector3& p : points) {
        // Points have unit length, so each serves as its own normal while its position is scaled
        // to the radius.
        positions.push_back(p * radius);
        vertices.push_back(q3d::Vertex{p, static_cast<int32_t>(positions.size() - 1)});
        // u is the longitude mapped to [0, 1] and v the angle from +y divided by pi. y is clamped
        // because a normalised float can stray just past 1, where acos gives NaN.
        uvs.push_back(
            uv(std::atan2(p.z, p.x) / (2 * kPi) + 0.5f, std::acos(std::fmax(-1.0f, std::fmin(1.0f, p.y))) / kPi));
    }
    return buildMesh(name, positions, vertices, uvs, triangles);
}

} // namespace zolvane::q3dgen
