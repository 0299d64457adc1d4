// A faceted ten-sided tube winding along a sine-shaped path with the camera flying through
// it, and glowing wire edges of which two opposite strips flash on every beat. It drives the
// shared view along its path and moves the ball that the network effect sits on.
#pragma once

#include <deque>
#include <vector>

#include "dis_occlusionprobe.h"
#include "dis_vertexbatch.h"
#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_camera.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "zlv_commoneffect.h"
#include "zlv_random.h"

namespace zolvane::display {
class Shader;
}

class Tunnel : public CommonEffect {
public:
    static constexpr int kFacets = 10;
    static constexpr float kSegmentLength = 0.5f;
    // Segments ahead of the first one at "complete" 1.
    static constexpr int kSegmentsAhead = 500;
    // The segments drawn before the rest is tested for whether the walls hide it, and the
    // segments tested together: the tube winds out of sight a few tens of units ahead.
    static constexpr int kNearSegments = 24;
    static constexpr int kTestedSegments = 12;
    // How far beyond its geometry a wide edge line reaches, in pixels.
    static constexpr float kLineReach = 3.0f;

    // The segments drawn: first to last inclusive, none when last < first.
    struct SegmentRange {
        int first;
        int last;
        int count() const { return last >= first ? last - first + 1 : 0; }
    };

    // A cross-section of the tube: its centre on the path and two unit axes across it.
    struct Frame {
        kelmora::Vector3f centre;
        kelmora::Vector3f side;
        kelmora::Vector3f up;
        kelmora::Vector3f rim(float angle, float radius) const;
    };

    // Rim radii of the facets and of the edges, and the radii of the facets' apexes.
    static constexpr float kFacetRim = 2.03f;
    static constexpr float kFacetApex = 1.73f;
    static constexpr float kEdgeRim = 2.0f;
    static constexpr float kEdgeApex = 1.7f;

    // A facet between two cross-sections: its four rim corners and the apex inside them.
    struct Facet {
        kelmora::Vector3f corners[4];
        kelmora::Vector3f centre;
    };

    Tunnel();
    ~Tunnel() override;

    void setup() override;
    void renderPass(float localTime, float timeStep, float fraction, int pass) override;

    // The path runs along +z; its parameter is its z coordinate.
    static kelmora::Vector3f getPathPoint(float z);
    // The path's derivative, not normalized.
    static kelmora::Vector3f getPathTangent(float z);
    static Frame getFrame(float z);
    // Facet n (0 to 9) between cross-sections a and b: corners a(n), a(n + 1), b(n + 1), b(n)
    // on the rim radius, the apex between them on the apex radius.
    static Facet getFacet(const Frame& a, const Frame& b, int n, float rimRadius, float apexRadius);
    static kelmora::Vector3f getFacetApex(const Frame& a, const Frame& b, int n, float apexRadius);
    // Camera parameter T = 8 t: segments from 3 path units behind the camera on, "complete"
    // times 500 of them ahead, never more than 501.
    static SegmentRange getSegmentRange(float localTime, float complete);
    // Looking along the path from path(T) to path(T + 7.5), rolled by sin(0.1 T).
    static kelmora::Matrix4f getViewMatrix(float localTime);
    // "ball" counts in units of 8 path units ahead of the camera.
    static kelmora::Vector3f getBallPosition(float localTime, float ball);
    // The facet's edge strip flashes when it is the highlighted one or the opposite one.
    static bool isHighlighted(int facet, int highlight);
    // The fixed rings along the path, i = 0 to 7.
    static kelmora::Matrix4f getRingMatrix(int index);

    // Start of the geometry pass: the flash decays; a beat picks new strips and flashes them.
    void advanceBeat(float timeStep);
    // Writes the shared view and ball position.
    void writeView(float localTime);

    int getHighlight() const { return mHighlight; }
    float getFlash() const { return mFlash; }
    display::Shader* getShader() const { return mShader; }
    // The stretches of tube beyond the near segments that the last frame left out as hidden.
    int getStretchesLeftOut() const { return mStretchesLeftOut; }

protected:
    void drawGeometry(float localTime, const kelmora::Matrix4f& projection, const kelmora::Matrix4f& view);

    display::Shader* mShader = nullptr;
    Random mRandom;
    // Saved and shown on the timeline; nothing reads it.
    quarnel::Camera mCamera;
    quarnel::Spline mComplete;
    quarnel::Spline mBall;
    quarnel::Spline mGlow;
    quarnel::Color mColor;
    quarnel::Color mColor2;
    int mHighlight = 0;
    float mFlash = 0.0f;
    // What the drawing needs of cross-section j and of segment j, from it to cross-section
    // j + 1: the rim points at the facet angles 0 to kFacets and the facets' apexes, at the
    // facets' and at the edges' radii. They depend on j only.
    struct CrossSection {
        kelmora::Vector3f facetRim[kFacets + 1];
        kelmora::Vector3f edgeRim[kFacets + 1];
        kelmora::Vector3f facetApex[kFacets];
        kelmora::Vector3f edgeApex[kFacets];
    };
    const CrossSection& getCrossSection(int j);
    // Keeps the cross-sections the range draws, and drops those behind it.
    void keepCrossSections(const SegmentRange& range);

    // Cross-sections from mSectionsFirst on, kept from frame to frame while the camera moves.
    std::deque<CrossSection> mSections;
    int mSectionsFirst = 0;
    // The facets and the wire edges of the frame; of each, the first index of every segment and
    // the index count after the last.
    display::VertexBatch mFacets;
    display::VertexBatch mEdges;
    std::vector<int> mFacetStarts;
    std::vector<int> mEdgeStarts;
    // Whether the stretches of tube beyond the near segments would show; off, every one is drawn.
    display::OcclusionProbe mProbe;
    bool mLeaveOutHidden = true;
    int mStretchesLeftOut = 0;
    // Draws the facets or the edges of the segments from..to - 1 whose stretch shows (the near
    // segments always); indices: where each segment's start, and the end, with segments + 1 values.
    void drawShown(display::VertexBatch& batch, unsigned int mode, const std::vector<int>& indexStarts,
                   const std::vector<bool>& stretchShows, int segments);
    // The boxes around the stretches of tube beyond the near segments.
    std::vector<display::OcclusionProbe::Box> getStretchBoxes(const SegmentRange& range);
};
