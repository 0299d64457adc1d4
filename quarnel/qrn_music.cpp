/*
 * Plays one decoded music file through an audio device. setup probes the device, decodes the file
 * into a MusicSource, wraps it in a MusicStream and opens the device with that stream. Any failure
 * releases everything and returns false, after which the calls do nothing or return 0. Calls that
 * change or read the stream's playing state or position hold the device's lock, because an audio
 * thread reads the stream. Playback begins only with play or pause(false); before that,
 * setPosition leaves the stream stopped.
 */
#include "qrn_music.h"

#include "qrn_music_device.h"
#include "qrn_music_source.h"
#include "qrn_music_stream.h"

#include "zlv_system.h"

#include <cstdio>
#include <mutex>

namespace zolvane::quarnel {

Music::Music() : mLength(0), mSampleRate(0), mPaused(false), mStarted(false)
{
}

Music::~Music()
{
    release();
}

void Music::release()
{
    // The device first: once it is closed no audio thread reads the stream or the samples.
    mDevice.reset();
    mStream.reset();
    mSource.reset();
    mFile.release();
    mLength = 0;
    mSampleRate = 0;
    mPaused = false;
    mStarted = false;
}

bool Music::setup(const am::File& file)
{
    // A second setup replaces the first entirely.
    release();

    mDevice = std::make_unique<AudioDevice>();
    if (!mDevice->probe()) {
        ZLV_LOG("error", "Quarnel", "No sound device!\n");
        release();
        return false;
    }

    mFile = file;
    mSource = std::make_unique<MusicSource>();
    if (!mSource->decode(mFile)) {
        std::printf("Could not open file '%s'\n", mFile.isNull() ? "" : mFile->getName().c_str());
        release();
        return false;
    }
    mSampleRate = mSource->getSampleRate();
    mLength = mSource->getFrames();

    mStream = std::make_unique<MusicStream>(*mSource);
    if (!mDevice->open(mSampleRate, *mStream)) {
        std::printf("Could not open sound!, muting\n");
        release();
        return false;
    }
    return true;
}

void Music::play()
{
    pause(false);
}

void Music::pause(bool on)
{
    mPaused = on;
    if (!on)
        mStarted = true;
    if (!mStream)
        return;
    std::lock_guard<AudioDevice> lock(*mDevice);
    mStream->setPlaying(!on);
}

void Music::setMute(bool on)
{
    if (mStream)
        mStream->setVolume(on ? 0.0f : 1.0f);
}

float Music::getPosition() const
{
    if (!mStream || mSampleRate <= 0)
        return 0.0f;
    return static_cast<float>(mStream->getPosition()) / static_cast<float>(mSampleRate);
}

void Music::setPosition(float seconds)
{
    if (!mStream)
        return;
    const double frames = static_cast<double>(mSampleRate) * static_cast<double>(seconds);
    // Also catches NaN.
    int32_t frame = 0;
    // At 44100 Hz, 2.5 s becomes frame 110250. Past the end it is clamped to mLength, and negative
    // times give 0.
    if (frames >= static_cast<double>(mLength))
        frame = mLength;
    else if (frames > 0.0)
        frame = static_cast<int32_t>(frames);

    std::lock_guard<AudioDevice> lock(*mDevice);
    mStream->setPosition(frame);
    // A stream that stopped playing is set playing again, unless playback never started or is
    // paused.
    if (mStarted && !mPaused)
        mStream->setPlaying(true);
}

float Music::getLength() const
{
    if (mSampleRate <= 0)
        return 0.0f;
    return static_cast<float>(mLength) / static_cast<float>(mSampleRate);
}

float Music::getPlayedPosition() const
{
    if (!mStream || mSampleRate <= 0)
        return 0.0f;
    double frames = 0.0;
    {
        std::lock_guard<AudioDevice> lock(*mDevice);
        // Played frames are measured against MusicClock::now, the same clock the engine passes to
        // MusicClock::follow.
        frames = mStream->getPlayedFrames(MusicClock::now());
    }
    return static_cast<float>(frames / static_cast<double>(mSampleRate));
}

bool Music::isFinished() const
{
    // With no stream, or one that is not playing, this is true unless paused. That includes after
    // a failed setup, and before play when not paused.
    return !(mStream && mStream->isPlaying()) && !mPaused;
}

void Music::close()
{
}

} // namespace zolvane::quarnel
