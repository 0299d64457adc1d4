/*
 * Builds the demo's meshes and packs them into scene data. makeHall assembles a vaulted hall from
 * triangles collected in Builder, makeGround and makeBall reshape a generated grid and sphere and
 * recompute their normals, and sceneFile writes the meshes followed by a scene with one instance
 * per mesh. Builder gives every triangle corner its own position and vertex, so the index list is
 * just 0, 1, 2 and so on.
 */
#include "demo_scenes_shapes.h"

#include "cl_writebuffer.h"
#include "q3d_meshinstance.h"
#include "q3d_meshutil.h"
#include "q3d_scene.h"
#include "q3dgen_shapes.h"

#include <algorithm>
#include <cmath>

namespace zolvane::demoscenes {

namespace {

using q3d::Vector3;

constexpr float kPi = 3.14159265358979f;

// Triangles with their own vertices; each is wound counter-clockwise seen from the side its
// normal points to, whatever order its corners come in.
class Builder {
public:
    void triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& na, const Vector3& nb,
                  const Vector3& nc)
    {
        // The face normal from the corner order is compared with the sum of the given normals.
        // When they point apart, b and c are swapped. For example, a=(0,0,0), b=(0,1,0), c=(1,0,0)
        // gives the face (0,0,-1); with normal (0,0,1) the dot is -1, so a, c, b is stored.
        const Vector3 face = (b - a).cross(c - a);
        if (face.dot(na + nb + nc) < 0) {
            add(a, na);
            add(c, nc);
            add(b, nb);
        } else {
            add(a, na);
            add(b, nb);
            add(c, nc);
        }
    }
    void triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& n)
    {
        triangle(a, b, c, n, n, n);
    }
    void quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& na,
              const Vector3& nb, const Vector3& nc, const Vector3& nd)
    {
        // Splits along the diagonal a–c, so the corners must go round the quad in order; either
        // direction works, because triangle fixes the winding.
        triangle(a, b, c, na, nb, nc);
        triangle(a, c, d, na, nc, nd);
    }
    void quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& n)
    {
        quad(a, b, c, d, n, n, n, n);
    }
    // An axis-aligned box between two corners, outward faces.
    void box(const Vector3& low, const Vector3& high)
    {
        auto corner = [&](int i) {
            // Bit 0 of i picks high.x, bit 1 high.y and bit 2 high.z; corner 5 (binary 101) is
            // (high.x, low.y, high.z).
            return Vector3(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
        };
        const struct {
            Vector3 normal;
            int corners[4];
        } sides[6] = {
            {Vector3(1, 0, 0), {1, 3, 7, 5}},  {Vector3(-1, 0, 0), {0, 4, 6, 2}}, {Vector3(0, 1, 0), {2, 6, 7, 3}},
            {Vector3(0, -1, 0), {0, 1, 5, 4}}, {Vector3(0, 0, 1), {4, 5, 7, 6}},  {Vector3(0, 0, -1), {0, 2, 3, 1}},
        };
        for (const auto& side : sides)
            quad(corner(side.corners[0]), corner(side.corners[1]), corner(side.corners[2]), corner(side.corners[3]),
                 side.normal);
    }

    std::unique_ptr<q3d::Mesh> build(const std::string& name) const
    {
        std::vector<q3d::Vertex> vertices;
        std::vector<q3d::UVElement> uvs;
        std::vector<uint32_t> triangles;
        for (size_t i = 0; i < mPositions.size(); ++i) {
            // Each vertex points at its own position i. The UV below is just the position's x and
            // y.
            vertices.push_back(q3d::Vertex{mNormals[i], static_cast<int32_t>(i)});
            q3d::UVElement uv;
            uv.u = mPositions[i].x;
            uv.v = mPositions[i].y;
            uvs.push_back(uv);
            triangles.push_back(static_cast<uint32_t>(i));
        }
        return q3dgen::buildMesh(name, mPositions, vertices, uvs, triangles);
    }

private:
    void add(const Vector3& position, Vector3 normal)
    {
        // Normals may arrive unnormalised, such as archNormal's gradient; they are stored at unit
        // length.
        normal.normalize();
        mPositions.push_back(position);
        mNormals.push_back(normal);
    }

    std::vector<Vector3> mPositions;
    std::vector<Vector3> mNormals;
};

float smoothstep(float edge0, float edge1, float x)
{
    // Clamped, so x at or below edge0 gives 0 and at or above edge1 gives 1. edge0 and edge1 must
    // differ.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Ground height: hills that rise away from the valley along z, a faint swell on its floor.
float groundHeight(float x, float z)
{
    const float hills = 2.2f +
                        2.0f * (0.6f * std::sin(0.09f * x + 0.4f) * std::cos(0.07f * z) +
                                0.3f * std::sin(0.17f * x - 0.11f * z + 1.3f) + 0.1f * std::sin(0.31f * z + 0.23f * x));
    const float floor = -0.04f + 0.03f * std::sin(0.21f * z) * std::cos(0.13f * x);
    // Within |x| ≤ 4 only the faint floor shows. Beyond that, hills blend in until they are full
    // at |x| = 20; at x = 12, t = 0.5 and the weight is 0.5.
    return floor + smoothstep(4.0f, 20.0f, std::fabs(x)) * hills;
}

} // namespace

std::unique_ptr<q3d::Mesh> makeHall(const std::string& name)
{
    const float halfWidth = 0.5f;  // x radius of the vault
    const float halfLength = 1.0f; // along z
    const float wallHeight = 0.8f;
    const float rise = 1.0f; // y radius of the vault
    const int steps = 16;    // around the arch
    auto arch = [&](int i, float grow) {
        // Step i runs from angle 0 to π. With grow 1, i = 0 is (0.5, 0.8), i = 8 is the top (0,
        // 1.8) and i = 16 is (-0.5, 0.8). A larger grow scales both radii outward.
        const float a = kPi * static_cast<float>(i) / steps;
        return Vector3(halfWidth * grow * std::cos(a), wallHeight + rise * grow * std::sin(a), 0.0f);
    };
    // The ellipse's outward normal at step i.
    auto archNormal = [&](int i) {
        const float a = kPi * static_cast<float>(i) / steps;
        // Dividing by the radii gives the ellipse's gradient, which is its true outward normal,
        // rather than the radial direction from the centre.
        return Vector3(std::cos(a) / halfWidth, std::sin(a) / rise, 0.0f);
    };
    auto at = [](Vector3 p, float z) {
        p.z = z;
        return p;
    };

    Builder b;
    // The floor slab reaches 0.06 past the walls and gables, and its top at y = 0.05 is where
    // walls and gables begin.
    b.box(Vector3(-0.56f, -0.1f, -1.06f), Vector3(0.56f, 0.05f, 1.06f));
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * halfWidth;
        b.quad(Vector3(x, 0.05f, -halfLength), Vector3(x, 0.05f, halfLength), Vector3(x, wallHeight, halfLength),
               Vector3(x, wallHeight, -halfLength), Vector3(side, 0, 0));
    }
    for (int i = 0; i < steps; ++i) {
        const Vector3 p = arch(i, 1.0f), q = arch(i + 1, 1.0f);
        // The normals are taken per arch step rather than per face, so the vault shades smoothly
        // even though its vertices are separate.
        b.quad(at(p, -halfLength), at(q, -halfLength), at(q, halfLength), at(p, halfLength), archNormal(i),
               archNormal(i + 1), archNormal(i + 1), archNormal(i));
    }
    // Gables: the wall's rectangle and the arch's half ellipse, a dark-free solid end.
    for (float side : {-1.0f, 1.0f}) {
        const float z = side * halfLength;
        const Vector3 n(0, 0, side);
        b.quad(Vector3(-halfWidth, 0.05f, z), Vector3(halfWidth, 0.05f, z), Vector3(halfWidth, wallHeight, z),
               Vector3(-halfWidth, wallHeight, z), n);
        const Vector3 centre(0, wallHeight, z);
        // A fan from the arch centre at wall height closes the half ellipse on this gable.
        for (int i = 0; i < steps; ++i)
            b.triangle(centre, at(arch(i, 1.0f), z), at(arch(i + 1, 1.0f), z), n);
        // A door: a shallow raised frame around an arched opening.
        b.box(Vector3(-0.2f, 0.05f, z - 0.02f), Vector3(-0.14f, 0.55f, z + 0.02f));
        b.box(Vector3(0.14f, 0.05f, z - 0.02f), Vector3(0.2f, 0.55f, z + 0.02f));
        b.box(Vector3(-0.2f, 0.55f, z - 0.02f), Vector3(0.2f, 0.62f, z + 0.02f));
    }
    // Ribs: raised bands over the vault and down the walls.
    for (float z : {-0.98f, -0.33f, 0.33f, 0.98f}) {
        const float z0 = z - 0.035f, z1 = z + 0.035f;
        // Each rib is 0.07 deep along z and stands 1.07 times the arch radii, just outside the
        // vault.
        const float grow = 1.07f;
        for (int i = 0; i < steps; ++i) {
            const Vector3 p = arch(i, grow), q = arch(i + 1, grow);
            b.quad(at(p, z0), at(q, z0), at(q, z1), at(p, z1), archNormal(i), archNormal(i + 1), archNormal(i + 1),
                   archNormal(i));
            for (float face : {z0, z1}) {
                const Vector3 n(0, 0, face < z ? -1.0f : 1.0f);
                // Fills the strip between the vault (grow 1) and the rib's outer surface on both
                // of its faces, with the normal pointing away from the rib's middle.
                b.quad(at(arch(i, 1.0f), face), at(arch(i + 1, 1.0f), face), at(q, face), at(p, face), n);
            }
        }
        for (float side : {-1.0f, 1.0f})
            b.box(Vector3(side > 0 ? halfWidth : -halfWidth * grow, 0.05f, z0),
                  Vector3(side > 0 ? halfWidth * grow : -halfWidth, wallHeight, z1));
    }
    return b.build(name);
}

std::unique_ptr<q3d::Mesh> makeGround(const std::string& name, int cells, float size)
{
    auto mesh = q3dgen::makeGrid(name, cells, size);
    const float e = 0.05f;
    q3d::NamedArray<q3d::Vector3>& positions = mesh->getPositions();
    q3d::NamedArray<q3d::Vertex>& vertices = mesh->getVertices();
    for (int i = 0; i < vertices.getNumElements(); ++i) {
        // A position shared by several vertices may be set more than once; the height depends only
        // on x and z, so the repeats write the same value.
        Vector3& p = positions[vertices[i].positionIndex];
        p.y = groundHeight(p.x, p.z);
        // Central differences over ±e give the surface normal as (−∂h/∂x, 1, −∂h/∂z) scaled by 2e.
        Vector3 normal(groundHeight(p.x - e, p.z) - groundHeight(p.x + e, p.z), 2 * e,
                       groundHeight(p.x, p.z - e) - groundHeight(p.x, p.z + e));
        normal.normalize();
        vertices[i].normal = normal;
    }
    // Heights have changed, so the generated grid's bounding boxes are recomputed.
    q3d::MeshUtil::computeBoundingBoxes(mesh.get());
    return mesh;
}

std::unique_ptr<q3d::Mesh> makeBall(const std::string& name, int subdivisions, float radius)
{
    const float flattening = 0.9f;
    auto mesh = q3dgen::makeSphere(name, subdivisions, radius);
    q3d::NamedArray<q3d::Vector3>& positions = mesh->getPositions();
    q3d::NamedArray<q3d::Vertex>& vertices = mesh->getVertices();
    for (int i = 0; i < vertices.getNumElements(); ++i) {
        Vector3& p = positions[vertices[i].positionIndex];
        p.y *= flattening;
        // On the ellipsoid x² + (y/f)² + z², the gradient at the flattened point is (x, y/f², z).
        Vector3 normal(p.x, p.y / (flattening * flattening), p.z);
        normal.normalize();
        vertices[i].normal = normal;
    }
    q3d::MeshUtil::computeBoundingBoxes(mesh.get());
    return mesh;
}

std::vector<char> sceneFile(const std::vector<const q3d::Mesh*>& meshes)
{
    chunklib::WriteBuffer writer("Q3DF", 1, 1, q3d::kChunkFlags);
    // The meshes are written inside this one chunk, followed by the scene; closeChunk must come
    // before the data is taken.
    writer.openChunk(0x1000);
    for (const q3d::Mesh* mesh : meshes)
        mesh->writeChunk(writer);
    q3d::Scene scene;
    scene.setName("main");
    for (const q3d::Mesh* mesh : meshes) {
        auto* instance = new q3d::MeshInstance();
        // Each instance takes its mesh's name and refers to that mesh by name.
        instance->setName(mesh->getName());
        instance->setMeshName(mesh->getName());
        scene.addChild(instance);
    }
    scene.writeChunk(writer);
    writer.closeChunk();
    return writer.getData();
}

} // namespace zolvane::demoscenes
