// The loading phase's arithmetic without a window: each effect's share of the bar, the
// reporter's throttled redraws, steps, and the ring fills of the progress screen.
#include "engine_fixture.h"

#include <gtest/gtest.h>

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

    reporter.update(0.5f); // the first update always redraws: two frames
    EXPECT_EQ(fake->getFramesDrawn(), 2);
    EXPECT_FLOAT_EQ(engine.mProgress, 0.2f);

    fake->setTime(3.5f);
    reporter.update(1.0f);
    EXPECT_EQ(fake->getFramesDrawn(), 2);
    fake->setTime(4.0f); // exactly one second later is not later than one second
    reporter.update(1.0f);
    EXPECT_EQ(fake->getFramesDrawn(), 2);
    fake->setTime(4.01f);
    reporter.update(1.0f);
    EXPECT_EQ(fake->getFramesDrawn(), 4);
    EXPECT_FLOAT_EQ(engine.mProgress, 0.3f);
}

TEST(LoadingProgress, ProgressStopsAtTheFirstRefusedFrame)
{
    QuietEngine engine;
    FakeDisplay* fake = engine.fake();
    EXPECT_TRUE(engine.progress(0.4f));
    EXPECT_EQ(fake->getFramesDrawn(), 2);
    fake->setQuitRequested(true);
    EXPECT_FALSE(engine.progress(0.6f));
    EXPECT_EQ(fake->getFramesDrawn(), 2);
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
