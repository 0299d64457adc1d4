// The engine with its music playing on SDL's dummy driver: the music as the clock, seeking,
// pausing, muting, and what happens when the music ends.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "dis_keys.h"
#include "ts_log_capture.h"
#include "ts_sound_writer.h"
#include "ts_temp_dir.h"
#include "ts_time_factor.h"

using zolvane::quarnel::MusicClock;
using zolvane::test::keyEvent;
using zolvane::test::LogCapture;
using zolvane::test::makeSound;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::SoundFormat;
using zolvane::test::SoundSpec;
using zolvane::test::TempDir;
using zolvane::test::TestEngine;

namespace {

template <typename Condition>
bool waitFor(Condition condition, double seconds = 5.0)
{
    const auto end = zolvane::test::deadlineIn(std::chrono::duration<double>(seconds));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The rate of the test's tune: a seek lands on one of its frames.
constexpr int kRate = 8000;

// Wall time since it was made: what the music can have played since then, however long a busy
// machine held the test up.
struct WallClock {
    std::chrono::steady_clock::time_point from = std::chrono::steady_clock::now();
    float seconds() const { return std::chrono::duration<float>(std::chrono::steady_clock::now() - from).count(); }
};

// The time went on from `from` (or the music's frame before it, where a seek lands) no further
// than the music can have played since `since`, and the clock's lead on it.
void expectGoneOnFrom(float time, float from, const WallClock& since)
{
    EXPECT_GE(time, from - 1.0f / kRate);
    EXPECT_LE(time, from + since.seconds() + MusicClock::kLeadSeconds + 1e-4f);
}

// The time step of the frame after a seek: from the position read back, which the device may
// have moved on by a block within the seek, to the music's time at the frame.
void expectStepFromTheSeek(float step, const WallClock& since)
{
    EXPECT_GT(step, -MusicClock::kLeadSeconds);
    EXPECT_LE(step, since.seconds() + MusicClock::kLeadSeconds + 1e-4f);
}

// A working directory with a setup that plays "tune.wav" of the given length.
struct MusicRun : ::testing::Test {
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};

    // No sound card is needed, only a device that consumes the samples.
    MusicRun() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

    void writeSetup(float seconds, const std::string& extra = std::string())
    {
        SoundSpec spec;
        spec.format = SoundFormat::WAV;
        spec.sampleRate = kRate;
        spec.frames = static_cast<int>(seconds * kRate);
        dir.write("tune.wav", makeSound(spec));
        dir.write("setup.xml", "<demo><music filename=\"tune.wav\"/>" + extra + "</demo>");
    }
    // Opens the music as run does, and starts it.
    static void start(TestEngine& engine)
    {
        engine.setup(-1.0f);
        engine.attachDisplay();
        engine.openMusic(engine.mMusicFile);
        ASSERT_FALSE(engine.mNoSound);
        engine.mMusic.play();
        engine.mLength = engine.mMusic.getLength();
    }
};

TEST_F(MusicRun, MusicIsTheClockAndItsLengthTheDemosLength)
{
    writeSetup(2.0f);
    TestEngine engine;
    start(engine);
    EXPECT_FLOAT_EQ(engine.getLength(), 2.0f);
    // The position heard runs behind what the device took by the rest of a block (16 ms).
    ASSERT_TRUE(waitFor([&] { return engine.mMusic.getPosition() > 0.1f; }));
    engine.onDraw();
    EXPECT_GT(engine.mMusicTime, 0.05f);
    EXPECT_LE(engine.mMusicTime, engine.mMusic.getPosition());
    EXPECT_EQ(engine.getTime(), engine.mMusicTime);
}

TEST_F(MusicRun, SeekPositionsTheMusicAndTheStepStartsThere)
{
    writeSetup(2.0f);
    TestEngine engine;
    start(engine);
    WallClock sinceTheSeek;
    engine.seek(1.5f);
    expectGoneOnFrom(engine.mLastTime, 1.5f, sinceTheSeek);
    // The device may have taken a block or two since.
    EXPECT_GE(engine.mMusic.getPosition(), 1.5f);
    EXPECT_LE(engine.mMusic.getPosition(), 1.6f + sinceTheSeek.seconds());
    std::vector<zolvane::test::PassCall> calls;
    engine.addRecording("E", 0.0f, 10.0f, &calls);
    engine.onDraw();
    ASSERT_EQ(calls.size(), 8u);
    // The timer was set to the position read back: the step runs from there, not from 0.
    expectStepFromTheSeek(calls[0].step, sinceTheSeek);

    // A seek past the end is capped at the music's length.
    engine.seek(30.0f);
    EXPECT_NEAR(engine.mMusic.getPosition(), 2.0f, 0.01f);
    EXPECT_NEAR(engine.mOsdShownAt, 2.0f, 0.01f);
}

TEST_F(MusicRun, SpaceStopsAndResumesTheMusicAndMMutesIt)
{
    writeSetup(2.0f);
    TestEngine engine;
    start(engine);
    const zolvane::display::KeyEvent space = keyEvent(zolvane::display::KEY_SPACE);
    engine.onKeyDown(&space);
    const float held = engine.mMusic.getPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FLOAT_EQ(engine.mMusic.getPosition(), held);
    EXPECT_FALSE(engine.mMusic.isFinished());
    engine.onDraw(); // a paused music is no end
    engine.onKeyDown(&space);
    ASSERT_TRUE(waitFor([&] { return engine.mMusic.getPosition() > held; }));

    const zolvane::display::KeyEvent m = keyEvent('M');
    engine.onKeyDown(&m);
    EXPECT_TRUE(engine.mMuted);
}

// A frame that comes late (a second at a few frames a second), then Space: picture and music
// stand at the time of that frame, and both go on from it at the second Space.
TEST_F(MusicRun, PauseHoldsPictureAndMusicAtOneTimeAndBothGoOnFromIt)
{
    writeSetup(5.0f);
    TestEngine engine;
    start(engine);
    ASSERT_TRUE(waitFor([&] { return engine.mMusic.getPlayedPosition() > 0.2f; }));
    engine.onDraw();
    const float shown = engine.getTime();
    ASSERT_TRUE(waitFor([&] { return engine.mMusic.getPlayedPosition() > shown + 1.0f; }));

    const zolvane::display::KeyEvent space = keyEvent(zolvane::display::KEY_SPACE);
    const zolvane::display::KeyEvent p = keyEvent('P');
    engine.onKeyDown(&space);
    ASSERT_TRUE(engine.mPaused);
    // The picture's time, to the music's frame.
    const float frozen = engine.getTime();
    EXPECT_NEAR(frozen, shown, 1.0f / kRate);
    EXPECT_EQ(engine.mMusicTime, frozen);

    // A second of the music's time, with a frame in it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    engine.onDraw();
    EXPECT_EQ(engine.getTime(), frozen);
    EXPECT_EQ(engine.mMusicTime, frozen);
    {
        LogCapture log;
        engine.onKeyDown(&p);
        char printed[32];
        std::snprintf(printed, sizeof printed, "%f\n", static_cast<double>(frozen));
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_NE(log.lines()[0].find(std::string(", ") + printed), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[1].find(std::string("music ") + printed), std::string::npos) << log.lines()[1];
    }

    engine.onKeyDown(&space);
    WallClock sinceTheResume;
    engine.onDraw();
    EXPECT_FALSE(engine.mPaused);
    // No jump: the frame of the resume and the music there are at the frozen time, or as far
    // on as the music has since played.
    expectGoneOnFrom(engine.getTime(), frozen, sinceTheResume);
    expectGoneOnFrom(engine.mMusicTime, frozen, sinceTheResume);
    EXPECT_NEAR(engine.getTime(), engine.mMusicTime, MusicClock::kLeadSeconds);
}

TEST_F(MusicRun, EndWithLoopingStartsTheProgrammeOverWithTheMusic)
{
    writeSetup(0.5f, "<time loop=\"on\"/>");
    TestEngine engine;
    start(engine);
    std::vector<zolvane::test::PassCall> calls;
    // Drawn only near the start of the programme.
    engine.addRecording("E", -1.0f, 0.3f, &calls);
    WallClock sinceTheSeek;
    engine.seek(0.35f);
    engine.onDraw();
    expectGoneOnFrom(engine.getTime(), 0.35f, sinceTheSeek);
    EXPECT_TRUE(calls.empty());

    // Loop after loop: at every end the music, the clock and so the effects start over.
    for (int loop = 1; loop <= 2; ++loop) {
        ASSERT_TRUE(waitFor([&] { return engine.mMusic.isFinished(); })) << loop;
        calls.clear();
        WallClock sinceTheEnd;
        engine.onDraw();
        EXPECT_FALSE(engine.mRunEnded) << loop;
        // Back at the start (the device may have taken a block or two more since).
        EXPECT_LT(engine.mMusic.getPosition(), 0.1f + sinceTheEnd.seconds()) << loop;
        expectGoneOnFrom(engine.getTime(), 0.0f, sinceTheEnd);
        ASSERT_EQ(calls.size(), 8u) << loop;
        EXPECT_NEAR(calls[0].time, engine.getTime() + 1.0f, 1e-5f) << loop;
        // As after a seek: the step runs from the music's new position, not from the end.
        expectStepFromTheSeek(calls[0].step, sinceTheEnd);
        // The music plays on from the start: it is not left standing at its end.
        EXPECT_FALSE(engine.mMusic.isFinished()) << loop;
    }
}

TEST_F(MusicRun, EndWithoutLoopingDrawsTheFrameAndEndsTheLoop)
{
    writeSetup(0.1f);
    TestEngine engine;
    start(engine);
    std::vector<zolvane::test::PassCall> calls;
    // The clock has not been set: its time may still read 0.
    engine.addRecording("E", -1.0f, 10.0f, &calls);
    ASSERT_TRUE(waitFor([&] { return engine.mMusic.isFinished(); }));
    engine.onDraw();
    // A normal end: the frame is drawn and the loop stops after it; nothing ends the process.
    EXPECT_EQ(calls.size(), 8u);
    EXPECT_TRUE(engine.mRunEnded);
}

TEST_F(MusicRun, UnplayableMusicRunsSilently)
{
    dir.write("tune.wav", "not a sound at all");
    dir.write("setup.xml", "<demo><music filename=\"tune.wav\"/></demo>");
    TestEngine engine;
    engine.setup(-1.0f);
    testing::internal::CaptureStdout();
    engine.openMusic(engine.mMusicFile);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(engine.mNoSound);
    engine.attachDisplay();
    engine.seek(3.0f);
    engine.onDraw();
    EXPECT_FLOAT_EQ(engine.getTime(), 3.0f);
}

} // namespace
