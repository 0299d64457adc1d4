/*
 * Checks the music path from encoded bytes to the sound device. MusicSource decodes WAV, FLAC or
 * Vorbis bytes held in a File into interleaved float samples. MusicStream renders from a source
 * block by block, keeping a position and the frames played since the last block. MusicClock bends
 * the demo's stopwatch towards the music's time. Music plays a track through SDL, whose driver the
 * tests pick through environment variables: dummy for a real audio thread with no sound, disk to
 * capture every buffer in a file, and a nonexistent one to make setup fail. Generated signals come
 * from makeSound and are compared value by value with soundValue.
 */
#include "qrn_music.h"
#include "qrn_music_source.h"
#include "qrn_music_stream.h"

#include "ts_log_capture.h"
#include "ts_sound_writer.h"
#include "ts_temp_dir.h"
#include "ts_time_factor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using zolvane::quarnel::Music;
using zolvane::quarnel::MusicSource;
using zolvane::quarnel::MusicStream;
using zolvane::test::LogCapture;
using zolvane::test::makeSound;
using zolvane::test::SoundFormat;
using zolvane::test::SoundSpec;
using zolvane::test::soundValue;
using zolvane::test::TempDir;

namespace {

// Wraps a copy of the bytes in a FileObject with the given name, so each call gets its own buffer
// of exactly bytes.size() bytes.
zolvane::am::File fileOf(const std::string& bytes, const std::string& name = "music")
{
    unsigned char* data = nullptr;
    // An empty string passes a null data pointer with size 0 instead of allocating zero bytes.
    if (!bytes.empty()) {
        data = new unsigned char[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
    }
    return zolvane::am::File(new zolvane::am::FileObject(name, data, static_cast<int32_t>(bytes.size())));
}

// One generated track in the given format, under the default name "music".
zolvane::am::File soundFile(SoundFormat format, int sampleRate, int channels, int frames)
{
    return fileOf(makeSound(SoundSpec{format, sampleRate, channels, frames}));
}

// Used for parameterized test names and trace labels; "?" only for a value outside the three
// enumerators.
const char* formatName(SoundFormat format)
{
    switch (format) {
    case SoundFormat::WAV:
        return "wav";
    case SoundFormat::FLAC:
        return "flac";
    case SoundFormat::OGG:
        return "ogg";
    }
    return "?";
}

// Sets an environment variable for its lifetime, then restores the old value.
class ScopedEnv {
public:
    // Keeps the old value only if the variable was set, so the destructor can tell "restore" from
    // "remove"; setenv's last argument 1 overwrites.
    ScopedEnv(const char* name, const std::string& value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts the environment back as it was, so a driver chosen by one test never leaks into the
    // next.
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }
    // Not copyable: two copies would each restore the same variable in their destructors.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Kept as a pointer, not a copy: the name must outlive the object, which the string literals
    // used here do.
    const char* mName;
    std::optional<std::string> mOld;
};

// Polls the condition every 2 ms until it holds or the deadline passes, and returns false on
// timeout so the caller can ASSERT on the result instead of hanging.
template <typename Condition>
bool waitFor(Condition condition, double seconds = 5.0)
{
    auto end = zolvane::test::deadlineIn(std::chrono::duration<double>(seconds));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Renders the whole stream in blocks; bounded so that a stream that never ends fails instead
// of hanging.
std::vector<float> renderAll(MusicStream& stream, int block, int maxBlocks)
{
    std::vector<float> out;
    // Each render fills a whole block of block × channels samples, silence included, so the output
    // grows by a full block each round.
    std::vector<float> buffer(static_cast<size_t>(block * stream.getChannels()));
    // The loop stops after the block in which the stream stopped playing; for 1000 frames in
    // blocks of 300 that is 4 blocks, 1200 frames.
    for (int i = 0; i < maxBlocks && stream.isPlaying(); ++i) {
        stream.render(buffer.data(), block);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Decoding

struct FormatCase {
    // The encoding makeSound produces for this case.
    SoundFormat format;
    int sampleRate;
    int channels;
    int frames;
};

// Runs DecodesTheWholeTrack once for each FormatCase given to INSTANTIATE_TEST_SUITE_P.
class MusicSourceFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MusicSourceFormats, DecodesTheWholeTrack)
{
    const FormatCase c = GetParam();
    const zolvane::am::File file = soundFile(c.format, c.sampleRate, c.channels, c.frames);
    LogCapture log;
    MusicSource source;
    ASSERT_TRUE(source.decode(file));
    // The streamed message is only evaluated on failure, so lines()[0] is read only when the log
    // is not empty.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    EXPECT_EQ(source.getChannels(), c.channels);
    EXPECT_EQ(source.getSampleRate(), c.sampleRate);
    EXPECT_EQ(source.getFrames(), c.frames);

    // Lossless formats come back exactly; Vorbis close to the signal.
    double error = 0.0;
    int mismatches = 0;
    for (int f = 0; f < c.frames; ++f)
        for (int ch = 0; ch < c.channels; ++ch) {
            float got = source.getSamples()[f * c.channels + ch];
            error += std::fabs(got - soundValue(f, ch));
            mismatches += got != soundValue(f, ch);
        }
    // Vorbis passes on a mean error below 0.05 per sample; WAV and FLAC must match every sample
    // bit for bit.
    if (c.format == SoundFormat::OGG)
        EXPECT_LT(error / (c.frames * c.channels), 0.05);
    else
        EXPECT_EQ(mismatches, 0);
}

// One case per format, so the names built from formatName stay unique.
INSTANTIATE_TEST_SUITE_P(Formats, MusicSourceFormats,
                         ::testing::Values(FormatCase{SoundFormat::WAV, 8000, 1, 5000},
                                           FormatCase{SoundFormat::FLAC, 22050, 2, 12345},
                                           FormatCase{SoundFormat::OGG, 44100, 2, 20000}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             return std::string(formatName(info.param.format));
                         });

TEST(MusicSource, RefusesBytesWithoutPlayableSound)
{
    const std::string wav = makeSound(SoundSpec{SoundFormat::WAV, 8000, 1, 100});
    const std::string ogg = makeSound(SoundSpec{SoundFormat::OGG, 8000, 1, 8000});
    // A fixed seed keeps the random bytes the same on every run.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());

    struct Case {
        const char* what;
        zolvane::am::File file;
    } cases[] = {
        {"null handle", zolvane::am::File()},
        {"empty file", fileOf("")},
        {"text", fileOf("this is not a sound file at all, just some words\n")},
        {"random bytes", fileOf(noise)},
        {"wav header without frames", fileOf(wav.substr(0, 44))},
        {"ogg cut inside its headers", fileOf(ogg.substr(0, ogg.size() / 3))},
        {"9 bytes of a wav", fileOf(wav.substr(0, 9))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        MusicSource source;
        // Every refusal must also leave the source empty: zero frames and a zero sample rate.
        EXPECT_FALSE(source.decode(c.file));
        EXPECT_EQ(source.getFrames(), 0);
        EXPECT_EQ(source.getSampleRate(), 0);
    }
}

TEST(MusicSource, RefusesSampleRatesNoDeviceRunsInRealTime)
{
    struct Case {
        int rate;
        bool accepted;
    } cases[] = {{999, false}, {1000, true}, {768000, true}, {768001, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        MusicSource source;
        EXPECT_EQ(source.decode(soundFile(SoundFormat::WAV, c.rate, 1, 64)), c.accepted);
    }
}

TEST(MusicSource, DamagedTrackKeepsTheFramesBeforeTheDamage)
{
    // 40000 stereo frames; cutting the file in half leaves a valid start followed by a stream that
    // ends mid-data.
    const std::string flac = makeSound(SoundSpec{SoundFormat::FLAC, 8000, 2, 40000});
    LogCapture log;
    MusicSource source;
    ASSERT_TRUE(source.decode(fileOf(flac.substr(0, flac.size() / 2))));
    EXPECT_GT(source.getFrames(), 0);
    EXPECT_LT(source.getFrames(), 40000);
    EXPECT_TRUE(log.contains("[warning][decode], Music decoding stopped at frame")) << log.lines().size();
    // Spot-checks every 997th kept frame on channel 1, at index f × 2 + 1 of the interleaved
    // samples.
    for (int f = 0; f < source.getFrames(); f += 997)
        EXPECT_EQ(source.getSamples()[f * 2 + 1], soundValue(f, 1)) << f;
}

TEST(MusicSource, HeaderClaimingAHugeLengthDecodesWhatIsThere)
{
    std::string flac = makeSound(SoundSpec{SoundFormat::FLAC, 8000, 2, 4000});
    // STREAMINFO's 36-bit total sample count: the low nibble of byte 13 and bytes 14 to 17 of
    // the block that follows "fLaC" and the 4-byte block header.
    ASSERT_EQ(flac.compare(0, 4, "fLaC"), 0);
    // The offset 8 skips the 4 bytes of "fLaC" and the 4-byte block header; setting these 4 bits
    // and the next 4 bytes to all ones gives the largest 36-bit count, 68719476735, the number the
    // log line below expects.
    flac[8 + 13] = static_cast<char>(flac[8 + 13] | 0x0F);
    for (int i = 14; i < 18; ++i)
        flac[8 + i] = static_cast<char>(0xFF);
    LogCapture log;
    MusicSource source;
    // Decoding still succeeds and stops at the 4000 frames actually present rather than trusting
    // the header's length.
    ASSERT_TRUE(source.decode(fileOf(flac)));
    EXPECT_EQ(source.getFrames(), 4000);
    EXPECT_TRUE(log.contains("Music decoding stopped at frame 4000 of 68719476735")) << log.lines().size();
    EXPECT_EQ(source.getSamples()[3999 * 2], soundValue(3999, 0));
}

TEST(MusicSource, TrackLongerThanTheLimitIsCut)
{
    const zolvane::am::File file = soundFile(SoundFormat::WAV, 8000, 2, 1000);
    struct Case {
        int64_t maxSamples;
        int32_t frames;
        bool warned;
    } cases[] = {{2000, 1000, false}, {1999, 999, true}, {600, 300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSamples);
        LogCapture log;
        MusicSource source;
        ASSERT_TRUE(source.decode(file, c.maxSamples));
        EXPECT_EQ(source.getFrames(), c.frames);
        EXPECT_EQ(log.contains("Music is longer than"), c.warned);
        EXPECT_EQ(source.getSamples()[(c.frames - 1) * 2], soundValue(c.frames - 1, 0));
    }
}

// Cut and damaged files of every format either refuse to open or play to an end: no crash,
// no endless stream.
TEST(MusicSource, TruncatedAndCorruptedFilesNeverPlayForever)
{
    for (SoundFormat format : {SoundFormat::WAV, SoundFormat::FLAC, SoundFormat::OGG}) {
        const std::string good = makeSound(SoundSpec{format, 8000, 2, 6000});
        std::vector<std::string> variants;
        // Fifteen prefixes of the file, from 1/16 to 15/16 of its length.
        for (int part = 1; part < 16; ++part)
            variants.push_back(good.substr(0, good.size() * part / 16));
        // Seeded by the file's size, so each format gets its own reproducible damage.
        std::mt19937 random(static_cast<unsigned>(good.size()));
        for (int i = 0; i < 24; ++i) {
            std::string damaged = good;
            // Overwrites 1 to 6 random bytes, cycling with i, in each of 24 copies.
            for (int flips = 0; flips < 1 + i % 6; ++flips)
                damaged[random() % damaged.size()] = static_cast<char>(random());
            variants.push_back(damaged);
        }
        for (size_t i = 0; i < variants.size(); ++i) {
            SCOPED_TRACE(std::string(formatName(format)) + " variant " + std::to_string(i));
            LogCapture log;
            MusicSource source;
            // Refusing to decode is an allowed outcome; only a source that opened must then play
            // to its end.
            if (!source.decode(fileOf(variants[i])))
                continue;
            ASSERT_GT(source.getFrames(), 0);
            MusicStream stream(source);
            stream.setPlaying(true);
            // Enough blocks to cover every frame plus two more, so a stream that does not stop
            // fails the check below instead of rendering forever.
            const int blocks = source.getFrames() / 256 + 2;
            renderAll(stream, 256, blocks);
            EXPECT_FALSE(stream.isPlaying());
            EXPECT_EQ(stream.getPosition(), source.getFrames());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The stream the audio thread pulls

class MusicStreamTest : public ::testing::Test {
protected:
    // 1000 stereo frames at 8000 Hz, decoded fresh for each stream test.
    void SetUp() override { ASSERT_TRUE(mSource.decode(soundFile(SoundFormat::WAV, 8000, 2, 1000))); }

    MusicSource mSource;
};

TEST_F(MusicStreamTest, RendersTheTrackThenSilenceAndStops)
{
    MusicStream stream(mSource);
    stream.setPlaying(true);
    std::vector<float> out = renderAll(stream, 300, 10);
    // Four blocks of 300 frames: 1000 of track and 200 of trailing silence.
    ASSERT_EQ(out.size(), 4u * 300 * 2);
    for (int f = 0; f < 1200; ++f)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(out[f * 2 + c], f < 1000 ? soundValue(f, c) : 0.0f) << f;
    EXPECT_EQ(stream.getPosition(), 1000);
    EXPECT_FALSE(stream.isPlaying());

    // Ended: silence, the position stays at the end.
    std::vector<float> more(64 * 2, 1.0f);
    stream.render(more.data(), 64);
    EXPECT_EQ(more, std::vector<float>(64 * 2, 0.0f));
    EXPECT_EQ(stream.getPosition(), 1000);
}

// A new stream renders silence until setPlaying(true), without advancing a position set in the
// meantime.
TEST_F(MusicStreamTest, StoppedStreamRendersSilenceAndKeepsItsPosition)
{
    MusicStream stream(mSource);
    stream.setPosition(250);
    std::vector<float> out(100 * 2, 1.0f);
    stream.render(out.data(), 100);
    EXPECT_EQ(out, std::vector<float>(100 * 2, 0.0f));
    EXPECT_EQ(stream.getPosition(), 250);

    stream.setPlaying(true);
    stream.render(out.data(), 100);
    EXPECT_EQ(out[0], soundValue(250, 0));
    // 250 plus the 100 frames of this block.
    EXPECT_EQ(stream.getPosition(), 350);
}

TEST_F(MusicStreamTest, SeekIsExactToTheFrameAndCapped)
{
    struct Case {
        int32_t seek;
        int32_t position;
    } cases[] = {{0, 0}, {1, 1}, {777, 777}, {999, 999}, {1000, 1000}, {1005, 1000}, {-3, 0}};
    // One stream for every case; reaching frame 1000 stops it, which is why each case starts it
    // again after seeking.
    MusicStream stream(mSource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seek);
        stream.setPosition(c.seek);
        stream.setPlaying(true);
        EXPECT_EQ(stream.getPosition(), c.position);
        float out[4 * 2];
        stream.render(out, 4);
        EXPECT_EQ(out[0], c.position < 1000 ? soundValue(c.position, 0) : 0.0f);
        EXPECT_EQ(out[1], c.position < 1000 ? soundValue(c.position, 1) : 0.0f);
        // The position advances by the 4 frames rendered but never past the last frame.
        EXPECT_EQ(stream.getPosition(), std::min(c.position + 4, 1000));
    }
}

TEST_F(MusicStreamTest, VolumeScalesTheOutputWhileThePositionRuns)
{
    MusicStream stream(mSource);
    stream.setPlaying(true);
    std::vector<float> out(10 * 2);
    stream.setVolume(0.0f);
    stream.render(out.data(), 10);
    EXPECT_EQ(out, std::vector<float>(10 * 2, 0.0f));
    // Volume only scales the samples; the position still advances by the 10 frames.
    EXPECT_EQ(stream.getPosition(), 10);
    stream.setVolume(1.0f);
    stream.render(out.data(), 10);
    EXPECT_EQ(out[0], soundValue(10, 0));
    // Index 19 is the last sample of the block: frame 10 + 9 = 19, channel 1.
    EXPECT_EQ(out[19], soundValue(19, 1));
}

TEST_F(MusicStreamTest, PlayedFramesRunThroughTheLastBlockAtTheTracksRate)
{
    // 8000 frames a second: a block of 400 frames lasts 50 ms.
    MusicStream stream(mSource);
    stream.setPlaying(true);
    std::vector<float> out(400 * 2);
    // The third argument is the time in seconds the block was taken; 400 frames at 8000 Hz cover
    // the 50 ms between these two calls.
    stream.render(out.data(), 400, 100.0);
    stream.render(out.data(), 400, 100.05);
    struct Case {
        double at;
        double frames;
    } cases[] = {
        // Before the block was taken (a reading older than it), when it was, part way, all of
        // it and long after: the device never plays more than it got.
        {99.0, 400.0}, {100.05, 400.0}, {100.06, 480.0}, {100.1, 800.0}, {130.0, 800.0},
    };
    // At 100.06, 0.01 s into the second block, 0.01 × 8000 = 80 frames past its start at 400 gives
    // 480; from 100.1 on, the cap is the 800 frames rendered.
    for (const Case& c : cases)
        EXPECT_NEAR(stream.getPlayedFrames(c.at), c.frames, 1e-6) << c.at;

    // A seek counts from the new frame at once; a stopped stream stands where it is.
    stream.setPosition(600);
    EXPECT_EQ(stream.getPlayedFrames(100.07), 600.0);
    stream.setPlaying(false);
    stream.render(out.data(), 400, 100.1);
    EXPECT_EQ(stream.getPlayedFrames(100.2), 600.0);

    // The end of the track: the last block holds the frames up to it.
    stream.setPlaying(true);
    stream.render(out.data(), 400, 101.0);
    EXPECT_NEAR(stream.getPlayedFrames(101.02), 760.0, 1e-6);
    EXPECT_EQ(stream.getPlayedFrames(102.0), 1000.0);
    EXPECT_FALSE(stream.isPlaying());
}

// ---------------------------------------------------------------------------------------------
// The demo's clock on the music

TEST(MusicClock, TakesUpSmallDifferencesSmoothlyAndLargeOnesAtOnce)
{
    // Each case is a stopwatch reading, the music's time, the seconds since the previous call and
    // the time follow should return.
    struct Case {
        const char* what;
        float stopwatch;
        float music;
        double elapsed;
        float expected;
    } cases[] = {
        {"agree", 10.0f, 10.0f, 0.02, 10.0f},
        // A fifth of the slew time: a fifth of the difference.
        {"music ahead", 10.0f, 10.1f, 0.05, 10.02f},
        {"music behind", 10.0f, 9.98f, 0.05, 9.996f},
        // Never more than the lead ahead of it.
        {"music further behind", 10.0f, 9.9f, 0.05, 9.94f},
        {"a long frame takes it all", 10.0f, 10.1f, 0.5, 10.1f},
        {"just below the jump", 10.0f, 10.19f, 0.025, 10.019f},
        {"the jump", 10.0f, 10.25f, 0.02, 10.25f},
        // The process stopped for 3 s, the music with it: the stopwatch ran on.
        {"stopped process", 23.0f, 20.0f, 3.0, 20.0f},
        // The output stalled for a second while frames went on; a frame of a stall.
        {"stalled output", 31.0f, 30.0f, 0.02, 30.0f},
        {"the music stands", 30.1f, 30.0f, 0.02, 30.04f},
        {"the clock went back", 10.0f, 10.1f, -1.0, 10.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zolvane::quarnel::MusicClock clock;
        // The first reading takes the music's time, whatever the stopwatch says.
        EXPECT_EQ(clock.follow(c.stopwatch + 5.0f, c.stopwatch, 1000.0), c.stopwatch);
        EXPECT_NEAR(clock.follow(c.stopwatch, c.music, 1000.0 + c.elapsed), c.expected, 1e-4f);
    }
}

TEST(MusicClock, StaysOnAMusicThatRunsSlowerOrFasterWithoutGoingBack)
{
    // The dummy output of a loaded machine plays some 10 % slower than the clock, a real one
    // a little off too; 60 frames a second for a minute, the stopwatch as the engine keeps it.
    for (const double speed : {0.9, 0.97, 1.03, 1.1}) {
        SCOPED_TRACE(speed);
        zolvane::quarnel::MusicClock clock;
        // Each frame feeds the stopwatch as the last shown time plus one frame, as the engine
        // would advance it.
        const double step = 1.0 / 60.0;
        float shown = clock.follow(0.0f, 0.0f, 0.0);
        float worst = 0.0f;
        for (int frame = 1; frame <= 3600; ++frame) {
            const double now = frame * step;
            const float music = static_cast<float>(now * speed);
            const float next = clock.follow(shown + static_cast<float>(step), music, now);
            // Strictly greater: the shown time must move forward on every frame even while it
            // pulls towards a slower or faster music.
            ASSERT_GT(next, shown) << frame;
            shown = next;
            worst = std::max(worst, std::fabs(shown - music));
        }
        EXPECT_LT(worst, 0.05f);
    }
}

TEST(MusicClock, WaitsForAMusicThatStandsAndGoesOnWithIt)
{
    // A quarter second of music, then the output takes nothing for half a second (a stalled
    // audio thread), then it plays on.
    zolvane::quarnel::MusicClock clock;
    const double step = 1.0 / 60.0;
    float shown = clock.follow(10.0f, 10.0f, 0.0);
    for (int frame = 1; frame <= 90; ++frame) {
        const double now = frame * step;
        // Music time runs for 0.25 s, stands until 0.75 s, then runs again; at frame 90, now 1.5,
        // it is 10 + 0.25 + 0.75 = 11.0.
        const float music = 10.0f + static_cast<float>(std::min(now, 0.25) + std::max(0.0, now - 0.75));
        const float next = clock.follow(shown + static_cast<float>(step), music, now);
        // Never backwards, and never further ahead of the music than kLeadSeconds.
        ASSERT_GE(next, shown) << frame;
        ASSERT_LE(next, music + zolvane::quarnel::MusicClock::kLeadSeconds + 1e-4f) << frame;
        shown = next;
    }
    EXPECT_NEAR(shown, 11.0f, 0.05f);
}

// ---------------------------------------------------------------------------------------------
// The player on SDL's dummy driver: a real audio thread, no sound

class MusicTest : public ::testing::Test {
protected:
    // Every MusicTest runs on SDL's dummy driver, restored when the fixture is destroyed.
    ScopedEnv mDriver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(MusicTest, SetupGivesLengthInSecondsForEachFormat)
{
    for (SoundFormat format : {SoundFormat::WAV, SoundFormat::FLAC, SoundFormat::OGG}) {
        SCOPED_TRACE(formatName(format));
        Music music;
        ASSERT_TRUE(music.setup(soundFile(format, 22050, 2, 33075)));
        // 33075 frames at 22050 Hz last 1.5 s.
        EXPECT_FLOAT_EQ(music.getLength(), 1.5f);
        EXPECT_EQ(music.getPosition(), 0.0f);
    }
}

TEST_F(MusicTest, SetPositionTakesTheWholeFrameAndCapsAtTheLength)
{
    // 10 s at 8000 Hz.
    Music music;
    ASSERT_TRUE(music.setup(soundFile(SoundFormat::WAV, 8000, 1, 80000)));
    struct Case {
        float seconds;
        int frame;
    } cases[] = {
        {12.0f, 80000},   {0.5f, 4000}, {0.00019f, 1}, {10.0f, 80000},
        {9.9999f, 79999}, {0.0f, 0},    {-3.0f, 0},    {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        music.setPosition(c.seconds);
        // The reported position is exactly the frame over the sample rate.
        EXPECT_EQ(music.getPosition(), static_cast<float>(c.frame) / 8000.0f);
    }
}

TEST_F(MusicTest, PlayRunsThePositionAndPauseHoldsIt)
{
    Music music;
    // 30 s of track, long enough that it cannot finish during the test.
    ASSERT_TRUE(music.setup(soundFile(SoundFormat::OGG, 8000, 1, 8000 * 30)));
    music.play();
    EXPECT_FALSE(music.isFinished());
    ASSERT_TRUE(waitFor([&] { return music.getPosition() > 0.05f; }));

    music.pause(true);
    EXPECT_FALSE(music.isFinished());
    const float held = music.getPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    // Paused for 80 ms, the position must not move at all.
    EXPECT_EQ(music.getPosition(), held);

    // A seek while paused moves the position but does not start the stream.
    music.setPosition(2.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(music.getPosition(), 2.0f);

    music.pause(false);
    EXPECT_FALSE(music.isFinished());
    ASSERT_TRUE(waitFor([&] { return music.getPosition() > 2.05f; }));
}

TEST_F(MusicTest, FinishesAtTheEndAndPlaysAgainWhenRepositioned)
{
    Music music;
    // 800 frames at 8000 Hz is 0.1 s, so the track finishes quickly.
    ASSERT_TRUE(music.setup(soundFile(SoundFormat::WAV, 8000, 1, 800)));
    music.play();
    ASSERT_TRUE(waitFor([&] { return music.isFinished(); }));
    EXPECT_EQ(music.getPosition(), music.getLength());

    // The engine's loop: back to 0 and the music runs again.
    music.setPosition(0.0f);
    // Seeking back from the end clears the finished state and plays again, since the player was
    // not paused.
    EXPECT_FALSE(music.isFinished());
    ASSERT_TRUE(waitFor([&] { return music.isFinished(); }));
    EXPECT_EQ(music.getPosition(), music.getLength());

    // Paused at the end: repositioning keeps it paused.
    music.pause(true);
    music.setPosition(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(music.getPosition(), 0.0f);
    EXPECT_FALSE(music.isFinished());
}

TEST_F(MusicTest, SeeksWhileTheAudioThreadRunsLandOnTheFrame)
{
    Music music;
    ASSERT_TRUE(music.setup(soundFile(SoundFormat::WAV, 8000, 2, 8000 * 60)));
    music.play();
    std::mt19937 random(3);
    // A 60 s track and seeks up to 59 s, seeded so the 300 positions repeat on every run.
    std::uniform_real_distribution<float> seconds(0.0f, 59.0f);
    for (int i = 0; i < 300; ++i) {
        const float t = seconds(random);
        const auto seeking = std::chrono::steady_clock::now();
        music.setPosition(t);
        // The seek lands on the whole frame below t, as in
        // SetPositionTakesTheWholeFrameAndCapsAtTheLength.
        const float expected = std::floor(8000.0 * t) / 8000.0f;
        const float position = music.getPosition();
        const float since = std::chrono::duration<float>(std::chrono::steady_clock::now() - seeking).count();
        // The audio thread may have taken a buffer or two since, and played on for as long as
        // a busy machine held the test up.
        ASSERT_GE(position, expected) << t;
        ASSERT_LE(position, expected + 0.5f + since) << t;
    }
    EXPECT_FALSE(music.isFinished());
}

TEST_F(MusicTest, SetupAgainAndDestroyWhilePlaying)
{
    Music music;
    ASSERT_TRUE(music.setup(soundFile(SoundFormat::WAV, 8000, 1, 8000)));
    music.play();
    ASSERT_TRUE(waitFor([&] { return music.getPosition() > 0.0f; }));
    // A new track replaces the playing one and starts stopped.
    ASSERT_TRUE(music.setup(soundFile(SoundFormat::FLAC, 16000, 2, 48000)));
    // 48000 frames at 16000 Hz last 3 s.
    EXPECT_FLOAT_EQ(music.getLength(), 3.0f);
    EXPECT_EQ(music.getPosition(), 0.0f);
    music.play();
    ASSERT_TRUE(waitFor([&] { return music.getPosition() > 0.0f; }));
    // The destructor closes the device while its thread is pulling the stream.
}

TEST_F(MusicTest, KeepsItsOwnReferenceToTheBytes)
{
    Music music;
    zolvane::am::File file = soundFile(SoundFormat::WAV, 8000, 1, 800);
    ASSERT_TRUE(music.setup(file));
    // Two references: the test's handle and the one the player holds.
    EXPECT_EQ(file.useCount(), 2);
    // Dropping the test's handle must not stop the player from reaching the end of the track.
    file.release();
    music.play();
    ASSERT_TRUE(waitFor([&] { return music.isFinished(); }));
}

TEST_F(MusicTest, LeavesTheProcessSignalHandlersAlone)
{
    const int signals[] = {SIGINT, SIGTERM};
    struct sigaction before[2]{};
    // sigaction with a null new action only reads the current handler.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(sigaction(signals[i], nullptr, &before[i]), 0);
    Music music;
    ASSERT_TRUE(music.setup(soundFile(SoundFormat::WAV, 8000, 1, 800)));
    for (int i = 0; i < 2; ++i) {
        struct sigaction after {};
        ASSERT_EQ(sigaction(signals[i], nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << signals[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Failures of setup

TEST(MusicSetup, NoSoundDeviceLogsAndLeavesAHarmlessPlayer)
{
    // A driver name SDL cannot open, so setup fails to get a device.
    ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
    LogCapture log;
    ::testing::internal::CaptureStdout();
    Music music;
    EXPECT_FALSE(music.setup(soundFile(SoundFormat::WAV, 8000, 1, 800)));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 is a prefix check: the message must start with this text followed by
    // its source location.
    EXPECT_EQ(log.lines()[0].rfind("[error][setup], No sound device!\n (qrn_music.cpp:", 0), 0u) << log.lines()[0];

    // The engine stops calling a player that failed; calls are harmless all the same.
    music.play();
    music.setPosition(3.0f);
    music.setMute(true);
    music.pause(true);
    EXPECT_EQ(music.getPosition(), 0.0f);
    EXPECT_EQ(music.getLength(), 0.0f);
    music.close();
}

TEST(MusicSetup, UnplayableFilesPrintWhyAndFail)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    struct Case {
        const char* what;
        zolvane::am::File file;
        const char* printed;
    } cases[] = {
        {"null handle", zolvane::am::File(), "Could not open file ''\n"},
        {"not a sound", fileOf("RIFF....WAVEjunk", "tune.wav"), "Could not open file 'tune.wav'\n"},
        // SDL plays at most 8 channels.
        {"nine channels", soundFile(SoundFormat::WAV, 8000, 9, 100), "Could not open sound!, muting\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        ::testing::internal::CaptureStdout();
        Music music;
        // Each failed setup leaves a length of 0.
        EXPECT_FALSE(music.setup(c.file));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(music.getLength(), 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// What reaches the device: SDL's disk driver writes every buffer it pulls into a file

class MusicOutputTest : public ::testing::Test {
protected:
    // Runs before(music), play, during(music), waits for the end and returns the float
    // samples the device got.
    template <typename Before, typename During>
    std::vector<float> played(const zolvane::am::File& file, Before before, During during)
    {
        {
            // The disk driver writes each buffer it pulls to out.raw in the temporary directory.
            ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            ScopedEnv output("SDL_DISKAUDIOFILE", mDir.file("out.raw"));
            // 1 ms per buffer: many times faster than real time.
            ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
            // Kept inside the inner scope, so the player is destroyed and the environment restored
            // before the output file is read.
            Music music;
            EXPECT_TRUE(music.setup(file));
            before(music);
            music.play();
            during(music);
            EXPECT_TRUE(waitFor([&] { return music.isFinished(); }));
            EXPECT_EQ(music.getPosition(), music.getLength());
        }
        const std::string raw = mDir.read("out.raw");
        // The raw bytes are read as floats; a trailing partial float is dropped by the integer
        // division.
        std::vector<float> samples(raw.size() / sizeof(float));
        std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
        return samples;
    }

    // The same run with nothing done after play.
    template <typename Before>
    std::vector<float> played(const zolvane::am::File& file, Before before)
    {
        return played(file, before, [](Music&) {});
    }

    // Checks that the frames that are not silent are the track from a frame on, each once, in
    // order; returns how many there are. The test signal is never 0.
    static int trackFrames(const std::vector<float>& samples, int channels, int from)
    {
        int frames = 0;
        // Steps frame by frame; a trailing partial frame is ignored by the bound i + channels <=
        // size.
        for (size_t i = 0; i + channels <= samples.size(); i += channels) {
            bool silent = true;
            // A frame counts as silence only if every channel is exactly 0.
            for (int c = 0; c < channels; ++c)
                silent = silent && samples[i + c] == 0.0f;
            if (silent)
                continue;
            for (int c = 0; c < channels; ++c)
                EXPECT_EQ(samples[i + c], soundValue(from + frames, c)) << "frame " << from + frames;
            ++frames;
        }
        return frames;
    }

    TempDir mDir;
};

TEST_F(MusicOutputTest, DeviceGetsEveryFrameOfTheTrackOnce)
{
    std::vector<float> out = played(soundFile(SoundFormat::WAV, 8000, 2, 2000), [](Music&) {});
    EXPECT_EQ(trackFrames(out, 2, 0), 2000);
}

TEST_F(MusicOutputTest, PlayStartsAtTheFrameSetBefore)
{
    std::vector<float> out = played(soundFile(SoundFormat::FLAC, 8000, 2, 2000),
                                    [](Music& music) { music.setPosition(0.1f); });
    // 0.1 s at 8000 Hz starts the output at frame 800, leaving 2000 − 800 = 1200 frames.
    EXPECT_EQ(trackFrames(out, 2, 800), 1200);
}

TEST_F(MusicOutputTest, PauseStopsTheOutputAndResumeGoesOnFromThere)
{
    int pauses = 0;
    std::vector<float> out = played(
        soundFile(SoundFormat::WAV, 8000, 1, 16000), [](Music&) {},
        [&](Music& music) {
            // Pauses for 20 ms once past 0.3 s and once past 1.1 s of the 2 s track.
            for (float at : {0.3f, 1.1f}) {
                ASSERT_TRUE(waitFor([&] { return music.getPosition() > at; }));
                music.pause(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                music.pause(false);
                ++pauses;
            }
        });
    EXPECT_EQ(pauses, 2);
    // Pauses may only add silence: all 16000 frames still arrive, once each and in order.
    EXPECT_EQ(trackFrames(out, 1, 0), 16000);
}

TEST_F(MusicOutputTest, MuteSilencesAndUnmuteRestoresFullVolume)
{
    const zolvane::am::File file = soundFile(SoundFormat::WAV, 8000, 1, 1500);
    std::vector<float> muted = played(file, [](Music& music) { music.setMute(true); });
    EXPECT_FALSE(muted.empty());
    // Muted, the device still gets buffers but none of them hold a track frame.
    EXPECT_EQ(trackFrames(muted, 1, 0), 0);

    std::vector<float> restored = played(file, [](Music& music) {
        // Mute then unmute before play: every frame must arrive at its exact value, so unmuting
        // restores full volume.
        music.setMute(true);
        music.setMute(false);
    });
    EXPECT_EQ(trackFrames(restored, 1, 0), 1500);
}

} // namespace
