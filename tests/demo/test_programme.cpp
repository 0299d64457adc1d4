#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "zlv_common.h"
#include "zlv_commoneffect.h"
#include "zlv_programme.h"

namespace {

using zolvane::test::TestEngine;

struct Entry {
    const char* type;
    const char* name;
};

// The programme's order: the engine calls the effects in it in every pass.
const std::vector<Entry> kProgramme = {
    {"common", "Common"}, {"Clear", "Clear"}, {"Sky", "Sky"},       {"Terrain", "Terrain"}, {"Cube", "Cube"},
    {"City", "City"},     {"Water", "Water"}, {"Logo", "Logo"},     {"Flash", "Flash"},     {"Zolvane", "Zolvane"},
    {"End", "End"},       {"Neuro", "Neuro"}, {"Tunnel", "Tunnel"},
};

TEST(ProgrammeTest, AddsEveryEffectOnceInOrderWiredToTheBlackboard)
{
    TestEngine engine;
    Common* common = addProgramme(engine);
    ASSERT_NE(common, nullptr);

    const std::vector<zolvane::quarnel::Effect*>& effects = engine.getEffects();
    ASSERT_EQ(effects.size(), kProgramme.size());
    EXPECT_EQ(effects[0], common);
    for (size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i]->getEffectType(), kProgramme[i].type) << i;
        EXPECT_EQ(effects[i]->getName(), kProgramme[i].name) << i;
        EXPECT_EQ(effects[i]->getStart(), 0.0f);
        EXPECT_EQ(effects[i]->getEnd(), 10.0f);
        if (i == 0) {
            EXPECT_EQ(dynamic_cast<CommonEffect*>(effects[i]), nullptr);
        } else {
            auto* user = dynamic_cast<CommonEffect*>(effects[i]);
            ASSERT_NE(user, nullptr) << kProgramme[i].name;
            EXPECT_EQ(user->getCommon(), common) << kProgramme[i].name;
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
