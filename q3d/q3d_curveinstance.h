// A node holding a path of cubic Bezier segments and an animated parameter along it.
#pragma once

#include "q3d_scenenode.h"

#include <vector>

namespace zolvane::q3d {

struct PathPoint {
    Vector3 left;
    Vector3 point;
    Vector3 right;
};

class CurveInstance : public SceneNode {
public:
    static constexpr uint16_t TYPE = 0x2900;
    CurveInstance() { clear(); }
    ~CurveInstance() override { clear(); }
    uint16_t getType() const override { return TYPE; }
    void clear() override;
    void loadChunk(chunklib::ReadBuffer& reader) override;
    void writeChunk(chunklib::WriteBuffer& writer) const override;
    float getEndTime() const override;

    // n points make n - 1 segments of equal share of u in [0, 1]; the direction is the
    // segment's derivative, not normalised.
    void evaluatePath(float u, Vector3& position, Vector3& direction) const;
    // False for t below 0 (nothing touched); otherwise the path at the parameter's value
    // at t, limited to [0, 1].
    bool evaluateAtTime(float t, Vector3& position, Vector3& direction, float& u) const;

    const std::vector<PathPoint>& getPoints() const { return mPoints; }
    std::vector<PathPoint>& getPoints() { return mPoints; }
    AnimatedFloat& getPathParameter() { return mPathParameter; }
    const AnimatedFloat& getPathParameter() const { return mPathParameter; }

protected:
    bool loadOwnChunk(uint16_t id, chunklib::ReadBuffer& reader) override;
    void loadOwnValues(chunklib::ReadBuffer& reader) override;

private:
    std::vector<PathPoint> mPoints;
    AnimatedFloat mPathParameter;
};

} // namespace zolvane::q3d
