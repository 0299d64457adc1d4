/*
 * Holds a path of cubic Bezier points and an animated parameter that picks a place on the path
 * over time. Loading reads a type byte, a point count and the points as the node's own values, and
 * reads the parameter from a child chunk. Writing lays out the same pieces inside one chunk of
 * this node's type. evaluateAtTime turns a time into u in [0, 1], and evaluatePath picks the
 * segment for that u and blends its four control points.
 */
#include "q3d_curveinstance.h"

#include "zlv_system.h"

#include <algorithm>
#include <cmath>

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkPathParameter = 0x2910;
constexpr uint32_t kPointBytes = 36;
} // namespace

void CurveInstance::clear()
{
    SceneNode::clear();
    mPoints.clear();
    mPathParameter.reset(0);
}

void CurveInstance::loadChunk(chunklib::ReadBuffer& reader)
{
    loadNode(reader);
}

void CurveInstance::loadOwnValues(chunklib::ReadBuffer& reader)
{
    uint8_t type = 0;
    loadValue(reader, &type);
    // writeChunk only ever stores type 0; any other type is still read with the same point layout,
    // after a warning.
    if (type != 0)
        logMessage("warning", "q3d", __FILE__, __LINE__, "loadChunk",
                   "Curve without type==0, reinterpreting randomly!");
    uint32_t count = 0;
    loadValue(reader, &count);
    // A stored count larger than the number of 36-byte records countRecords reports is cut down,
    // so a damaged header cannot make assign create more points than the data holds.
    count = std::min(count, countRecords(reader, kPointBytes));
    mPoints.assign(count, PathPoint());
    for (PathPoint& point : mPoints) {
        loadValue(reader, &point.left);
        loadValue(reader, &point.point);
        loadValue(reader, &point.right);
    }
}

bool CurveInstance::loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader)
{
    if (id != kChunkPathParameter)
        return false;
    mPathParameter.loadChunk(reader);
    return true;
}

void CurveInstance::writeChunk(chunklib::WriteBuffer& writer) const
{
    // The path parameter follows the common node chunks.
    writer.openChunk(TYPE);
    storeName(writer);
    storeValue(writer, static_cast<uint8_t>(0));
    storeValue(writer, static_cast<uint32_t>(mPoints.size()));
    for (const PathPoint& point : mPoints) {
        storeValue(writer, point.left);
        storeValue(writer, point.point);
        storeValue(writer, point.right);
    }
    writeNodeChunks(writer);
    mPathParameter.writeChunk(writer, kChunkPathParameter);
    writer.closeChunk();
}

float CurveInstance::getEndTime() const
{
    return std::max(SceneNode::getEndTime(), mPathParameter.getEndTime());
}

void CurveInstance::evaluatePath(float u, Vector3& position, Vector3& direction) const
{
    const int n = static_cast<int>(mPoints.size());
    if (n == 0) {
        position = Vector3(0, 0, 0);
        direction = Vector3(0, 1, 0);
        return;
    }
    if (n == 1) {
        position = mPoints[0].point;
        direction = mPoints[0].right - mPoints[0].left;
        return;
    }
    const float w = 1.0f / (n - 1);
    // Limited before the conversion, so a NaN or far u cannot overflow the integer.
    const float segment = std::floor(u / w);
    int i = 0;
    // Example with 3 points: w = 0.5. For u = 0.75, segment = 1 = n - 2, so i = 1 and s = 0.5. For
    // u = 1, segment = 2 is held at i = 1 with s = 1, giving the last point. A negative or NaN
    // segment leaves i = 0.
    if (segment >= static_cast<float>(n - 2))
        i = n - 2;
    else if (segment > 0)
        i = static_cast<int>(segment);
    const float s = (u - i * w) / w;
    const float r = 1 - s;
    const PathPoint& p = mPoints[i];
    const PathPoint& q = mPoints[i + 1];
    position = r * r * r * p.point + 3 * s * r * r * p.right + 3 * s * s * r * q.left + s * s * s * q.point;
    // This is the tangent of the segment with respect to s, up to a factor of 3; at s = 0 it
    // points along p.right - p.point.
    direction = r * r * (p.right - p.point) + 2 * s * r * (q.left - p.right) + s * s * (q.point - q.left);
}

bool CurveInstance::evaluateAtTime(float t, Vector3& position, Vector3& direction, float& u) const
{
    if (t < 0)
        return false;
    u = std::clamp(mPathParameter.evaluate(t), 0.0f, 1.0f);
    evaluatePath(u, position, direction);
    return true;
}

} // namespace zolvane::q3d
