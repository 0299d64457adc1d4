// The scenes that draw their primitives in batches, against the same scenes drawn primitive
// by primitive in immediate mode, each glBegin/glEnd as the effects' algorithms state them:
// moments of the programme with its own scripts, every effect active then, through the whole
// pipeline to the window. Only the effect under test is swapped for its immediate-mode form.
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

// ---- The effects as they drew before, one glBegin/glEnd per primitive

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
        model.preMultiply(mCommon->mViewMatrix);
        setModelView(mShader, model);
        setUniform(mShader, "emissive", 1.0f);
        setUniform(mShader, "glow", 0.3f);
        for (const Vector3f& point : mPoints) {
            display::setColorRGB(mColor.getColor(t));
            display::drawBox(fallPosition(point, t), Vector3f(1.0f, 100.0f, 1.0f));
        }
        mDisplay->setShader(nullptr);
        glDisable(GL_BLEND);
    }
};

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
        for (int s = 0; s < range.count(); ++s) {
            for (int n = 0; n < kFacets; ++n) {
                display::setColorRGB(mColor.getColor(t));
                const Facet facet = getFacet(frames[s], frames[s + 1], n, 2.03f, 1.73f);
                glBegin(GL_TRIANGLE_FAN);
                display::emitVertex3(facet.centre);
                for (const Vector3f& corner : facet.corners)
                    display::emitVertex3(corner);
                display::emitVertex3(facet.corners[0]);
                glEnd();
            }
        }

        const Vector3f edge = mColor2.getColor(t);
        setUniform(mShader, "emissive", 0.6f);
        setUniform(mShader, "glow", (mGlow.getValue(t) + 1.0f) * 0.75f);
        display::setColorRGB(edge);
        glLineWidth(3.0f);
        glEnable(GL_CULL_FACE);
        for (int s = 0; s < range.count(); ++s) {
            glBegin(GL_LINES);
            for (int n = 0; n < kFacets; ++n) {
                display::setColorRGB(
                    isHighlighted(n, mHighlight) ? edge * (1.0f - mFlash) + Vector3f(1.0f, 0.8f, 0.4f) * mFlash : edge);
                const Facet facet = getFacet(frames[s], frames[s + 1], n, 2.0f, 1.7f);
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

class ImmediateNeuro : public Neuro {
public:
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
            display::drawBox(node.position, Vector3f(half, half, half));
        }
        const float length = std::max(mLength.getValue(t), 0.0f);
        const float width = std::max(mWidth.getValue(t), 0.0f);
        for (const Link& link : mLinks) {
            const Tube tube = getTube(link, t, length, width, neutral, mGlowColor.getColor(t));
            // Each quad (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) split along the diagonal that
            // the batch fixes (the GL may split a quad either way).
            glBegin(GL_TRIANGLES);
            for (int j = 0; j < kSides; ++j) {
                for (int i = 0; i + 1 < kSamples; ++i) {
                    const int ring[6] = {i, i + 1, i + 1, i, i + 1, i};
                    const int side[6] = {j, j, j + 1, j, j + 1, j + 1};
                    for (int k = 0; k < 6; ++k) {
                        display::setColorRGB(tube.colours[ring[k]]);
                        display::emitVertex3(tube.rings[ring[k]][side[k]]);
                    }
                }
            }
            glEnd();
        }
        mDisplay->setShader(nullptr);
        glDisable(GL_BLEND);
        decayPulse(dt);
    }
};

class ImmediateLogo : public Logo {
public:
    void renderPass(float t, float, float, int pass) override
    {
        const Matrix4f projection = getSceneProjection(mDisplay);
        const Matrix4f view = mCommon->mViewMatrix;
        if (pass != PASS_GEOMETRY)
            return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mShader);
        Matrix4f modelView = modelMatrix();
        modelView.preMultiply(view);
        setUniform(mShader, "projectmatrix", projection);
        setModelView(mShader, modelView);
        setUniform(mShader, "emissive", 0.2f);
        for (const auto& particle : mParticles) {
            const Box box = particleBox(*particle, t, mOut.getValue(t));
            setUniform(mShader, "glow", box.glow);
            display::setColorRGB(mColor.getColor(t) * box.colourWeight +
                                 mColor2.getColor(t) * (1.0f - box.colourWeight));
            display::drawBox(box.centre, Vector3f(1.0f, 1.0f, 1.0f) * box.halfSize);
        }
        mDisplay->setShader(nullptr);
    }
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
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        mDisplay->setShader(mShader);
        setUniform(mShader, "projectmatrix", projection);
        setModelView(mShader, viewMatrix(s, f));
        setUniform(mShader, "glow", 0.0f);
        setUniform(mShader, "emissive", 0.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glPointSize(1.0f);
        const float T = 3.5f * f;
        glBegin(GL_POINTS);
        for (size_t i = 0; i < mParticles.size(); ++i) {
            Particle& particle = *mParticles[i];
            display::setColorRGB(mColor.getColor(t) * colourRamp(T, particle.weight) * 0.3f);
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
        for (int i = 0; i < kStrips; ++i) {
            const Strip s = strip(i, fraction);
            glBegin(GL_QUADS);
            display::setColorRGB(s.colour);
            glTexCoord2f(s.u, 0.0f);
            glVertex3f(s.x, s.y + 1.0f, 0.0f);
            glTexCoord2f(s.u + s.du, 0.0f);
            glVertex3f(s.x + s.dx, s.y + 1.0f, 0.0f);
            glTexCoord2f(s.u + s.du, 1.0f);
            glVertex3f(s.x + s.dx, s.y - 1.0f, 0.0f);
            glTexCoord2f(s.u, 1.0f);
            glVertex3f(s.x, s.y - 1.0f, 0.0f);
            glEnd();
        }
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

    // The programme's effects that are active at one of the times, the one named drawn in its
    // immediate-mode form when asked; the frames are rendered in turn, and the last one read.
    // afterFrame, when given, is called after each frame with the effect under test.
    PixelReader renderMoment(const std::string& underTest, bool immediate, const std::vector<float>& times,
                             const std::string& picture,
                             const std::function<quarnel::Effect*()>& makeUnderTest = nullptr,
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
            quarnel::Effect* effect = underTest != name ? makeProgrammeEffect(name)
                                      : makeUnderTest   ? makeUnderTest()
                                      : immediate       ? makeImmediateEffect(name)
                                                        : makeProgrammeEffect(name);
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

    // lineEndShare: the share of the pixels that may differ by any step.
    void expectSamePicture(const std::string& name, const std::vector<float>& times, double lineEndShare = 0.0,
                           const std::function<bool(int, int)>& roundsApart = nullptr)
    {
        const std::string picture = name + "_" + std::to_string(static_cast<int>(times.back() * 100));
        const PixelReader batched = renderMoment(name, false, times, picture + "_batched");
        const PixelReader immediate = renderMoment(name, true, times, picture + "_immediate");
        const int pixels = batched.width() * batched.height();
        const Difference d = compare(batched, immediate, static_cast<int>(lineEndShare * pixels), roundsApart);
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
            "Tunnel", false, times, leaveOutHidden ? "Tunnel_culled" : "Tunnel_all",
            [&]() -> quarnel::Effect* { return leaveOutHidden ? new SeededTunnel() : new TunnelDrawingEveryStretch(); },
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
    expectSamePicture("Neuro", {22.0f});
    expectSamePicture("Neuro", {25.19f, 25.24f, 25.29f});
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
