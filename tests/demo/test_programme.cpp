#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dm_programme.h"
#include "engine_fixture.h"
#include "qrn_plugin.h"
#include "zlv_common.h"
#include "zlv_commoneffect.h"
#include "zlv_programme.h"

namespace {

using zolvane::test::expectedProgramme;
using zolvane::test::TestEngine;

// The programme's order: the engine calls the effects in it in every pass.
TEST(ProgrammeTest, AddsEveryEffectOnceInOrderWiredToTheBlackboard)
{
    TestEngine engine;
    Common* common = addProgramme(engine);
    ASSERT_NE(common, nullptr);

    const std::vector<zolvane::quarnel::Effect*>& effects = engine.getEffects();
    ASSERT_EQ(effects.size(), expectedProgramme().size());
    EXPECT_EQ(effects[0], common);
    for (size_t i = 0; i < effects.size(); ++i) {
        const zolvane::test::ProgrammeEffect& expected = expectedProgramme()[i];
        EXPECT_EQ(effects[i]->getEffectType(), expected.type) << i;
        EXPECT_EQ(effects[i]->getName(), expected.name) << i;
        EXPECT_EQ(effects[i]->getStart(), 0.0f);
        EXPECT_EQ(effects[i]->getEnd(), 10.0f);
        EXPECT_EQ(effects[i]->makeScriptPath(), expected.scriptPath());
        // The tracks its constructor adds, in their order (the script's and the timeline's).
        std::vector<std::string> tracks, expectedTracks;
        for (const zolvane::quarnel::PluginBase* plugin : effects[i]->getPlugins())
            tracks.push_back(plugin->getType() + " " + plugin->getName());
        for (const zolvane::test::ProgrammeTrack& track : expected.tracks)
            expectedTracks.push_back(std::string(track.kind) + " " + track.name);
        EXPECT_EQ(tracks, expectedTracks) << expected.name;
        if (i == 0) {
            EXPECT_EQ(dynamic_cast<CommonEffect*>(effects[i]), nullptr);
        } else {
            auto* user = dynamic_cast<CommonEffect*>(effects[i]);
            ASSERT_NE(user, nullptr) << expected.name;
            EXPECT_EQ(user->getCommon(), common) << expected.name;
        }
    }
    EXPECT_EQ(common->makeScriptPath(), "script/common.Common.xml");
}

TEST(CommonTest, BeatFlagsHoldForExactlyTheFramesInWhichTheirTriggersWentOff)
{
    Common common;
    const std::string script =
        "<effect><plugin type=\"trigger\" name=\"beat it\"><action start=\"1\" delay=\"1\" repeat=\"3\"/></plugin>"
        "<plugin type=\"trigger\" name=\"takt\"><action start=\"2.5\" delay=\"1\" repeat=\"1\"/></plugin></effect>";
    ASSERT_TRUE(common.readScript(script.data(), script.size()));
    // Frames 0.25 s apart, each with the engine's update before every one of its eight passes.
    std::vector<float> beatFrames;
    std::vector<float> taktFrames;
    for (int frame = 1; frame <= 20; ++frame) {
        const float t = frame * 0.25f;
        bool beatInEveryPass = true;
        bool beatInSomePass = false;
        for (int pass = 0; pass < 8; ++pass) {
            common.updatePlugins(t);
            common.renderPass(t, 0.25f, t / 10.0f, pass);
            beatInEveryPass &= common.mBeat;
            beatInSomePass |= common.mBeat;
        }
        EXPECT_EQ(beatInEveryPass, beatInSomePass) << t;
        if (common.mBeat)
            beatFrames.push_back(t);
        if (common.mTakt)
            taktFrames.push_back(t);
    }
    // The first going-off of an action needs a frame past its start; the later ones count
    // from the frame that reaches them.
    EXPECT_EQ(beatFrames, (std::vector<float>{1.25f, 2.0f, 3.0f}));
    EXPECT_EQ(taktFrames, (std::vector<float>{2.75f}));
}

} // namespace
