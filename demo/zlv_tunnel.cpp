#include "zlv_tunnel.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vertexbatch.h"
#include "km_quat.h"
#include "zlv_beatreaction.h"
#include "zlv_common.h"
#include "zlv_projection.h"
#include "zlv_uniforms.h"

using kelmora::Matrix4f;
using kelmora::Vector3f;

namespace {

const float kTwoPi = 6.2831855f;

float facetAngle(int n)
{
    return static_cast<float>(n) * kTwoPi / static_cast<float>(Tunnel::kFacets);
}

} // namespace

Vector3f Tunnel::Frame::rim(float angle, float radius) const
{
    return centre + side * (radius * std::cos(angle)) + up * (radius * std::sin(angle));
}

Vector3f Tunnel::getFacetApex(const Frame& a, const Frame& b, int n, float apexRadius)
{
    const float mid = (facetAngle(n) + facetAngle(n + 1)) / 2.0f;
    return (a.centre + b.centre) * 0.5f + (a.side + b.side) * 0.5f * (apexRadius * std::cos(mid)) +
           (a.up + b.up) * 0.5f * (apexRadius * std::sin(mid));
}

Tunnel::Facet Tunnel::getFacet(const Frame& a, const Frame& b, int n, float rimRadius, float apexRadius)
{
    Facet facet;
    facet.corners[0] = a.rim(facetAngle(n), rimRadius);
    facet.corners[1] = a.rim(facetAngle(n + 1), rimRadius);
    facet.corners[2] = b.rim(facetAngle(n + 1), rimRadius);
    facet.corners[3] = b.rim(facetAngle(n), rimRadius);
    facet.centre = getFacetApex(a, b, n, apexRadius);
    return facet;
}

Tunnel::Tunnel() : mRandom(0), mFacets(0), mEdges(display::VertexBatch::COLOR)
{
    addPlugin("color", &mColor);
    addPlugin("color2", &mColor2);
    addPlugin("camera", &mCamera);
    addPlugin("complete", &mComplete);
    addPlugin("ball", &mBall);
    addPlugin("glow", &mGlow);
}

Tunnel::~Tunnel()
{
    mProbe.release();
    display::releaseHeld(mShader);
}

void Tunnel::setup()
{
    mShader = mDisplay->loadShader("cubes/shader", nullptr);
    mHighlight = 0;
}

Vector3f Tunnel::getPathPoint(float z)
{
    return Vector3f(1.2f * std::sin(0.5f * z), 0.6f * std::sin(0.7f * z), z);
}

Vector3f Tunnel::getPathTangent(float z)
{
    return Vector3f(0.6f * std::cos(0.5f * z), 0.42f * std::cos(0.7f * z), 1.0f);
}

Tunnel::Frame Tunnel::getFrame(float z)
{
    Frame frame;
    frame.centre = getPathPoint(z);
    const Vector3f d = getPathTangent(z).getNormalized();
    frame.side = d.cross(Vector3f(0.0f, 1.0f, 0.0f)).getNormalized();
    frame.up = frame.side.cross(d).getNormalized();
    return frame;
}

Tunnel::SegmentRange Tunnel::getSegmentRange(float localTime, float complete)
{
    // Far times are clamped before the conversion to int; such a tube is degenerate anyway.
    const float limit = 1.0e9f;
    float start = (8.0f * localTime - 3.0f) / kSegmentLength;
    if (!(start == start))
        return SegmentRange{0, -1};
    start = std::fmax(-limit, std::fmin(start, limit));
    SegmentRange range;
    range.first = static_cast<int>(start);
    // "complete" comes from a script: NaN draws nothing, and more than the whole tube (or a
    // far negative value) must not make the frame draw unbounded geometry.
    const float ahead = complete * static_cast<float>(kSegmentsAhead);
    if (!(ahead == ahead))
        return SegmentRange{range.first, range.first - 1};
    const float last = std::fmax(std::fmin(ahead, static_cast<float>(kSegmentsAhead)), -1.0f) +
                       static_cast<float>(range.first);
    range.last = static_cast<int>(last);
    // Far from the origin the float sum rounds coarsely: keep the count bounded there too.
    if (range.last > range.first + kSegmentsAhead)
        range.last = range.first + kSegmentsAhead;
    if (range.last < range.first - 1)
        range.last = range.first - 1;
    return range;
}

Matrix4f Tunnel::getViewMatrix(float localTime)
{
    const float T = 8.0f * localTime;
    Matrix4f view;
    view.setLookAt(getPathPoint(T), getPathPoint(T + 7.5f), std::sin(0.1f * T));
    return view;
}

Vector3f Tunnel::getBallPosition(float localTime, float ball)
{
    return getPathPoint(8.0f * ball + 8.0f * localTime);
}

bool Tunnel::isHighlighted(int facet, int highlight)
{
    return facet == highlight || facet == (highlight + 5) % kFacets;
}

Matrix4f Tunnel::getRingMatrix(int index)
{
    const float z = 8.0f * (4.0f + 0.5f * static_cast<float>(index));
    const kelmora::Quatf rotation(Vector3f(0.0f, 0.0f, -1.0f), getPathTangent(z).getNormalized());
    Matrix4f ring;
    ring.setTransform(getPathPoint(z), rotation, Vector3f(1.0f, 1.0f, 1.0f));
    return ring;
}

void Tunnel::advanceBeat(float timeStep)
{
    mFlash = fadeBeatReaction(mFlash, timeStep);
    if (mCommon->mBeat) {
        mHighlight = static_cast<int>(mRandom.getInt(0, kFacets - 1));
        mFlash = 1.0f;
    }
}

void Tunnel::writeView(float localTime)
{
    mCommon->mViewMatrix = getViewMatrix(localTime);
    mCommon->mBallPosition = getBallPosition(localTime, mBall.getValue(localTime));
}

void Tunnel::renderPass(float localTime, float timeStep, float, int pass)
{
    const Matrix4f projection = getSceneProjection(mDisplay);
    writeView(localTime);
    if (pass != PASS_GEOMETRY)
        return;

    for (int i = 0; i < 8; ++i)
        mCommon->mRingMatrices[i] = getRingMatrix(i);
    advanceBeat(timeStep);
    drawGeometry(localTime, projection, mCommon->mViewMatrix);
}

const Tunnel::CrossSection& Tunnel::getCrossSection(int j)
{
    // Kept: the sections from mSectionsFirst on. A jump outside them starts the store over.
    if (mSections.empty() || j < mSectionsFirst || j > mSectionsFirst + static_cast<int>(mSections.size())) {
        mSections.clear();
        mSectionsFirst = j;
    }
    while (j >= mSectionsFirst + static_cast<int>(mSections.size())) {
        const int at = mSectionsFirst + static_cast<int>(mSections.size());
        CrossSection section;
        const Frame frame = getFrame(kSegmentLength * static_cast<float>(at));
        for (int n = 0; n <= kFacets; ++n) {
            section.facetRim[n] = frame.rim(facetAngle(n), kFacetRim);
            section.edgeRim[n] = frame.rim(facetAngle(n), kEdgeRim);
        }
        const Frame next = getFrame(kSegmentLength * static_cast<float>(at + 1));
        for (int n = 0; n < kFacets; ++n) {
            section.facetApex[n] = getFacetApex(frame, next, n, kFacetApex);
            section.edgeApex[n] = getFacetApex(frame, next, n, kEdgeApex);
        }
        mSections.push_back(section);
    }
    return mSections[static_cast<size_t>(j - mSectionsFirst)];
}

void Tunnel::keepCrossSections(const SegmentRange& range)
{
    if (range.count() == 0)
        return;
    // Behind the camera they are not needed again, unless time runs back.
    while (!mSections.empty() && mSectionsFirst < range.first) {
        mSections.pop_front();
        ++mSectionsFirst;
    }
    getCrossSection(range.first);
    getCrossSection(range.last + 1);
}

void Tunnel::drawGeometry(float localTime, const Matrix4f& projection, const Matrix4f& view)
{
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mDisplay->setShader(mShader);

    const SegmentRange range = getSegmentRange(localTime, mComplete.getValue(localTime));
    keepCrossSections(range);
    const int segments = range.count();

    // The geometry is given in world coordinates.
    setUniform(mShader, "projectmatrix", projection);
    setModelView(mShader, view);
    setUniform(mShader, "emissive", 0.3f);
    setUniform(mShader, "glow", 0.0f);

    // Each facet is the fan apex, corners 0 to 3, corner 0: its four triangles, on rim points
    // shared with the neighbouring facets. One colour for all of them. A cross-section's rim
    // points go in just before the first segment that uses them, so that the indices of a piece
    // of the draw name nearby vertices.
    display::setColorRGB(mColor.getColor(localTime));
    mFacets.clear();
    mFacetStarts.clear();
    int rim[2] = {0, 0};
    for (int s = 0; s < segments; ++s) {
        const int j = range.first + s;
        mFacetStarts.push_back(mFacets.getIndexCount());
        for (int end = s == 0 ? 0 : 1; end < 2; ++end) {
            rim[end] = mFacets.size();
            for (const Vector3f& point : getCrossSection(j + end).facetRim)
                mFacets.addVertex(point);
        }
        const CrossSection& section = getCrossSection(j);
        for (int n = 0; n < kFacets; ++n) {
            const int apex = mFacets.addVertex(section.facetApex[n]);
            const int corners[4] = {rim[0] + n, rim[0] + n + 1, rim[1] + n + 1, rim[1] + n};
            for (int k = 0; k < 4; ++k) {
                mFacets.addIndex(apex);
                mFacets.addIndex(corners[k]);
                mFacets.addIndex(corners[(k + 1) % 4]);
            }
        }
        rim[0] = rim[1];
    }
    mFacetStarts.push_back(mFacets.getIndexCount());
    // The near segments first: what lies beyond them is then tested against their walls (and
    // what the effects before drew), and left out where it would leave no pixel.
    const int nearSegments = std::min(segments, kNearSegments);
    mFacets.draw(mDisplay, GL_TRIANGLES, 0, mFacetStarts[static_cast<size_t>(nearSegments)]);
    const std::vector<display::OcclusionProbe::Box> stretches = getStretchBoxes(range);
    const std::vector<bool> stretchShows = mLeaveOutHidden
                                               ? mProbe.mayShow(mDisplay, projection, view, stretches, kLineReach)
                                               : std::vector<bool>(stretches.size(), true);
    mStretchesLeftOut = static_cast<int>(std::count(stretchShows.begin(), stretchShows.end(), false));
    mDisplay->setShader(mShader);
    drawShown(mFacets, GL_TRIANGLES, mFacetStarts, stretchShows, segments);

    const Vector3f edge = mColor2.getColor(localTime);
    const Vector3f flashed = edge * (1.0f - mFlash) + Vector3f(1.0f, 0.8f, 0.4f) * mFlash;
    setUniform(mShader, "emissive", 0.6f);
    setUniform(mShader, "glow", (mGlow.getValue(localTime) + 1.0f) * 0.75f);
    display::setColorRGB(edge);
    glLineWidth(3.0f);
    glEnable(GL_CULL_FACE);
    // Per facet the four rim edges and the four spokes to the apex; the flashing strips have
    // rim points of their own colour, the others share theirs. A rim edge shared by two facets
    // of one colour is drawn once, by the facet that drew it last: that copy lies at the same
    // depth as the first and passes the depth test (less or equal) over it, so the first only
    // cost the GL its setup. The edge along the path at angle n is thus facet n's (from corner
    // 3 to 0), but at angle 0 facet 9's (from corner 1 to 2: it comes after facet 0), and the
    // edge around a segment's end is the next segment's (from corner 0 to 1). Beside a flashing
    // strip both copies stay: they run in opposite directions, so their depths round apart and
    // each colour wins some of the pixels.
    mEdges.clear();
    mEdgeStarts.clear();
    for (int s = 0; s < segments; ++s) {
        const int j = range.first + s;
        mEdgeStarts.push_back(mEdges.getIndexCount());
        mEdges.setColor(edge);
        for (int end = s == 0 ? 0 : 1; end < 2; ++end) {
            rim[end] = mEdges.size();
            for (const Vector3f& point : getCrossSection(j + end).edgeRim)
                mEdges.addVertex(point);
        }
        const CrossSection& from = getCrossSection(j);
        const CrossSection& to = getCrossSection(j + 1);
        for (int n = 0; n < kFacets; ++n) {
            int corners[4] = {rim[0] + n, rim[0] + n + 1, rim[1] + n + 1, rim[1] + n};
            const bool highlighted = isHighlighted(n, mHighlight);
            mEdges.setColor(highlighted ? flashed : edge);
            if (highlighted) {
                const Vector3f points[4] = {from.edgeRim[n], from.edgeRim[n + 1], to.edgeRim[n + 1], to.edgeRim[n]};
                for (int k = 0; k < 4; ++k)
                    corners[k] = mEdges.addVertex(points[k]);
            }
            const int apex = mEdges.addVertex(from.edgeApex[n]);
            const bool drawn[4] = {true, n == kFacets - 1 || highlighted != isHighlighted(n + 1, mHighlight),
                                   s == segments - 1, n != 0 || highlighted != isHighlighted(kFacets - 1, mHighlight)};
            for (int k = 0; k < 4; ++k) {
                if (drawn[k]) {
                    mEdges.addIndex(corners[k]);
                    mEdges.addIndex(corners[(k + 1) % 4]);
                }
                mEdges.addIndex(corners[k]);
                mEdges.addIndex(apex);
            }
        }
        rim[0] = rim[1];
    }
    mEdgeStarts.push_back(mEdges.getIndexCount());
    mEdges.draw(mDisplay, GL_LINES, 0, mEdgeStarts[static_cast<size_t>(nearSegments)]);
    drawShown(mEdges, GL_LINES, mEdgeStarts, stretchShows, segments);

    mDisplay->setShader(nullptr);
    glDisable(GL_BLEND);
}

std::vector<display::OcclusionProbe::Box> Tunnel::getStretchBoxes(const SegmentRange& range)
{
    std::vector<display::OcclusionProbe::Box> boxes;
    const int segments = range.count();
    for (int from = kNearSegments; from < segments; from += kTestedSegments) {
        const int to = std::min(from + kTestedSegments, segments);
        display::OcclusionProbe::Box box;
        box.lo = box.hi = getCrossSection(range.first + from).facetRim[0];
        auto take = [&box](const Vector3f& p) {
            box.lo.minimize(p);
            box.hi.maximize(p);
        };
        // Every point the stretch's facets and edges are drawn from: the rims at both ends of its
        // segments and the apexes between them.
        for (int j = range.first + from; j <= range.first + to; ++j) {
            const CrossSection& section = getCrossSection(j);
            for (int n = 0; n <= kFacets; ++n) {
                take(section.facetRim[n]);
                take(section.edgeRim[n]);
            }
            if (j < range.first + to) {
                for (int n = 0; n < kFacets; ++n) {
                    take(section.facetApex[n]);
                    take(section.edgeApex[n]);
                }
            }
        }
        boxes.push_back(box);
    }
    return boxes;
}

void Tunnel::drawShown(display::VertexBatch& batch, unsigned int mode, const std::vector<int>& indexStarts,
                       const std::vector<bool>& stretchShows, int segments)
{
    // Stretches that show one after another go in one draw, in the order of the segments.
    auto drawSegments = [&](int from, int to) {
        if (from >= 0)
            batch.draw(mDisplay, mode, indexStarts[static_cast<size_t>(from)],
                       indexStarts[static_cast<size_t>(to)] - indexStarts[static_cast<size_t>(from)]);
    };
    int runFrom = -1;
    size_t stretch = 0;
    for (int from = kNearSegments; from < segments; from += kTestedSegments, ++stretch) {
        if (stretchShows[stretch]) {
            if (runFrom < 0)
                runFrom = from;
            continue;
        }
        drawSegments(runFrom, from);
        runFrom = -1;
    }
    drawSegments(runFrom, segments);
}
