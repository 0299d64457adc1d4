// The engine without a window: registry, effect list, clock, the eight passes, keys and
// letterboxing, on a fake display with the sound off.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dis_keys.h"
#include "ts_log_capture.h"

using zolvane::display::KEY_ESC;
using zolvane::display::KEY_LEFT;
using zolvane::display::KEY_RIGHT;
using zolvane::display::KEY_SPACE;
using zolvane::display::MOD_LALT;
using zolvane::display::MOD_LCTRL;
using zolvane::display::MOD_LSHIFT;
using zolvane::quarnel::Effect;
using zolvane::test::keyEvent;
using zolvane::test::LogCapture;
using zolvane::test::PassCall;
using zolvane::test::RecordingEffect;
using zolvane::test::TestEngine;

namespace {

// Carries an int kind so that a test can tell which registered class addEffect built under a
// shared key.
class NamedEffect : public Effect {
public:
    explicit NamedEffect(int kind = 0) : kind(kind) {}
    int kind;
};

class FirstKind : public NamedEffect {
public:
    FirstKind() : NamedEffect(1) {}
};

class SecondKind : public NamedEffect {
public:
    SecondKind() : NamedEffect(2) {}
};

// A silent engine on a fake window: the clock runs on the timer alone.
struct SilentEngine : TestEngine {
    // Sound is off before the fake display is attached, so the clock follows the timer and seek
    // alone, never a music stream.
    SilentEngine()
    {
        mNoSound = true;
        attachDisplay();
    }
    // The demo time of the next frame becomes t.
    void frameAt(float t)
    {
        seek(t);
        onDraw();
    }
    // Wraps code and modifiers in a KeyEvent and returns onKeyDown's answer; in these tests 2
    // means the display is asked to close, and 0 means it is not.
    int key(int code, int modifiers = 0)
    {
        const zolvane::display::KeyEvent event = keyEvent(code, modifiers);
        return onKeyDown(&event);
    }
};

// Both classes go under "kind", and the second registration replaces the first, so addEffect
// builds a SecondKind (kind 2) with the default span of 0 to 10 s.
TEST(EngineRegistry, LaterRegistrationUnderOneKeyWins)
{
    TestEngine engine;
    engine.registerEffect<FirstKind>("kind");
    engine.registerEffect<SecondKind>("kind");
    // dynamic_cast gives null if the built object is not a NamedEffect, and ASSERT_NE stops the
    // test before effect is dereferenced.
    auto* effect = dynamic_cast<NamedEffect*>(engine.addEffect("kind", "Instance"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->kind, 2);
    EXPECT_EQ(effect->getEffectType(), "kind");
    EXPECT_EQ(effect->getName(), "Instance");
    EXPECT_EQ(effect->getStart(), 0.0f);
    EXPECT_EQ(effect->getEnd(), 10.0f);
    EXPECT_EQ(engine.getEffects().size(), 1u);
}

TEST(EngineRegistry, UnknownTypeIsLoggedAndAddsNothing)
{
    TestEngine engine;
    engine.registerEffect<FirstKind>("kind");
    // The capture is made before addEffect so it holds the "not found" line that the failed lookup
    // logs.
    LogCapture capture;
    EXPECT_EQ(engine.addEffect("Cube", "Cube"), nullptr);
    EXPECT_TRUE(capture.contains("Effect Cube not found."));
    EXPECT_TRUE(engine.getEffects().empty());
}

TEST(EnginePasses, SpanStrictlyContainsTheTime)
{
    struct Case {
        float time;
        bool drawn;
    };
    // The span 2 to 5 is open at both ends: 2.0 and 5.0 draw nothing, while 2.5 and 4.99 get all
    // eight passes.
    const Case cases[] = {{1.9f, false}, {2.0f, false}, {2.5f, true}, {4.99f, true}, {5.0f, false}, {7.0f, false}};
    for (const Case& c : cases) {
        // A fresh engine for each case, so no frame or call from an earlier case carries over.
        SilentEngine engine;
        std::vector<PassCall> calls;
        engine.addRecording("E", 2.0f, 5.0f, &calls);
        engine.frameAt(c.time);
        EXPECT_EQ(calls.size(), c.drawn ? 8u : 0u) << "time " << c.time;
    }
}

TEST(EnginePasses, EightPassesWithLocalTimeAndFraction)
{
    SilentEngine engine;
    std::vector<PassCall> calls;
    RecordingEffect* effect = engine.addRecording("E", 2.0f, 5.0f, &calls);
    // At 2.5 the local time is 2.5 - 2 = 0.5, the fraction is 0.5 / (5 - 2) = 1/6, and the step is
    // the time since the previous frame, which is 2.5 from 0.
    engine.frameAt(2.5f);
    ASSERT_EQ(calls.size(), 8u);
    for (int pass = 0; pass < 8; ++pass) {
        EXPECT_EQ(calls[pass].pass, pass);
        EXPECT_FLOAT_EQ(calls[pass].time, 0.5f);
        EXPECT_FLOAT_EQ(calls[pass].fraction, 1.0f / 6.0f);
        EXPECT_FLOAT_EQ(calls[pass].step, 2.5f);
    }
    // The base renderPass draws with render on pass 0 only.
    EXPECT_EQ(effect->renders, 1);
    EXPECT_EQ(effect->setups, 1);

    calls.clear();
    // The step is 3.0 - 2.5 = 0.5 here; going back to 2.25 gives 2.25 - 3.0 = -0.75, so a step can
    // be negative.
    engine.frameAt(3.0f);
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_FLOAT_EQ(calls[0].step, 0.5f);
    calls.clear();
    engine.frameAt(2.25f);
    EXPECT_FLOAT_EQ(calls[0].step, -0.75f);
}

TEST(EnginePasses, EffectsInListOrderWithinEachPass)
{
    SilentEngine engine;
    std::vector<PassCall> calls;
    engine.addRecording("A", 0.0f, 10.0f, &calls);
    engine.addRecording("B", 1.0f, 10.0f, &calls);
    engine.frameAt(4.0f);
    // Within each pass A runs before B, so the calls alternate and call i belongs to pass i / 2;
    // B's local time at 4 is 4 - 1 = 3.
    ASSERT_EQ(calls.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(calls[i].pass, i / 2);
        EXPECT_EQ(calls[i].effect, i % 2 == 0 ? "A" : "B");
    }
    EXPECT_FLOAT_EQ(calls[1].time, 3.0f);
}

TEST(EnginePasses, InactiveEffectIsSetUpLazilyOnceSwitchedOn)
{
    SilentEngine engine;
    std::vector<PassCall> calls;
    RecordingEffect* effect = engine.addRecording("E", 20.0f, 30.0f, &calls);
    effect->setInactive(true);
    // Inside its span, an inactive effect is neither set up nor drawn.
    engine.frameAt(25.0f);
    EXPECT_EQ(effect->setups, 0);
    EXPECT_TRUE(calls.empty());

    effect->setInactive(false);
    // Once switched on, the next frame sets the effect up even at 1 s, outside its span, but draws
    // nothing; later frames in the span reuse that one set-up.
    engine.frameAt(1.0f);
    EXPECT_EQ(effect->setups, 1);
    EXPECT_TRUE(effect->isSetUp());
    EXPECT_TRUE(calls.empty());
    engine.frameAt(25.0f);
    EXPECT_EQ(effect->setups, 1);
    EXPECT_EQ(calls.size(), 8u);
}

TEST(EngineClock, DumpingAdvancesOneFramePerDrawWhateverThePause)
{
    SilentEngine engine;
    engine.mWriter = reinterpret_cast<zolvane::am::VideoFile*>(0x1); // only its presence counts
    engine.mDumpFps = 60.0f;
    engine.mTime = 0.0f;
    // With a writer present, each updateTime adds 1 / mDumpFps: 1/60, 2/60, 3/60.
    for (int frame = 1; frame <= 3; ++frame) {
        engine.updateTime();
        EXPECT_FLOAT_EQ(engine.mTime, frame / 60.0f);
    }
    engine.key(KEY_SPACE);
    EXPECT_TRUE(engine.mPaused);
    // Neither the pause nor a seek to 100 touches the dump clock; it goes on to 4/60, and the
    // music time stays 0.
    engine.seek(100.0f);
    engine.updateTime();
    EXPECT_FLOAT_EQ(engine.mTime, 4.0f / 60.0f);
    EXPECT_FLOAT_EQ(engine.mMusicTime, 0.0f);
    // The fake pointer is cleared before the engine goes out of scope, so its teardown sees no
    // writer.
    engine.mWriter = nullptr;
}

TEST(EngineClock, DumpEndsWhenItsClockReachesTheLengthOfTheDemo)
{
    struct Case {
        float length;
        int framesDrawn; // of five
        bool ended;
    };
    // A setup without a length (0) gives the dump no end: Escape ends it, as before.
    for (const Case& c : {Case{0.75f, 2, true}, Case{1.25f, 4, true}, Case{0.0f, 5, false}}) {
        SilentEngine engine;
        std::vector<PassCall> calls;
        engine.addRecording("E", -1.0f, 100.0f, &calls);
        engine.mWriter = reinterpret_cast<zolvane::am::VideoFile*>(0x1); // only its presence counts
        engine.mDumpFps = 4.0f;
        engine.mLength = c.length;
        engine.mTime = 0.0f;
        for (int frame = 1; frame <= 5; ++frame)
            engine.onDraw();
        // At 4 fps each draw adds 0.25 s. With length 0.75, the frames at 0.25 and 0.5 are drawn
        // and reaching 0.75 ends the run; with 1.25, four frames are drawn.
        EXPECT_EQ(calls.size(), 8u * c.framesDrawn) << c.length;
        if (!calls.empty()) {
            // The effect starts at -1, so its local time is the global time plus 1: two frames
            // give 0.5 + 1 = 1.5.
            EXPECT_FLOAT_EQ(calls.back().time, (c.framesDrawn / 4.0f) + 1.0f) << c.length;
        }
        EXPECT_EQ(engine.mRunEnded, c.ended) << c.length;
        engine.mWriter = nullptr;
    }
}

TEST(EngineClock, WithoutMusicTheTimerEndsTheRunAtTheLengthOrStartsOver)
{
    struct Case {
        const char* what;
        float length;
        bool loop;
        bool paused;
        bool ended;
        bool startedOver;
    };
    const Case cases[] = {
        {"the end", 5.0f, false, false, true, false},
        {"the end, looping", 5.0f, true, false, false, true},
        {"the end, paused", 5.0f, false, true, false, false},
        {"no length", 0.0f, false, false, false, false},
    };
    for (const Case& c : cases) {
        SilentEngine engine;
        std::vector<PassCall> calls;
        engine.addRecording("E", -1.0f, 100.0f, &calls);
        engine.mLength = c.length;
        engine.mLoop = c.loop;
        engine.frameAt(4.5f);
        EXPECT_FALSE(engine.mRunEnded) << c.what;
        // Paused, the run does not end even though the next seek carries the held time past the
        // length.
        if (c.paused)
            engine.key(KEY_SPACE);
        engine.frameAt(5.5f);
        EXPECT_EQ(engine.mRunEnded, c.ended) << c.what;
        // The last frame is drawn either way, as at the end of the music.
        EXPECT_EQ(calls.size(), 16u) << c.what;
        // Only a looping run comes back below 1 s; the others stay near 5.5.
        EXPECT_EQ(engine.getTime() < 1.0f, c.startedOver) << c.what << ": " << engine.getTime();
    }
}

TEST(EngineClock, SeekBeforeTheStartClampsToZero)
{
    SilentEngine engine;
    engine.frameAt(7.0f);
    // The seek clamps -3 to 0: the time bar is marked as shown at 0, and after the draw both the
    // demo and the music read 0.
    engine.seek(-3.0f);
    EXPECT_FLOAT_EQ(engine.mOsdShownAt, 0.0f);
    engine.onDraw();
    EXPECT_FLOAT_EQ(engine.getTime(), 0.0f);
    EXPECT_FLOAT_EQ(engine.mMusicTime, 0.0f);
}

TEST(EngineKeys, QuitKeysAskTheDisplayToClose)
{
    SilentEngine engine;
    // Esc, Q and Ctrl+Q all answer 2; other keys, seek keys included, answer 0.
    EXPECT_EQ(engine.key(KEY_ESC), 2);
    EXPECT_EQ(engine.key('Q'), 2);
    EXPECT_EQ(engine.key('Q', MOD_LCTRL), 2);
    EXPECT_EQ(engine.key('X'), 0);
    EXPECT_EQ(engine.key(KEY_LEFT), 0);
}

TEST(EngineKeys, LeftAndRightSeekFiveSeconds)
{
    struct Case {
        int key;
        float from;
        float to;
    };
    // From 3, Left clamps to 0 instead of -2; Right goes to 8; from 12, Left goes to 7.
    const Case cases[] = {{KEY_LEFT, 3.0f, 0.0f}, {KEY_RIGHT, 3.0f, 8.0f}, {KEY_LEFT, 12.0f, 7.0f}};
    for (const Case& c : cases) {
        SilentEngine engine;
        engine.frameAt(c.from);
        engine.key(c.key);
        // The seek is read at the next draw, so the time is checked only after onDraw.
        engine.onDraw();
        EXPECT_FLOAT_EQ(engine.getTime(), c.to) << c.key << " from " << c.from;
        EXPECT_FLOAT_EQ(engine.mOsdShownAt, c.to);
    }
}

TEST(EngineKeys, KeysHandledInOneFrameEachGoOnFromTheLast)
{
    struct Press {
        int key;
        int modifiers;
    };
    const Press left{KEY_LEFT, 0}, right{KEY_RIGHT, 0}, space{KEY_SPACE, 0}, altT{'T', MOD_LALT}, ctrlT{'T', MOD_LCTRL},
        p{'P', 0};
    struct Case {
        const char* what;
        std::vector<Press> presses;
        float time; // after the next frame
        bool paused;
        const char* printed; // the time P logged, or null
        float start;
    };
    // All in the frame at 30 s, before the next one reads the clock.
    const Case cases[] = {
        {"five Left", {left, left, left, left, left}, 5.0f, false, nullptr, 0.0f},
        {"two Right", {right, right}, 40.0f, false, nullptr, 0.0f},
        {"Left, then Space: paused where the seek went", {left, space}, 25.0f, true, nullptr, 0.0f},
        {"two Left, then P", {left, left, p}, 20.0f, false, "20.000000", 0.0f},
        {"Alt+T, then P", {altT, p}, 0.0f, false, "0.000000", 0.0f},
        // Ctrl+T takes the music's time, which the seek set.
        {"Left, then Ctrl+T: the start is where the seek went", {left, ctrlT}, 25.0f, false, nullptr, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SilentEngine engine;
        // Every press in the frame starts from where the one before left the time: five Left from
        // 30 give 5, and P logs the pending 20, not 30.
        engine.frameAt(30.0f);
        LogCapture log;
        for (const Press& press : c.presses)
            engine.key(press.key, press.modifiers);
        if (c.printed != nullptr) {
            ASSERT_FALSE(log.lines().empty());
            const std::string line = log.lines().back();
            EXPECT_NE(line.find(std::string(", ") + c.printed + "\n"), std::string::npos) << line;
        }
        // A second later the clock has run on from where the keys left it, unless paused.
        engine.mTimer.setTime(engine.mTimer.getTime() + 1.0f);
        engine.onDraw();
        EXPECT_EQ(engine.mPaused, c.paused);
        EXPECT_NEAR(engine.getTime(), c.time + (c.paused ? 0.0f : 1.0f), 0.01f);
        EXPECT_FLOAT_EQ(engine.getStart(), c.start);
    }
}

TEST(EngineKeys, PauseHoldsTheTimeAndResumesWhereItStopped)
{
    SilentEngine engine;
    engine.frameAt(4.0f);
    engine.key(KEY_SPACE);
    EXPECT_TRUE(engine.mPaused);
    EXPECT_FLOAT_EQ(engine.mOsdShownAt, 4.0f);
    // The stopwatch runs on while paused; the demo time does not.
    engine.mTimer.setTime(9.0f);
    engine.onDraw();
    EXPECT_FLOAT_EQ(engine.getTime(), 4.0f);
    engine.key(KEY_SPACE);
    EXPECT_FALSE(engine.mPaused);
    engine.onDraw();
    EXPECT_FLOAT_EQ(engine.getTime(), 4.0f);

    // A seek while paused moves the held time too.
    engine.key(KEY_SPACE);
    engine.seek(6.0f);
    engine.onDraw();
    EXPECT_FLOAT_EQ(engine.getTime(), 6.0f);
}

TEST(EngineKeys, TSetsOrSeeksTheStart)
{
    SilentEngine engine;
    // Ctrl+T stores the current 42 as the start; a plain T then seeks back to it; Alt+T makes 0
    // the start and seeks there.
    engine.frameAt(42.0f);
    engine.key('T', MOD_LCTRL);
    EXPECT_FLOAT_EQ(engine.getStart(), 42.0f);
    EXPECT_FLOAT_EQ(engine.mOsdShownAt, 42.0f);
    engine.frameAt(50.0f);
    engine.key('T');
    engine.onDraw();
    EXPECT_FLOAT_EQ(engine.getTime(), 42.0f);

    engine.key('T', MOD_LALT);
    EXPECT_FLOAT_EQ(engine.getStart(), 0.0f);
    engine.onDraw();
    EXPECT_FLOAT_EQ(engine.getTime(), 0.0f);

    // Ctrl wins over Alt.
    engine.frameAt(3.0f);
    engine.key('T', MOD_LCTRL | MOD_LALT);
    EXPECT_FLOAT_EQ(engine.getStart(), 3.0f);
}

TEST(EngineKeys, MFlipsTheMute)
{
    SilentEngine engine;
    // M flips the mute whether or not Shift is held.
    engine.key('M');
    EXPECT_TRUE(engine.mMuted);
    engine.key('M', MOD_LSHIFT);
    EXPECT_FALSE(engine.mMuted);
}

TEST(EngineKeys, OShowsMovesAndSwitchesTheTimeBar)
{
    SilentEngine engine;
    engine.frameAt(10.0f);
    // A showing this far back counts as expired at 10, so the bar is hidden.
    engine.mOsdShownAt = -100.0f;
    EXPECT_FALSE(engine.isOsdDrawn());

    engine.key('O'); // hidden: shown, not moved
    EXPECT_EQ(engine.mOsdLocation, 0);
    EXPECT_TRUE(engine.isOsdDrawn());
    // After the first O shows the bar, each further O moves it through locations 1, 2, 0, and back
    // to 1.
    const int expected[] = {1, 2, 0, 1};
    for (int location : expected) {
        engine.key('O');
        EXPECT_EQ(engine.mOsdLocation, location);
    }

    engine.key('O', MOD_LCTRL);
    EXPECT_FALSE(engine.mOsdShow);
    EXPECT_FALSE(engine.isOsdDrawn());
    // Space would show the bar again, but with the bar switched off by Ctrl+O it stays hidden.
    engine.key(KEY_SPACE);
    EXPECT_FALSE(engine.isOsdDrawn());
}

TEST(EngineKeys, TimeBarHidesAfterItsDelay)
{
    SilentEngine engine;
    engine.frameAt(10.0f);
    EXPECT_TRUE(engine.isOsdDrawn());
    engine.frameAt(11.9f);
    // The seek to 11.9 showed the bar again; moving mOsdShownAt back to 10 measures the delay from
    // the first showing, so the bar is still drawn at 11.9 and gone at 12.
    engine.mOsdShownAt = 10.0f;
    EXPECT_TRUE(engine.isOsdDrawn());
    engine.mTimer.setTime(12.0f);
    engine.onDraw();
    EXPECT_FALSE(engine.isOsdDrawn());
}

TEST(EngineResize, LetterboxKeepsTheAspectInsideTheWindow)
{
    struct Case {
        int width, height;
        int renderWidth, renderHeight;
    };
    // With a 16:9 aspect, a 1000x1000 window keeps its width and gets a height of 1000 * 9 / 16 =
    // 562.5, cut to 562. A 2000x500 window keeps its height and gets a width of 500 * 16 / 9 =
    // 888.9, cut to 888.
    const Case cases[] = {{1000, 1000, 1000, 562},
                          {2000, 500, 888, 500},
                          {1280, 720, 1280, 720},
                          {1001, 999, 1000, 562}};
    for (const Case& c : cases) {
        SilentEngine engine;
        engine.mAspect = 16.0f / 9.0f;
        engine.fake()->resize(c.width, c.height);
        const zolvane::display::WindowMode mode = engine.fake()->getWindowMode();
        EXPECT_EQ(mode.renderWidth, c.renderWidth) << c.width << "x" << c.height;
        EXPECT_EQ(mode.renderHeight, c.renderHeight) << c.width << "x" << c.height;
    }
}

TEST(EngineResize, NoAspectLeavesTheWindowAlone)
{
    SilentEngine engine;
    // A negative aspect leaves the render size equal to the window's.
    engine.mAspect = -1.0f;
    engine.fake()->resize(1000, 1000);
    EXPECT_EQ(engine.fake()->getWindowMode().renderHeight, 1000);
}

} // namespace
