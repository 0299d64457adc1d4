/*
 * Plays the decoded track from the source's samples and records the span and time of each rendered
 * block. From that record getPlayedFrames estimates how far the listener has heard. Even a paused
 * render updates that record.
 */
#include "qrn_music_stream.h"

#include "qrn_music.h"
#include "qrn_music_source.h"

#include <algorithm>

namespace zolvane::quarnel {

MusicStream::MusicStream(const MusicSource& source)
    : mSamples(source.getSamples()), mChannels(source.getChannels()), mSampleRate(source.getSampleRate()),
      mLength(source.getFrames()), mPosition(0), mPlaying(false), mVolume(1.0f)
{
}

void MusicStream::render(float* out, int frames)
{
    render(out, frames, MusicClock::now());
}

void MusicStream::render(float* out, int frames, double now)
{
    int32_t taken = 0;
    // Read once, so the copy, the advance and the block record all use the same start.
    const int32_t position = mPosition.load();
    if (mPlaying.load()) {
        // Example: length 1000, position 900, 256 frames asked: 100 are taken, the remaining 156
        // are silence, and the stream stops.
        taken = static_cast<int32_t>(std::min<int64_t>(std::max(frames, 0), mLength - position));
        const float volume = mVolume.load();
        const float* in = mSamples + int64_t(position) * mChannels;
        const int64_t count = int64_t(taken) * mChannels;
        for (int64_t i = 0; i < count; ++i)
            out[i] = in[i] * volume;
        mPosition.store(position + taken);
        if (position + taken >= mLength)
            mPlaying.store(false);
    }
    // Recorded even while paused, with an empty block, so the played frames stay at the position.
    mBlockFrom = position;
    mBlockTo = position + taken;
    mBlockAt = now;
    std::fill(out + int64_t(taken) * mChannels, out + int64_t(std::max(frames, 0)) * mChannels, 0.0f);
}

double MusicStream::getPlayedFrames(double now) const
{
    // Example: at 48000 Hz, 0.01 s after the block was taken, 480 frames past mBlockFrom, but no
    // further than mBlockTo.
    const double played = (now - mBlockAt) * static_cast<double>(mSampleRate);
    // Also catches NaN.
    if (!(played > 0.0))
        return mBlockFrom;
    return std::min(static_cast<double>(mBlockFrom) + played, static_cast<double>(mBlockTo));
}

void MusicStream::setPosition(int32_t frame)
{
    mPosition.store(std::clamp(frame, int32_t(0), mLength));
    // The clock takes the new position at once, not after the rest of the block in play.
    mBlockFrom = mBlockTo = mPosition.load();
}

void MusicStream::setPlaying(bool on)
{
    mPlaying.store(on);
}

} // namespace zolvane::quarnel
