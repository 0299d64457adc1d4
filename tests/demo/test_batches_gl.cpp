// The scenes that draw their primitives in batches, against the same scenes drawn as they were
// before the batches, primitive by primitive in immediate mode (the effects' drawing code of
// that time, kept below): moments of the programme with its own scripts, every effect active
// then, through the whole pipeline to the window. Only the effect under test is swapped for its
// drawing before.
// The two pictures may differ only where the rasteriser rounds a little differently: the GL
// splits a flat quad along either diagonal, depending on how it cut the draw into pieces, and
// the two halves interpolate texture coordinates and depths with other rounding. So at most
// kMaxChangedShare of the pixels may differ, and those by at most kMaxChannelStep of 255 in a
// channel. The tube draws each wire edge once where the effect's algorithm draws the edges
// between two facets twice, once in each direction: a wide line's end pixels depend on its
// direction, so a pixel that only the other copy covered may lose the line (at most
// kMaxLineEndShare of the pixels, by any step). The closing picture's strips in place are one
// quad: on the pixel rows and columns that fall exactly between two texels, either may show.
// The tube's stretches that its walls hide are left out: that changes no pixel at all.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dis_draw.h"
#include "dis_resource.h"
#include "dis_vertexbatch.h"
#include "dm_effect_gl.h"
#include "dm_programme.h"
#include "km_quat.h"
#include "zlv_end.h"
#include "zlv_logo.h"
#include "zlv_neuro.h"
#include "zlv_projection.h"
#include "zlv_sky.h"
#include "zlv_tunnel.h"
#include "zlv_uniforms.h"
#include "zlv_zolvane.h"

#ifndef ZOLVANE_DATA_DIR
#error "ZOLVANE_DATA_DIR must name the demo's data folder"
#endif

namespace fs = std::filesystem;

namespace {

using kelmora::Matrix4f;
using kelmora::Vector3f;
using zolvane::test::EffectGlTest;
using zolvane::test::PixelReader;

// The tolerance of the comparison (channels in 0 to 255).
constexpr double kMaxChangedShare = 0.01;
constexpr int kMaxChannelStep = 2;
constexpr double kMaxLineEndShare = 0.0002;

// ---- The effects as they drew before their primitives were batched: their drawing code of
// that time, kept here as it was, one glBegin/glEnd per box, facet, tube or frame of points.

// A box as six quads, each face with its normal and its corners' texture coordinates.
void drawBoxAsBefore(const Vector3f& centre, const Vector3f& halfSize)
{
    const Vector3f lo = centre - halfSize;
    const Vector3f hi = centre + halfSize;
    struct Face {
        float nx, ny, nz;
        float corners[4][3];
    };
    const Face faces[6] = {
        {0, 1, 0, {{hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}}},
        {0, -1, 0, {{hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}}},
        {0, 0, 1, {{hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}}},
        {0, 0, -1, {{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}}},
        {-1, 0, 0, {{lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}}},
        {1, 0, 0, {{hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}}},
    };
    static const float kTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (const Face& face : faces) {
        glNormal3f(face.nx, face.ny, face.nz);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(kTexCoords[i][0], kTexCoords[i][1]);
            glVertex3fv(face.corners[i]);
        }
    }
    glEnd();
}

class ImmediateSky : public Sky {
public:
    void renderPass(float t, float, float, int pass) override
    {
        const Matrix4f projection = getSceneProjection(mDisplay);
        if (pass != PASS_GEOMETRY)
            return;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mShader);
        setUniform(mShader, "projectmatrix", projection);
        Matrix4f model;
        model.setTransform(Vector3f(0.0f, 0.0f, 0.0f), kelmora::Quatf(kelmora::Eulerf(Vector3f(0.0f, 0.0f, 0.0f), 0)),
                           Vector3f(1.0f, 1.0f, 1.0f));
        Matrix4f modelView = model;
        modelView.preMultiply(mCommon->mViewMatrix);
        setModelView(mShader, modelView);
        setUniform(mShader, "emissive", 1.0f);
        setUniform(mShader, "glow", 0.3f);
        const Vector3f colour = mColor.getColor(t);
        const Vector3f halfSize(1.0f, 100.0f, 1.0f);
        for (const Vector3f& point : mPoints) {
            display::setColorRGB(colour);
            drawBoxAsBefore(fallPosition(point, t), halfSize);
        }
        mDisplay->setShader(nullptr);
        glDisable(GL_BLEND);
    }
};

// A facet between two cross-sections: its four rim corners and the apex inside them.
struct FacetAsBefore {
    Vector3f corners[4];
    Vector3f centre;
};

FacetAsBefore makeFacet(const Tunnel::Frame& a, const Tunnel::Frame& b, int n, float rimRadius, float apexRadius)
{
    const auto facetAngle = [](int k) {
        return static_cast<float>(k) * 6.2831855f / static_cast<float>(Tunnel::kFacets);
    };
    const float a0 = facetAngle(n);
    const float a1 = facetAngle(n + 1);
    const float mid = (a0 + a1) / 2.0f;
    FacetAsBefore facet;
    facet.corners[0] = a.rim(a0, rimRadius);
    facet.corners[1] = a.rim(a1, rimRadius);
    facet.corners[2] = b.rim(a1, rimRadius);
    facet.corners[3] = b.rim(a0, rimRadius);
    facet.centre = (a.centre + b.centre) * 0.5f + (a.side + b.side) * 0.5f * (apexRadius * std::cos(mid)) +
                   (a.up + b.up) * 0.5f * (apexRadius * std::sin(mid));
    return facet;
}

class ImmediateTunnel : public Tunnel {
public:
    // The flashing strips are drawn from a generator seeded by the clock: both forms start alike.
    ImmediateTunnel() { mRandom.seed(kSeed); }
    static constexpr uint32_t kSeed = 99;

    void renderPass(float t, float dt, float fraction, int pass) override
    {
        if (pass != PASS_GEOMETRY) {
            Tunnel::renderPass(t, dt, fraction, pass);
            return;
        }
        const Matrix4f projection = getSceneProjection(mDisplay);
        writeView(t);
        for (int i = 0; i < 8; ++i)
            mCommon->mRingMatrices[i] = getRingMatrix(i);
        advanceBeat(dt);
        const Matrix4f view = mCommon->mViewMatrix;

        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mShader);
        const SegmentRange range = getSegmentRange(t, mComplete.getValue(t));
        std::vector<Frame> frames;
        for (int j = range.first; j <= range.last + 1 && range.count() > 0; ++j)
            frames.push_back(getFrame(kSegmentLength * static_cast<float>(j)));
        setUniform(mShader, "projectmatrix", projection);
        setModelView(mShader, view);
        setUniform(mShader, "emissive", 0.3f);
        setUniform(mShader, "glow", 0.0f);
        const Vector3f colour = mColor.getColor(t);
        for (int s = 0; s < range.count(); ++s) {
            for (int n = 0; n < kFacets; ++n) {
                display::setColorRGB(colour);
                const FacetAsBefore facet = makeFacet(frames[s], frames[s + 1], n, 2.03f, 1.73f);
                glBegin(GL_TRIANGLE_FAN);
                display::emitVertex3(facet.centre);
                for (const Vector3f& corner : facet.corners)
                    display::emitVertex3(corner);
                display::emitVertex3(facet.corners[0]);
                glEnd();
            }
        }

        const Vector3f edge = mColor2.getColor(t);
        const Vector3f flashed = edge * (1.0f - mFlash) + Vector3f(1.0f, 0.8f, 0.4f) * mFlash;
        setUniform(mShader, "emissive", 0.6f);
        setUniform(mShader, "glow", (mGlow.getValue(t) + 1.0f) * 0.75f);
        display::setColorRGB(edge);
        glLineWidth(3.0f);
        glEnable(GL_CULL_FACE);
        for (int s = 0; s < range.count(); ++s) {
            glBegin(GL_LINES);
            for (int n = 0; n < kFacets; ++n) {
                display::setColorRGB(isHighlighted(n, mHighlight) ? flashed : edge);
                const FacetAsBefore facet = makeFacet(frames[s], frames[s + 1], n, 2.0f, 1.7f);
                for (int k = 0; k < 4; ++k) {
                    display::emitVertex3(facet.corners[k]);
                    display::emitVertex3(facet.corners[(k + 1) % 4]);
                    display::emitVertex3(facet.corners[k]);
                    display::emitVertex3(facet.centre);
                }
            }
            glEnd();
        }
        mDisplay->setShader(nullptr);
        glDisable(GL_BLEND);
    }
};

// The batched Tunnel with the same seed.
class SeededTunnel : public Tunnel {
public:
    SeededTunnel() { mRandom.seed(ImmediateTunnel::kSeed); }
};

// The batched tube without the test for hidden stretches: every segment drawn.
class TunnelDrawingEveryStretch : public SeededTunnel {
public:
    TunnelDrawingEveryStretch() { mLeaveOutHidden = false; }
};

// The tubes' quads are not flat, and the GL splits each into two triangles as it likes. On
// llvmpipe that is along the diagonal from the quad's first corner, as the batch splits them,
// but not in every frame: around the drop (25 to 26 s) two draws of the same frame as quads
// differ from each other in some 300 pixels, the split depending on what the GL buffered before.
// There the tubes are drawn as before with each quad handed over as those two triangles.
class ImmediateNeuro : public Neuro {
public:
    enum Tubes { AS_QUADS, AS_SPLIT_QUADS };
    explicit ImmediateNeuro(Tubes tubes = AS_QUADS) : mTubes(tubes) {}

    void renderPass(float t, float dt, float fraction, int pass) override
    {
        if (pass != PASS_GEOMETRY) {
            Neuro::renderPass(t, dt, fraction, pass);
            return;
        }
        const Matrix4f projection = getSceneProjection(mDisplay);
        startPulse();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mShader);
        setUniform(mShader, "projectmatrix", projection);
        Matrix4f modelView = getNetworkTransform(t, mPulse, mCommon->mBallPosition);
        modelView.preMultiply(mCommon->mViewMatrix);
        setModelView(mShader, modelView);
        setUniform(mShader, "emissive", mEmissive.getValue(t));
        setUniform(mShader, "glow", mGlow.getValue(t));
        const Vector3f neutral = mNeutralColor.getColor(t);
        for (const Node& node : mNodes) {
            display::setColorRGB(neutral);
            const float half = 0.2f * node.size;
            drawBoxAsBefore(node.position, Vector3f(half, half, half));
        }
        const float length = std::max(mLength.getValue(t), 0.0f);
        const float width = std::max(mWidth.getValue(t), 0.0f);
        const Vector3f glow = mGlowColor.getColor(t);
        for (const Link& link : mLinks)
            drawTube(link, t, length, width, neutral, glow);
        mDisplay->setShader(nullptr);
        glDisable(GL_BLEND);
        decayPulse(dt);
    }

private:
    void drawTube(const Link& link, float localTime, float length, float width, const Vector3f& neutral,
                  const Vector3f& glow)
    {
        const Node& from = mNodes[link.from];
        const Node& to = mNodes[link.to];
        const Vector3f& a = from.position;
        const Vector3f& b = to.position;
        const Vector3f& c = link.bend;

        Vector3f rings[kSamples][kSides + 1];
        Vector3f colours[kSamples];
        for (int i = 0; i < kSamples; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(kSamples - 1);
            const float w = 1.0f - u;
            const Vector3f p = a * (w * w) + c * (2.0f * u * w) + b * (u * u);
            const Vector3f d = ((c - a) * w + (b - c) * u).getNormalized();
            const Vector3f side = d.cross(Vector3f(0.0f, 1.0f, 0.0f)).getNormalized();
            const Vector3f up = side.cross(d);

            const float chainTime = w * link.startTime + u * link.endTime;
            const float pulses = getPulseSum(chainTime, mTotalTime, length, localTime);
            const float r = getTubeRadius(pulses, width, from.size, to.size, u);
            const float lit = std::min(pulses, 1.0f);
            colours[i] = neutral * (1.0f - lit) + glow * lit;
            for (int m = 0; m <= kSides; ++m) {
                const float angle = static_cast<float>(m) * 2.0f * 3.1415927f / static_cast<float>(kSides);
                rings[i][m] = p + up * (r * std::cos(angle)) + side * (r * std::sin(angle));
            }
        }

        if (mTubes == AS_SPLIT_QUADS) {
            // Quad (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) as (0, 1, 2) and (0, 2, 3).
            glBegin(GL_TRIANGLES);
            for (int j = 0; j < kSides; ++j) {
                for (int i = 0; i + 1 < kSamples; ++i) {
                    const int ring[6] = {i, i + 1, i + 1, i, i + 1, i};
                    const int side[6] = {j, j, j + 1, j, j + 1, j + 1};
                    for (int k = 0; k < 6; ++k) {
                        display::setColorRGB(colours[ring[k]]);
                        display::emitVertex3(rings[ring[k]][side[k]]);
                    }
                }
            }
            glEnd();
            return;
        }
        glBegin(GL_QUADS);
        for (int j = 0; j < kSides; ++j) {
            for (int i = 0; i + 1 < kSamples; ++i) {
                display::setColorRGB(colours[i]);
                display::emitVertex3(rings[i][j]);
                display::setColorRGB(colours[i + 1]);
                display::emitVertex3(rings[i + 1][j]);
                display::emitVertex3(rings[i + 1][j + 1]);
                display::setColorRGB(colours[i]);
                display::emitVertex3(rings[i][j + 1]);
            }
        }
        glEnd();
    }

    Tubes mTubes;
};

// The logo as it drew while its shader took the glow as a uniform, set before each box.
class LogoWithGlowUniform : public Logo {
public:
    ~LogoWithGlowUniform() override { display::releaseHeld(mGlowShader); }
    void setup() override
    {
        Logo::setup();
        mGlowShader = mDisplay->loadShader("cubes/shader", nullptr);
    }

protected:
    // The geometry pass's state and uniforms but the glow.
    void begin()
    {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mGlowShader);
        Matrix4f modelView = modelMatrix();
        modelView.preMultiply(mCommon->mViewMatrix);
        setUniform(mGlowShader, "projectmatrix", getSceneProjection(mDisplay));
        setModelView(mGlowShader, modelView);
        setUniform(mGlowShader, "emissive", 0.2f);
    }

    display::Shader* mGlowShader = nullptr;
};

class ImmediateLogo : public LogoWithGlowUniform {
public:
    void renderPass(float t, float, float, int pass) override
    {
        if (pass != PASS_GEOMETRY)
            return;
        begin();
        forEachBox(t, [&](const Box& box, const Vector3f& colour) {
            setUniform(mGlowShader, "glow", box.glow);
            display::setColorRGB(colour);
            drawBoxAsBefore(box.centre, Vector3f(1.0f, 1.0f, 1.0f) * box.halfSize);
        });
        mDisplay->setShader(nullptr);
    }
};

// The boxes batched as they were before they carried their glow: one draw for each run of
// boxes of one glow, the glow set as the uniform before it.
class LogoInRunsOfOneGlow : public LogoWithGlowUniform {
public:
    void renderPass(float t, float, float, int pass) override
    {
        if (pass != PASS_GEOMETRY)
            return;
        begin();
        mRuns.clear();
        int runStart = 0;
        float runGlow = 0.0f;
        auto drawRun = [&] {
            setUniform(mGlowShader, "glow", runGlow);
            mRuns.draw(mDisplay, GL_QUADS, runStart, mRuns.size() - runStart);
            runStart = mRuns.size();
        };
        forEachBox(t, [&](const Box& box, const Vector3f& colour) {
            if (mRuns.size() > 0 && box.glow != runGlow)
                drawRun();
            runGlow = box.glow;
            mRuns.setColor(colour);
            display::addBox(mRuns, box.centre, Vector3f(1.0f, 1.0f, 1.0f) * box.halfSize);
        });
        if (mRuns.size() > 0)
            drawRun();
        mDisplay->setShader(nullptr);
    }

private:
    display::VertexBatch mRuns{display::VertexBatch::COLOR | display::VertexBatch::NORMAL |
                               display::VertexBatch::TEXCOORD};
};

// The cloud is sampled with a generator seeded by the clock: both forms sample alike.
template <typename Base>
class SeededZolvane : public Base {
public:
    SeededZolvane() { this->mRandom.seed(77); }
};

class ImmediateZolvane : public SeededZolvane<Zolvane> {
public:
    void renderPass(float t, float dt, float f, int pass) override
    {
        if (pass != PASS_GEOMETRY) {
            Zolvane::renderPass(t, dt, f, pass);
            return;
        }
        const Matrix4f projection = getSceneProjection(mDisplay);
        const float s = mMotion.getValue(t);
        const Matrix4f view = viewMatrix(s, f);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mShader);
        setUniform(mShader, "projectmatrix", projection);
        setModelView(mShader, view);
        setUniform(mShader, "glow", 0.0f);
        setUniform(mShader, "emissive", 0.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glPointSize(1.0f);
        const float T = 3.5f * f;
        const Vector3f colour = mColor.getColor(t);
        glBegin(GL_POINTS);
        for (size_t i = 0; i < mParticles.size(); ++i) {
            Particle& particle = *mParticles[i];
            display::setColorRGB(colour * colourRamp(T, particle.weight) * 0.3f);
            display::emitVertex3(drawnPosition(particle.position, gatherShare(T, particle.weight)));
            drift(particle, static_cast<int>(i), t, dt, s);
        }
        glEnd();
        glDisable(GL_BLEND);
        mDisplay->setShader(nullptr);
    }
};

class ImmediateEnd : public End {
public:
    void renderPass(float, float, float fraction, int pass) override
    {
        if (pass != PASS_COMPOSITE)
            return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        mDisplay->setTexture(mTexture, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        display::resetProjection();
        mModelView.resetModel();
        mModelView.resetView();
        glBegin(GL_QUADS);
        for (int i = 0; i < kStrips; ++i) {
            const Strip s = strip(i, fraction);
            display::setColorRGB(s.colour);
            glTexCoord2f(s.u, 0.0f);
            glVertex3f(s.x, s.y + 1.0f, 0.0f);
            glTexCoord2f(s.u + s.du, 0.0f);
            glVertex3f(s.x + s.dx, s.y + 1.0f, 0.0f);
            glTexCoord2f(s.u + s.du, 1.0f);
            glVertex3f(s.x + s.dx, s.y - 1.0f, 0.0f);
            glTexCoord2f(s.u, 1.0f);
            glVertex3f(s.x, s.y - 1.0f, 0.0f);
        }
        glEnd();
        mDisplay->setTexture(nullptr, 0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
};

// ---- The programme's moments

// Makes the effect of a name, in its immediate-mode form or as the programme has it.
using Maker = std::function<quarnel::Effect*(const std::string& name, bool immediate)>;

// The effect of a name as the programme has it, those seeded by the clock with a fixed seed.
quarnel::Effect* makeProgrammeEffect(const std::string& name)
{
    if (name == "Zolvane")
        return new SeededZolvane<Zolvane>();
    if (name == "Tunnel")
        return new SeededTunnel();
    return zolvane::test::expectedEffect(name).make();
}

quarnel::Effect* makeImmediateEffect(const std::string& name)
{
    if (name == "Sky")
        return new ImmediateSky();
    if (name == "Tunnel")
        return new ImmediateTunnel();
    if (name == "Neuro")
        return new ImmediateNeuro();
    if (name == "Logo")
        return new ImmediateLogo();
    if (name == "Zolvane")
        return new ImmediateZolvane();
    if (name == "End")
        return new ImmediateEnd();
    return nullptr;
}

struct Difference {
    int changed = 0;
    // The largest step of all but the pixels beyond kMaxChannelStep that are allowed.
    int largest = 0;
    // Pixels that differ by more than kMaxChannelStep.
    int far = 0;
};

// roundsApart(x, y): a pixel that may differ by any step, not counted in largest or far.
Difference compare(const PixelReader& a, const PixelReader& b, int farAllowed,
                   const std::function<bool(int, int)>& roundsApart = nullptr)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.rgba(x, y);
            const uint32_t q = b.rgba(x, y);
            int step = 0;
            for (int shift = 0; shift < 24; shift += 8)
                step = std::max(step,
                                std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255)));
            if (step > 0)
                ++d.changed;
            if (roundsApart && roundsApart(x, y))
                continue;
            if (step > kMaxChannelStep && ++d.far <= farAllowed)
                continue;
            d.largest = std::max(d.largest, step);
        }
    }
    return d;
}

class BatchesGl : public EffectGlTest {
protected:
    void SetUp() override
    {
        EffectGlTest::SetUp();
        // The programme's scripts, read from the working directory.
        fs::copy(fs::path(ZOLVANE_DATA_DIR) / "script", "script", fs::copy_options::recursive);
    }

    // The programme's effects that are active at one of the times, the one named made by
    // makeUnderTest when given; the frames are rendered in turn, and the last one read.
    // afterFrame, when given, is called after each frame with the effect under test.
    PixelReader renderMoment(const std::string& underTest, const std::function<quarnel::Effect*()>& makeUnderTest,
                             const std::vector<float>& times, const std::string& picture,
                             const std::function<void(quarnel::Effect*)>& afterFrame = nullptr)
    {
        quarnel::Effect* tested = nullptr;
        Common* blackboard = new Common();
        blackboard->setEffectType("common");
        blackboard->setName("Common");
        add(blackboard, 0.0f, 1000.0f);
        for (const zolvane::test::ProgrammeEffect& entry : zolvane::test::expectedProgramme()) {
            const std::string name = entry.name;
            if (name == "Common")
                continue;
            // The span of the effect's script.
            quarnel::Effect probe;
            probe.setEffectType(name);
            probe.setName(name);
            probe.load(sDisplay);
            const float start = probe.getStart();
            const float end = probe.getEnd();
            if (std::none_of(times.begin(), times.end(), [&](float t) { return start < t && t < end; }))
                continue;
            quarnel::Effect* effect = underTest == name && makeUnderTest ? makeUnderTest() : makeProgrammeEffect(name);
            if (underTest == name)
                tested = effect;
            effect->setEffectType(name);
            effect->setName(name);
            add(effect, start, end);
        }
        setupAll();
        float previous = times.front() - 1.0f / 60.0f;
        for (float t : times) {
            renderFrame(t, t - previous);
            previous = t;
            if (afterFrame)
                afterFrame(tested);
        }
        PixelReader pixels = readPixels(picture);
        for (auto it = effects.rbegin(); it != effects.rend(); ++it)
            delete *it;
        effects.clear();
        common = nullptr;
        return pixels;
    }

    // lineEndShare: the share of the pixels that may differ by any step. makeBefore: the drawing
    // before, when not makeImmediateEffect's.
    void expectSamePicture(const std::string& name, const std::vector<float>& times, double lineEndShare = 0.0,
                           const std::function<bool(int, int)>& roundsApart = nullptr,
                           const std::function<quarnel::Effect*()>& makeBefore = nullptr)
    {
        const std::string picture = name + "_" + std::to_string(static_cast<int>(times.back() * 100));
        const PixelReader batched = renderMoment(name, nullptr, times, picture + "_batched");
        const PixelReader before = renderMoment(
            name, makeBefore ? makeBefore : [&] { return makeImmediateEffect(name); }, times, picture + "_before");
        const int pixels = batched.width() * batched.height();
        const Difference d = compare(batched, before, static_cast<int>(lineEndShare * pixels), roundsApart);
        EXPECT_LE(d.changed, static_cast<int>(kMaxChangedShare * pixels)) << name << " at " << times.back();
        EXPECT_LE(d.largest, kMaxChannelStep) << name << " at " << times.back();
        std::printf("%s at %.2f: %d of %d pixels differ, %d of them by more than %d\n", name.c_str(), times.back(),
                    d.changed, pixels, d.far, kMaxChannelStep);
        // The moment shows something.
        int lit = 0;
        for (int y = 0; y < batched.height(); ++y)
            for (int x = 0; x < batched.width(); ++x)
                lit += (batched.rgba(x, y) & 0xffffff) != 0 ? 1 : 0;
        EXPECT_GT(lit, pixels / 20) << name << " at " << times.back();
    }
};

TEST_F(BatchesGl, SkyStreaksAsBefore)
{
    expectSamePicture("Sky", {12.0f});
    expectSamePicture("Sky", {40.0f});
    expectSamePicture("Sky", {35.25f});
    expectSamePicture("Sky", {56.0f});
}

TEST_F(BatchesGl, TunnelFacetsAndEdgesAsBefore)
{
    // A quiet frame, then the frame of a beat that flashes two strips and the one after it.
    expectSamePicture("Tunnel", {22.0f}, kMaxLineEndShare);
    expectSamePicture("Tunnel", {30.5f}, kMaxLineEndShare);
    expectSamePicture("Tunnel", {25.19f, 25.24f, 25.29f}, kMaxLineEndShare);
    // Back and far ahead in time, as seeks go: the tube's stretch behind the camera comes back,
    // and one never seen before is built.
    expectSamePicture("Tunnel", {33.0f, 21.0f}, kMaxLineEndShare);
    expectSamePicture("Tunnel", {21.0f, 33.0f}, kMaxLineEndShare);
}

TEST_F(BatchesGl, TunnelLeavesOutOnlyStretchesThatNoPixelShows)
{
    // The whole span of the tube, frame after frame, drawn with the test for hidden stretches
    // and without it: the same pixels in every frame, while some frames leave stretches out
    // (where the tube winds out of sight) and others draw all of them (where one can see far
    // down it, as at 30.5).
    std::vector<float> times;
    for (float t = 20.75f; t < 34.1f; t += 0.125f)
        times.push_back(t);
    auto everyFrame = [&](bool leaveOutHidden, std::vector<PixelReader>& frames, std::vector<int>& leftOut) {
        renderMoment(
            "Tunnel",
            [&]() -> quarnel::Effect* { return leaveOutHidden ? new SeededTunnel() : new TunnelDrawingEveryStretch(); },
            times, leaveOutHidden ? "Tunnel_culled" : "Tunnel_all",
            [&](quarnel::Effect* tunnel) {
                frames.push_back(readPixels("Tunnel_frame"));
                leftOut.push_back(static_cast<Tunnel*>(tunnel)->getStretchesLeftOut());
            });
    };
    std::vector<PixelReader> culled, all;
    std::vector<int> leftOut, noneLeftOut;
    everyFrame(true, culled, leftOut);
    everyFrame(false, all, noneLeftOut);
    ASSERT_EQ(culled.size(), times.size());
    ASSERT_EQ(all.size(), times.size());
    int framesLeavingOut = 0, framesDrawingAll = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(compare(culled[i], all[i], 0).changed, 0) << "at " << times[i];
        EXPECT_EQ(noneLeftOut[i], 0);
        framesLeavingOut += leftOut[i] > 0 ? 1 : 0;
        framesDrawingAll += leftOut[i] == 0 ? 1 : 0;
    }
    std::printf("%d of %zu frames left stretches out\n", framesLeavingOut, times.size());
    EXPECT_GT(framesLeavingOut, static_cast<int>(times.size()) / 3);
    EXPECT_GT(framesDrawingAll, 0);
}

TEST_F(BatchesGl, NeuroNodesAndTubesAsBefore)
{
    // Frames in which the GL splits the quads alike every time: the drawing before as it was.
    expectSamePicture("Neuro", {22.0f});
    expectSamePicture("Neuro", {24.5f});
    // A beat and the frames after it, around the drop: each quad as its two triangles.
    expectSamePicture("Neuro", {25.19f, 25.24f, 25.29f}, 0.0, nullptr,
                      [] { return new ImmediateNeuro(ImmediateNeuro::AS_SPLIT_QUADS); });
}

TEST_F(BatchesGl, LogoGlowsWithItsBoxesAsWithAUniformForEachRunOfThem)
{
    // Arriving (its first frames), on the way, arrived, and shrinking away: the same pixels.
    const std::vector<std::vector<float>> moments = {{47.88f, 47.9f}, {48.3f}, {48.6f}, {51.0f}, {55.8f}};
    for (const std::vector<float>& times : moments) {
        const std::string picture = "Logo_" + std::to_string(static_cast<int>(times.back() * 100));
        const PixelReader glowing = renderMoment("Logo", nullptr, times, picture + "_glowing");
        const PixelReader runs = renderMoment(
            "Logo", [] { return new LogoInRunsOfOneGlow(); }, times, picture + "_runs");
        EXPECT_EQ(compare(glowing, runs, 0).changed, 0) << "at " << times.back();
    }
}

TEST_F(BatchesGl, LogoParticlesAsBefore)
{
    // Arriving, and arrived.
    expectSamePicture("Logo", {48.6f});
    expectSamePicture("Logo", {51.0f});
    expectSamePicture("Logo", {54.0f});
    expectSamePicture("Logo", {47.9f, 47.95f});
}

TEST_F(BatchesGl, ZolvanePointsAsBefore)
{
    expectSamePicture("Zolvane", {2.9f, 2.95f, 3.0f});
    expectSamePicture("Zolvane", {5.5f, 5.55f});
}

TEST_F(BatchesGl, EndStripsAsBefore)
{
    // The strips in place are drawn as one quad: its texture coordinates round otherwise than
    // those of the thin quads. The picture is sampled without filtering, so on a pixel row or
    // column whose centre falls exactly on the edge between two texels the rounding picks either
    // texel: there the pictures may differ by any step.
    const int textureWidth = 1024, textureHeight = 512;
    {
        End* probe = add(new End());
        probe->setEffectType("End");
        probe->setName("End");
        setupAll();
        const display::Texture::TextureDeclaration picture = probe->getTexture()->getDeclaration();
        delete probe;
        effects.clear();
        ASSERT_EQ(picture.width, textureWidth);
        ASSERT_EQ(picture.height, textureHeight);
    }
    auto onTexelEdge = [&](int x, int y) {
        return (2 * x + 1) * textureWidth % (2 * kWidth) == 0 || (2 * y + 1) * textureHeight % (2 * kHeight) == 0;
    };
    expectSamePicture("End", {55.5f}, 0.0, onTexelEdge);
    expectSamePicture("End", {58.0f}, 0.0, onTexelEdge);
    expectSamePicture("End", {56.0f}, 0.0, onTexelEdge);
    expectSamePicture("End", {56.75f}, 0.0, onTexelEdge);
}

} // namespace
