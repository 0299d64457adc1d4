// Value and beat tracks: curve lookup by local time, rescaling, script payloads, counting
// goings-off, and the mouse editing of a trigger's ticks.
#include "qrn_spline.h"
#include "qrn_trigger.h"

#include "dis_keys.h"
#include "track_bench.h"
#include "ts_gui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace zolvane;
using quarnel::Spline;
using quarnel::TrackCurve;
using quarnel::TrackKey;
using quarnel::Trigger;
using test::captureStdout;
using test::loadTrack;
using test::scriptWith;
using test::TrackBench;
using test::trackScript;

namespace {

Spline* valueTrack(TrackBench& bench, float width, std::vector<TrackKey> keys)
{
    auto* track = bench.add(new Spline(), 0.0f, width);
    track->setName("fade");
    for (const TrackKey& key : keys)
        track->getCurve().addKey(key);
    return track;
}

Trigger::Action action(float start, float delay, int repeat)
{
    return Trigger::Action{start, delay, repeat, 0};
}

std::vector<int> countsAt(Trigger& trigger, const std::vector<float>& times)
{
    std::vector<int> counts;
    for (float t : times) {
        trigger.update(t);
        counts.push_back(trigger.getCount(t));
    }
    return counts;
}

} // namespace

TEST(ValueTrack, LocalTimeIsLookedUpAlongTheTrackAndResizingKeepsSecondsOnlyWhenAsked)
{
    TrackBench bench;
    // 200 pixels: 20 seconds.
    Spline* track = valueTrack(bench, 200.0f, {TrackKey(0.0f, 0.0f), TrackKey(1.0f, 1.0f), TrackKey(0.25f, 0.8f)});
    EXPECT_FLOAT_EQ(track->getValue(10.0f), track->getCurve().getValue(0.5f));
    EXPECT_FLOAT_EQ(track->getValue(5.0f), 0.8f);
    EXPECT_FLOAT_EQ(track->getValue(20.0f), 1.0f);

    track->resize(400.0f, 200.0f); // a box stretched with Ctrl: keys keep their seconds
    EXPECT_FLOAT_EQ(track->getArea().getWidth(), 400.0f);
    EXPECT_FLOAT_EQ(track->getCurve().getKey(2).time, 0.5f);
    EXPECT_FLOAT_EQ(track->getValue(5.0f), 0.8f);
    EXPECT_FLOAT_EQ(track->getValue(20.0f), 1.0f);

    track->resize(800.0f, -1.0f); // without: keys stretch with the box
    EXPECT_FLOAT_EQ(track->getCurve().getKey(2).time, 0.5f);
    EXPECT_FLOAT_EQ(track->getValue(40.0f), 1.0f);

    Spline empty;
    EXPECT_EQ(empty.getValue(3.0f), 0.0f);
}

TEST(ValueTrack, AttributesTagSetsTypeAndRepeatModes)
{
    struct Case {
        std::string attributes;
        int type, before, after;
    };
    const Case cases[] = {
        {"", TrackCurve::TYPE_SMOOTH, TrackCurve::REPEAT_NONE, TrackCurve::REPEAT_NONE},
        {"<attributes type=\"linear\" before=\"add\"/>", TrackCurve::TYPE_LINEAR, TrackCurve::REPEAT_ADDED,
         TrackCurve::REPEAT_NONE},
        {"<attributes type=\"smooth\" before=\"constant\" after=\"repeat\"/>", TrackCurve::TYPE_SMOOTH,
         TrackCurve::REPEAT_NONE, TrackCurve::REPEAT_IDENTICAL},
        {"<attributes type=\"bezier\" after=\"loop\"/>", TrackCurve::TYPE_SQUARE, TrackCurve::REPEAT_NONE,
         TrackCurve::REPEAT_NONE},
        {"<attributes/>", TrackCurve::TYPE_SQUARE, TrackCurve::REPEAT_NONE, TrackCurve::REPEAT_NONE},
        // Every tag is applied: the last one wins.
        {"<attributes type=\"linear\"/><attributes type=\"smooth\" after=\"add\"/>", TrackCurve::TYPE_SMOOTH,
         TrackCurve::REPEAT_NONE, TrackCurve::REPEAT_ADDED},
    };
    for (const Case& c : cases) {
        Spline track;
        track.setName("v");
        loadTrack(track, scriptWith("v", c.attributes + "<key time=\"0\" value=\"1\"/>"));
        EXPECT_EQ(track.getCurve().getType(), c.type) << c.attributes;
        EXPECT_EQ(track.getCurve().getBefore(), c.before) << c.attributes;
        EXPECT_EQ(track.getCurve().getAfter(), c.after) << c.attributes;
        EXPECT_EQ(track.getCurve().getNumKeys(), 1) << c.attributes;
    }
}

TEST(ValueTrack, LinearCurveAddingBeforeItsKeysRepeatsWithAnOffset)
{
    Spline track;
    track.setName("v");
    loadTrack(track, scriptWith("v", "<key time=\"0.5\" value=\"3\"/><key time=\"0\" value=\"1\"/>"
                                     "<attributes type=\"linear\" before=\"add\"/>"));
    ASSERT_EQ(track.getCurve().getNumKeys(), 2);
    EXPECT_FLOAT_EQ(track.getCurve().getKey(0).time, 0.0f); // keys come sorted
    // One period (0.5) before the first key the curve lies 2 lower.
    EXPECT_FLOAT_EQ(track.getCurve().getValue(-0.25f), 0.0f);
    EXPECT_FLOAT_EQ(track.getCurve().getValue(-0.5f), -1.0f);
}

TEST(ValueTrack, RepeatingSmoothCurveIsShapedByItsModesRightAfterLoading)
{
    const std::string payload = "<key time=\"0\" value=\"0\"/><key time=\"0.3\" value=\"1\"/>"
                                "<key time=\"1\" value=\"0\"/><attributes type=\"smooth\" after=\"repeat\"/>";
    Spline loaded;
    loaded.setName("v");
    loadTrack(loaded, scriptWith("v", payload));
    // The same curve built with its modes first.
    TrackCurve expected(TrackCurve::TYPE_SMOOTH, true);
    expected.setAfter(TrackCurve::REPEAT_IDENTICAL);
    for (float t : {0.0f, 0.3f, 1.0f})
        expected.addKey(TrackKey(t, t == 0.3f ? 1.0f : 0.0f));
    for (float u : {0.1f, 0.9f, 1.2f})
        EXPECT_FLOAT_EQ(loaded.getCurve().getValue(u), expected.getValue(u)) << u;
}

TEST(ValueTrack, SavesAttributesThenKeysAndReloadsToTheSameBytes)
{
    Spline track;
    track.setName("glow");
    loadTrack(track, scriptWith("glow", "<key time=\"0.75\" value=\"-0.5\"/><key time=\"0.125\" value=\"0.333333\"/>"
                                        "<attributes type=\"linear\" before=\"repeat\" after=\"add\"/>"));
    const std::string saved = trackScript(track);
    EXPECT_EQ(saved, "<effect>\n"
                     "\t<plugin type=\"spline\" name=\"glow\">\n"
                     "\t\t<attributes type=\"linear\" before=\"repeat\" after=\"add\"/>\n"
                     "\t\t<key time=\"0.125\" value=\"0.333333\"/>\n"
                     "\t\t<key time=\"0.75\" value=\"-0.5\"/>\n"
                     "\t</plugin>\n"
                     "</effect>\n");
    Spline reloaded;
    reloaded.setName("glow");
    loadTrack(reloaded, saved);
    EXPECT_EQ(trackScript(reloaded), saved);

    // Modes outside the named ones write no attribute.
    Spline odd;
    odd.setName("odd");
    odd.getCurve().setType(7);
    odd.getCurve().setBefore(-1);
    EXPECT_NE(trackScript(odd).find("<attributes after=\"constant\"/>"), std::string::npos);
}

TEST(ValueTrack, KeysAtOneTimeKeepTheirScriptOrderSoSavingIsStableAndKeysAtNoTimeAreDropped)
{
    // After 0.3 a square curve holds the value of the last key at 0.3.
    const std::string payload = "<attributes type=\"square\"/><key time=\"0.3\" value=\"0\"/>"
                                "<key time=\"0.3\" value=\"-0.25\"/><key time=\"0.05\" value=\"0.5\"/>"
                                "<key time=\"0.3\" value=\"0.75\"/><key time=\"nan\" value=\"1\"/>";
    Spline track;
    track.setName("v");
    loadTrack(track, scriptWith("v", payload));
    std::string saved = trackScript(track);
    const size_t first = saved.find("value=\"0\"");
    EXPECT_LT(first, saved.find("value=\"-0.25\""));
    EXPECT_LT(saved.find("value=\"-0.25\""), saved.find("value=\"0.75\""));
    EXPECT_EQ(saved.find("nan"), std::string::npos); // a key at no time is dropped
    for (int round = 0; round < 3; ++round) {
        Spline reloaded;
        reloaded.setName("v");
        loadTrack(reloaded, saved);
        EXPECT_EQ(trackScript(reloaded), saved) << round;
        EXPECT_EQ(reloaded.getCurve().getValue(0.5f), 0.75f);
        saved = trackScript(reloaded);
    }
}

TEST(TriggerTrack, ActionGoesOffAtStartThenEveryDelayUpToItsRepeatCount)
{
    Trigger trigger;
    trigger.getActions() = {action(2.0f, 0.5f, 3)};
    EXPECT_EQ(countsAt(trigger, {1.9f, 2.1f, 2.3f, 2.6f, 3.2f, 3.7f, 9.0f}), (std::vector<int>{0, 1, 0, 1, 1, 0, 0}));

    Trigger skipping;
    skipping.getActions() = {action(2.0f, 0.5f, 3)};
    EXPECT_EQ(countsAt(skipping, {1.9f, 3.2f}), (std::vector<int>{0, 3}));

    // A jump far past its last going-off (a seek) counts only the goings-off it has.
    Trigger jumping;
    jumping.getActions() = {action(2.0f, 0.5f, 3)};
    EXPECT_EQ(countsAt(jumping, {1.9f, 9.0f, 9.5f}), (std::vector<int>{0, 3, 0}));
    Trigger pastTheEnd;
    pastTheEnd.getActions() = {action(2.0f, 0.5f, 3)};
    EXPECT_EQ(countsAt(pastTheEnd, {2.1f, 9.0f}), (std::vector<int>{1, 2}));

    // Two actions going off in one update add up.
    Trigger both;
    both.getActions() = {action(1.0f, 1.0f, 2), action(0.5f, 0.25f, 10)};
    EXPECT_EQ(countsAt(both, {1.1f}), (std::vector<int>{1 + 3}));
}

TEST(TriggerTrack, ActionGoesOffStrictlyAfterItsStart)
{
    Trigger trigger;
    trigger.getActions() = {action(2.0f, 0.5f, 3)};
    EXPECT_EQ(countsAt(trigger, {2.0f, 2.0f, 2.001f}), (std::vector<int>{0, 0, 1}));

    // An action at 0 does not go off in the frame at exactly 0, only in the next; the later
    // goings-off come at their times themselves.
    Trigger atZero;
    atZero.getActions() = {action(0.0f, 1.0f, 2)};
    EXPECT_EQ(countsAt(atZero, {0.0f, 0.04f, 1.0f, 1.04f}), (std::vector<int>{0, 1, 1, 0}));
}

TEST(TriggerTrack, TimeRunningBackwardsStartsCountingAfreshAndEarlierTimesCountNothing)
{
    Trigger trigger;
    trigger.getActions() = {action(2.0f, 0.5f, 3)};
    EXPECT_EQ(countsAt(trigger, {2.1f, 2.6f}), (std::vector<int>{1, 1}));
    EXPECT_EQ(trigger.getCount(2.5f), 0); // asked about a time before the last update
    EXPECT_EQ(countsAt(trigger, {1.0f, 2.1f, 2.2f}), (std::vector<int>{0, 1, 0}));

    // The eight passes of a frame update with the same time: only the first counts.
    Trigger frame;
    frame.getActions() = {action(0.0f, 1.0f, 5)};
    EXPECT_EQ(countsAt(frame, {0.5f, 0.5f, 0.5f}), (std::vector<int>{1, 0, 0}));
}

TEST(TriggerTrack, FlashLightsWhenAnActionGoesOffAndFadesByFivePerSecond)
{
    Trigger trigger;
    trigger.getActions() = {action(1.0f, 10.0f, 1)};
    trigger.update(0.5f);
    EXPECT_EQ(trigger.getFlash(), 0.0f);
    trigger.update(1.05f);
    EXPECT_EQ(trigger.getFlash(), 1.0f);
    trigger.update(1.15f);
    EXPECT_NEAR(trigger.getFlash(), 0.5f, 1e-5f);
    trigger.update(2.0f);
    EXPECT_EQ(trigger.getFlash(), 0.0f);
    trigger.update(1.2f); // backwards
    EXPECT_EQ(trigger.getFlash(), 0.0f);
}

TEST(TriggerTrack, ActionAttributesDefaultAndDoneIsNotWritten)
{
    Trigger trigger;
    trigger.setName("beat it");
    loadTrack(trigger, scriptWith("beat it", "<action start=\"1.5\" delay=\"0.25\" repeat=\"4\"/>"
                                             "<action/>"
                                             "<action delay=\"\" repeat=\"0x10\"/>"));
    ASSERT_EQ(trigger.getActions().size(), 3u);
    const Trigger::Action& first = trigger.getActions()[0];
    EXPECT_EQ(first.start, 1.5f);
    EXPECT_EQ(first.delay, 0.25f);
    EXPECT_EQ(first.repeat, 4);
    EXPECT_EQ(first.done, 0);
    const Trigger::Action& bare = trigger.getActions()[1];
    EXPECT_EQ(bare.start, 0.0f);
    EXPECT_EQ(bare.delay, 1.0f);
    EXPECT_EQ(bare.repeat, 1);
    EXPECT_EQ(trigger.getActions()[2].delay, 1.0f);
    EXPECT_EQ(trigger.getActions()[2].repeat, 16);

    trigger.update(5.0f); // done counts are run-time state
    const std::string saved = trackScript(trigger);
    EXPECT_EQ(saved, "<effect>\n"
                     "\t<plugin type=\"trigger\" name=\"beat it\">\n"
                     "\t\t<action start=\"1.5\" delay=\"0.25\" repeat=\"4\"/>\n"
                     "\t\t<action start=\"0\" delay=\"1\" repeat=\"1\"/>\n"
                     "\t\t<action start=\"0\" delay=\"1\" repeat=\"16\"/>\n"
                     "\t</plugin>\n"
                     "</effect>\n");
    Trigger reloaded;
    reloaded.setName("beat it");
    loadTrack(reloaded, saved);
    EXPECT_EQ(trackScript(reloaded), saved);
}

TEST(TriggerTrack, WithoutActionsItCreatesOneThatWaitsForTimeToRunBackwards)
{
    Trigger trigger;
    trigger.setName("takt");
    const std::string out = captureStdout([&] { loadTrack(trigger, scriptWith("takt", "")); });
    EXPECT_EQ(out, "No action tag found in trigger, creating\n");
    ASSERT_EQ(trigger.getActions().size(), 1u);
    EXPECT_EQ(trigger.getActions()[0].done, 1);
    EXPECT_EQ(countsAt(trigger, {0.5f, 2.0f}), (std::vector<int>{0, 0}));
    EXPECT_EQ(countsAt(trigger, {0.0f, 0.5f}), (std::vector<int>{0, 1}));
}

TEST(TriggerTrack, DelayBelowTheEditorsMinimumCountsAsTheMinimumAndIsSavedAsItWas)
{
    for (const char* delay : {"0", "-2", "0.0001", "nan"}) {
        Trigger trigger;
        trigger.setName("t");
        loadTrack(trigger,
                  scriptWith("t", std::string("<action start=\"0\" delay=\"") + delay + "\" repeat=\"1000\"/>"));
        EXPECT_EQ(Trigger::effectiveDelay(trigger.getActions()[0]), Trigger::MIN_DELAY) << delay;
        // 0.055 s into it: the goings-off at 0, 0.01, ..., 0.05.
        EXPECT_EQ(countsAt(trigger, {0.055f}), (std::vector<int>{6})) << delay;
        const std::string saved = trackScript(trigger);
        EXPECT_NE(saved.find(std::string("delay=\"") + delay + "\""), std::string::npos) << saved;
    }
}

TEST(TriggerTrack, HugeCountsFromAScriptSaturateInsteadOfOverflowing)
{
    Trigger trigger;
    trigger.getActions() = {action(0.0f, 0.01f, std::numeric_limits<int32_t>::max()),
                            action(0.0f, 0.01f, std::numeric_limits<int32_t>::max())};
    trigger.update(1e9f);
    EXPECT_EQ(trigger.getCount(1e9f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(trigger.getActions()[0].done, std::numeric_limits<int32_t>::max());
}

TEST(TriggerTrack, ActionEditedToStartLaterCountsNoNegativeBeat)
{
    Trigger trigger;
    trigger.getActions() = {action(0.0f, 1.0f, 10)};
    EXPECT_EQ(countsAt(trigger, {3.5f}), (std::vector<int>{4}));
    trigger.getActions()[0].start = 2.0f; // dragged later while playing
    EXPECT_EQ(countsAt(trigger, {3.6f}), (std::vector<int>{0}));
    EXPECT_EQ(countsAt(trigger, {4.1f}), (std::vector<int>{1}));
}

namespace {

// A trigger 400 pixels wide in a box, its first action given.
struct TriggerFixture {
    TrackBench bench;
    Trigger* trigger;

    explicit TriggerFixture(Trigger::Action first)
    {
        trigger = bench.add(new Trigger(), 20.0f, 400.0f);
        trigger->setName("beat");
        trigger->getActions() = {first};
    }
    // Pointer onto tick k of the first action and press.
    void grab(int k, float y = 10.0f)
    {
        const Trigger::Action& a = trigger->getActions()[0];
        const float x = 10.0f * (a.start + a.delay * static_cast<float>(k));
        bench.move(trigger, x, y);
        bench.press(trigger, x, y);
    }
};

} // namespace

TEST(TriggerTrack, PointerHoversTheNearestTickOfTheFirstAction)
{
    TriggerFixture f(action(2.0f, 1.0f, 3)); // ticks at 20, 30, 40 pixels
    struct Case {
        float x;
        int tick;
    };
    const Case cases[] = {{20.0f, 0}, {24.9f, 0},  {25.0f, 1},  {33.0f, 1},  {44.0f, 2},
                          {15.0f, 0}, {14.0f, -1}, {45.0f, -1}, {300.0f, -1}};
    for (const Case& c : cases) {
        f.bench.move(f.trigger, c.x, 10.0f);
        EXPECT_EQ(f.trigger->getHoverTick(), c.tick) << c.x;
    }
    // Off the track nothing is hovered.
    f.bench.move(f.trigger, 30.0f, 10.0f);
    f.bench.move(f.trigger, 30.0f, 25.0f);
    EXPECT_EQ(f.trigger->getHoverTick(), -1);
}

TEST(TriggerTrack, DraggingTheFirstTickMovesTheActionAndALaterTickSpreadsTheDelay)
{
    {
        TriggerFixture f(action(2.0f, 1.0f, 3));
        f.grab(0);
        EXPECT_TRUE(f.trigger->isDraggingTick());
        f.bench.move(f.trigger, 40.0f, 10.0f); // 20 pixels to the right
        EXPECT_FLOAT_EQ(f.trigger->getActions()[0].start, 4.0f);
        EXPECT_FLOAT_EQ(f.trigger->getActions()[0].delay, 1.0f);
        f.bench.release(f.trigger, 40.0f, 10.0f);
        EXPECT_FALSE(f.trigger->isDraggingTick());
        f.bench.move(f.trigger, 60.0f, 10.0f); // no longer dragging
        EXPECT_FLOAT_EQ(f.trigger->getActions()[0].start, 4.0f);
    }
    {
        TriggerFixture f(action(2.0f, 1.0f, 3));
        f.grab(0);
        f.bench.startHolding(f.trigger, 20.0f, 10.0f);
        f.bench.moveHolding(f.trigger, 40.0f, 10.0f, display::MOD_LSHIFT); // Shift: a tenth
        EXPECT_FLOAT_EQ(f.trigger->getActions()[0].start, 2.2f);
    }
    {
        TriggerFixture f(action(2.0f, 1.0f, 3));
        f.grab(2); // tick at 40
        f.bench.move(f.trigger, 60.0f, 10.0f);
        EXPECT_FLOAT_EQ(f.trigger->getActions()[0].start, 2.0f);
        EXPECT_FLOAT_EQ(f.trigger->getActions()[0].delay, 2.0f);
        f.bench.move(f.trigger, -100.0f, 10.0f); // far left: the delay stops at the minimum
        EXPECT_FLOAT_EQ(f.trigger->getActions()[0].delay, Trigger::MIN_DELAY);
    }
}

TEST(TriggerTrack, AdjustStretchesTheRepeatCountToTheTickNearestTheMenu)
{
    TriggerFixture f(action(2.0f, 1.0f, 3));
    f.bench.move(f.trigger, 83.0f, 10.0f);
    f.bench.press(f.trigger, 83.0f, 10.0f, 1);
    EXPECT_EQ(f.bench.gui.workspace().getPopup(), &f.trigger->getMenu());
    EXPECT_EQ(f.trigger->getMenu().getPosition().x, 183.0f); // at the pointer
    EXPECT_EQ(f.trigger->getMenu().getPosition().y, 80.0f);
    f.bench.release(f.trigger, 83.0f, 10.0f, 1);
    TrackBench::command(f.trigger, "trigger.adjust");
    EXPECT_EQ(f.trigger->getActions()[0].repeat, 7); // ticks 20 .. 80

    f.bench.press(f.trigger, 5.0f, 10.0f, 1); // before the start: at least one
    TrackBench::command(f.trigger, "trigger.adjust");
    EXPECT_EQ(f.trigger->getActions()[0].repeat, 1);
    TrackBench::command(f.trigger, "context.adjust"); // another menu's command
    EXPECT_EQ(f.trigger->getActions()[0].repeat, 1);
}
