// The loading phase's arithmetic without a window: each effect's share of the bar, the
// reporter's throttled redraws, steps, the resources' walk (also through a full-screen toggle),
// and the ring fills of the progress screen.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "qrn_loading.h"

using zolvane::quarnel::EffectProgressUpdate;
using zolvane::quarnel::loadingRingFill;
using zolvane::quarnel::SetupEffectProgressUpdate;
using zolvane::test::FakeDisplay;
using zolvane::test::TestEngine;

namespace {

class RecordingProgress : public EffectProgressUpdate {
public:
    void update(float fraction) override { fractions.push_back(fraction); }
    std::vector<float> fractions;
};

// Remembers the share of the bar the loading phase gave it.
class ShareEffect : public zolvane::quarnel::Effect {
public:
    void setupWithProgress(EffectProgressUpdate& progress) override
    {
        auto* reporter = dynamic_cast<SetupEffectProgressUpdate*>(&progress);
        if (reporter) {
            from = reporter->getFrom();
            to = reporter->getTo();
        }
        ++setups;
    }
    float from = -1.0f;
    float to = -1.0f;
    int setups = 0;
};

struct QuietEngine : TestEngine {
    QuietEngine()
    {
        mNoSound = true;
        attachDisplay();
    }
};

TEST(LoadingProgress, StepsReportTheFinishedShare)
{
    RecordingProgress progress;
    progress.updateStep(3, 4);
    progress.updateStep(0, 4);
    progress.updateStep(1, 3);
    ASSERT_EQ(progress.fractions.size(), 3u);
    EXPECT_FLOAT_EQ(progress.fractions[0], 1.0f);
    EXPECT_FLOAT_EQ(progress.fractions[1], 0.25f);
    EXPECT_FLOAT_EQ(progress.fractions[2], 2.0f / 3.0f);
}

TEST(LoadingProgress, DefaultSetupReportsStartAndEnd)
{
    zolvane::test::RecordingEffect effect;
    RecordingProgress progress;
    effect.setupWithProgress(progress);
    EXPECT_EQ(effect.setups, 1);
    ASSERT_EQ(progress.fractions.size(), 2u);
    EXPECT_FLOAT_EQ(progress.fractions[0], 0.0f);
    EXPECT_FLOAT_EQ(progress.fractions[1], 1.0f);
}

TEST(LoadingProgress, ReporterRedrawsAtMostOncePerSecond)
{
    QuietEngine engine;
    FakeDisplay* fake = engine.fake();
    fake->setTime(3.0f);
    SetupEffectProgressUpdate reporter(fake, &engine, 0.1f, 0.3f);

    reporter.update(0.5f); // the first update always redraws: one frame
    EXPECT_EQ(fake->getFramesDrawn(), 1);
    EXPECT_FLOAT_EQ(engine.mProgress, 0.2f);

    fake->setTime(3.5f);
    reporter.update(1.0f);
    EXPECT_EQ(fake->getFramesDrawn(), 1);
    fake->setTime(4.0f); // exactly one second later is not later than one second
    reporter.update(1.0f);
    EXPECT_EQ(fake->getFramesDrawn(), 1);
    fake->setTime(4.01f);
    reporter.update(1.0f);
    EXPECT_EQ(fake->getFramesDrawn(), 2);
    EXPECT_FLOAT_EQ(engine.mProgress, 0.3f);
}

TEST(LoadingProgress, ProgressDrawsOneFrameUnlessRefused)
{
    QuietEngine engine;
    FakeDisplay* fake = engine.fake();
    EXPECT_TRUE(engine.progress(0.4f));
    EXPECT_EQ(fake->getFramesDrawn(), 1);
    fake->setQuitRequested(true);
    EXPECT_FALSE(engine.progress(0.6f));
    EXPECT_EQ(fake->getFramesDrawn(), 1);
    EXPECT_FLOAT_EQ(engine.mProgress, 0.6f);
}

TEST(LoadingProgress, ReporterThrowsWhenTheWindowClosed)
{
    QuietEngine engine;
    engine.fake()->setQuitRequested(true);
    SetupEffectProgressUpdate reporter(engine.fake(), &engine, 0.0f, 0.5f);
    EXPECT_THROW(reporter.update(0.0f), zolvane::quarnel::UserCancelledException);
}

TEST(LoadingShares, EachEffectGetsItsSliceOfTheFirstHalf)
{
    QuietEngine engine;
    engine.registerEffect<ShareEffect>("share");
    std::vector<ShareEffect*> effects;
    for (int i = 0; i < 13; ++i)
        effects.push_back(static_cast<ShareEffect*>(engine.addEffect("share", "E" + std::to_string(i))));
    effects[5]->setInactive(true);
    engine.fake()->setTimeStep(0.25f); // the fade takes one second of display time
    ASSERT_TRUE(engine.initEffects());

    EXPECT_FLOAT_EQ(effects[2]->from, 2.0f / 13.0f * 0.5f);
    EXPECT_FLOAT_EQ(effects[2]->to, 3.0f / 13.0f * 0.5f);
    EXPECT_FLOAT_EQ(effects[12]->to, 0.5f);
    EXPECT_EQ(effects[5]->setups, 0); // inactive: keeps its share, is not set up
    EXPECT_FALSE(effects[5]->isSetUp());
    EXPECT_FLOAT_EQ(effects[6]->from, 6.0f / 13.0f * 0.5f);
    for (ShareEffect* effect : effects) {
        if (effect != effects[5]) {
            EXPECT_EQ(effect->setups, 1);
            EXPECT_TRUE(effect->isSetUp());
        }
    }
    EXPECT_FALSE(engine.mLoading);
    EXPECT_LT(engine.mFade, 0.01f);
}

// Makes a disposed texture and buffer, and one texture already on the GPU, in its set-up.
class ResourceEffect : public zolvane::quarnel::Effect {
public:
    void setup() override
    {
        zolvane::display::Texture::TextureDeclaration decl;
        decl.width = decl.height = 4;
        waiting = static_cast<zolvane::test::FakeTexture*>(mDisplay->createTexture(decl));
        early = static_cast<zolvane::test::FakeTexture*>(mDisplay->createTexture(decl));
        early->restoreResource();
        def.addAttribute(zolvane::display::VertexAttribute(0, "position", 0, zolvane::display::TYPE_FLOAT, 3));
        buffer = mDisplay->createVBO(3, &def, zolvane::display::DisplayGL::RESOURCE_STATIC);
    }
    zolvane::display::VertexDef def{12};
    zolvane::test::FakeTexture* waiting = nullptr;
    zolvane::test::FakeTexture* early = nullptr;
    zolvane::display::VBO* buffer = nullptr;
};

TEST(LoadingShares, EveryDisposedResourceIsRestoredOnce)
{
    QuietEngine engine;
    engine.registerEffect<ResourceEffect>("resources");
    auto* effect = static_cast<ResourceEffect*>(engine.addEffect("resources", "R"));
    effect->load(engine.getDisplayGL());
    engine.fake()->setTimeStep(0.25f);
    ASSERT_TRUE(engine.initEffects());
    ASSERT_NE(effect->buffer, nullptr);
    for (zolvane::display::Resource* resource : engine.fake()->getResources())
        EXPECT_FALSE(resource->isDisposed());
    EXPECT_EQ(effect->waiting->restores, 1);
    EXPECT_EQ(effect->early->restores, 1); // on the GPU already: left as it was
}

// Makes textures in its set-up, some of them already on the GPU.
class TexturesEffect : public zolvane::quarnel::Effect {
public:
    void setup() override
    {
        zolvane::display::Texture::TextureDeclaration decl;
        decl.width = decl.height = 4;
        for (int i = 0; i < waiting + made; ++i) {
            auto* texture = static_cast<zolvane::test::FakeTexture*>(mDisplay->createTexture(decl));
            if (i >= waiting)
                texture->restoreResource();
            textures.push_back(texture);
        }
    }
    int waiting = 0;
    int made = 0;
    std::vector<zolvane::test::FakeTexture*> textures;
};

// What every frame of the loading phase showed, and how many resources still waited for the GPU.
struct LoadingFrames : zolvane::display::Listener {
    LoadingFrames(TestEngine& engine) : zolvane::display::Listener(engine.fake()), engine(engine) {}
    void onDraw() override
    {
        int waiting = 0;
        for (zolvane::display::Resource* resource : engine.fake()->getResources())
            waiting += resource->isDisposed() ? 1 : 0;
        shown.push_back({engine.mProgress, waiting});
        if (static_cast<int>(shown.size()) == 1 + toggleInFrame && toggle)
            toggle();
    }
    TestEngine& engine;
    std::vector<std::pair<float, int>> shown;
    // Run in the frame of that index (from 0), after it was recorded.
    int toggleInFrame = -1;
    std::function<void()> toggle;
};

TEST(LoadingShares, OnlyResourcesNotYetOnTheGpuTakeAStepOneFrameEach)
{
    struct Case {
        int waiting;
        int made;
    };
    for (const Case& c : {Case{4, 3}, Case{1, 5}, Case{0, 2}}) {
        SCOPED_TRACE(std::to_string(c.waiting) + " waiting, " + std::to_string(c.made) + " made");
        QuietEngine engine;
        engine.registerEffect<TexturesEffect>("textures");
        auto* effect = static_cast<TexturesEffect*>(engine.addEffect("textures", "T"));
        effect->waiting = c.waiting;
        effect->made = c.made;
        effect->load(engine.getDisplayGL());
        engine.fake()->setTimeStep(0.25f);
        LoadingFrames frames(engine);
        ASSERT_TRUE(engine.initEffects());

        // The set-up's first report (before it made anything), the end of the set-ups, and a
        // step for each waiting resource, the fill the share of them restored so far.
        std::vector<std::pair<float, int>> expected = {{0.0f, 0}, {0.5f, c.waiting}};
        for (int k = 0; k < c.waiting; ++k)
            expected.push_back({0.5f + 0.5f * float(k) / float(c.waiting), c.waiting - k});
        // The end, then one second of fade at a quarter of a second a frame.
        for (int frame = 0; frame < 1 + 5; ++frame)
            expected.push_back({1.0f, 0});
        EXPECT_EQ(frames.shown, expected);
        for (zolvane::test::FakeTexture* texture : effect->textures)
            EXPECT_EQ(texture->restores, 1);
    }
}

// Counts what is asked of it. Restoring a render target restores its texture first, as a real
// one does.
class CountedResource : public zolvane::display::Resource {
public:
    using Resource::Resource;
    void disposeResource(bool) override
    {
        ++disposals;
        mDisposed = true;
    }
    void restoreResource() override
    {
        if (!mDisposed)
            ++madeTwice; // a real one makes a second GL object and loses the first
        if (attached != nullptr && attached->isDisposed())
            attached->restoreResource();
        ++restores;
        mDisposed = false;
    }
    CountedResource* attached = nullptr;
    int disposals = 0;
    int restores = 0;
    int madeTwice = 0;
};

// A window whose resources are the test's own, in the order declared: the display's set is
// ordered by address, so the render target comes before its texture.
class OwnResourcesDisplay : public FakeDisplay {
public:
    OwnResourcesDisplay()
    {
        target.attached = &texture;
        for (CountedResource* resource : all())
            mOwn.insert(resource);
    }
    const std::set<zolvane::display::Resource*>& getResources() const override { return mOwn; }
    // What Alt+Enter does to them: every one disposed with the old window, then restored.
    void toggleFullscreen()
    {
        for (CountedResource* resource : all())
            if (!resource->isDisposed())
                resource->disposeResource(false);
        for (CountedResource* resource : all())
            if (resource->isDisposed())
                resource->restoreResource();
    }
    std::vector<CountedResource*> all() { return {&first, &target, &texture, &last}; }

    CountedResource first{this};
    CountedResource target{this};
    CountedResource texture{this};
    CountedResource last{this};

private:
    std::set<zolvane::display::Resource*> mOwn;
};

struct OwnResourcesEngine : TestEngine {
    OwnResourcesEngine()
    {
        mNoSound = true;
        attachDisplay();
        window().setTimeStep(0.25f);
    }
    OwnResourcesDisplay& window() { return *static_cast<OwnResourcesDisplay*>(mDisplay); }

protected:
    zolvane::display::DisplayGL* createDisplay() override { return new OwnResourcesDisplay(); }
};

TEST(LoadingShares, AToggleAtAnyFrameLeavesEveryResourceMadeOnceAndTheWalkSkipsWhatIsDone)
{
    using Frames = std::vector<std::pair<float, int>>;
    // The end, then one second of fade at a quarter of a second a frame.
    const Frames end(6, {1.0f, 0});
    auto join = [&end](Frames frames) {
        frames.insert(frames.end(), end.begin(), end.end());
        return frames;
    };
    // The set-up's report, the end of the set-ups, then a step each for the first resource, the
    // target, which restores its texture (that takes no step), and the last.
    const Frames walk = {{0.0f, 4}, {0.5f, 4}, {0.5f, 4}, {0.625f, 3}, {0.875f, 1}};
    struct Case {
        const char* when;
        int frame;
        Frames shown;
    };
    const Case cases[] = {
        {"no toggle", -1, join(walk)},
        {"in an effect's set-up", 0, join({{0.0f, 4}, {0.5f, 0}})},
        {"at the end of the set-ups", 1, join({{0.0f, 4}, {0.5f, 4}})},
        // In a step's own frame, between the walk's look at its resource and the restore.
        {"in the first step", 2, join(Frames(walk.begin(), walk.begin() + 3))},
        {"in a middle step", 3, join(Frames(walk.begin(), walk.begin() + 4))},
        {"in the last step", 4, join(walk)},
        {"in the fade", 7, join(walk)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        OwnResourcesEngine engine;
        engine.addRecording("R", 0.0f, 10.0f);
        LoadingFrames frames(engine);
        frames.toggleInFrame = c.frame;
        frames.toggle = [&engine] { engine.window().toggleFullscreen(); };
        ASSERT_TRUE(engine.initEffects());
        EXPECT_EQ(frames.shown, c.shown);
        // Made once, and once more for each time the toggle took it off the GPU.
        for (CountedResource* resource : engine.window().all()) {
            EXPECT_FALSE(resource->isDisposed());
            EXPECT_EQ(resource->madeTwice, 0);
            EXPECT_LE(resource->disposals, c.frame >= 0 ? 1 : 0);
            EXPECT_EQ(resource->restores, 1 + resource->disposals);
        }
    }
}

TEST(LoadingShares, ClosingBetweenSetUpsStopsTheLoading)
{
    QuietEngine engine;
    engine.registerEffect<ShareEffect>("share");
    auto* first = static_cast<ShareEffect*>(engine.addEffect("share", "A"));
    engine.fake()->setQuitRequested(true);
    EXPECT_FALSE(engine.initEffects());
    EXPECT_TRUE(first->isSetUp()); // its own set-up reported nothing and finished
    EXPECT_TRUE(engine.mLoading);
}

TEST(LoadingRings, FillInThirds)
{
    struct Case {
        float progress;
        float left, middle, right;
    };
    const Case cases[] = {
        {0.0f, 0.0f, -2.0f, -1.0f},
        {0.5f, 1.0f, -0.5f, 0.5f},
        {2.0f / 3.0f, 1.0f, 0.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(loadingRingFill(0, c.progress), c.left) << c.progress;
        EXPECT_FLOAT_EQ(loadingRingFill(1, c.progress), c.middle) << c.progress;
        EXPECT_FLOAT_EQ(loadingRingFill(2, c.progress), c.right) << c.progress;
    }
}

} // namespace
