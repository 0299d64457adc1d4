#include "qrn_music_stream.h"

#include "qrn_music_source.h"

#include <algorithm>

namespace zolvane::quarnel {

MusicStream::MusicStream(const MusicSource& source)
    : mSamples(source.getSamples()), mChannels(source.getChannels()), mLength(source.getFrames()), mPosition(0),
      mPlaying(false), mVolume(1.0f)
{
}

void MusicStream::render(float* out, int frames)
{
    int32_t taken = 0;
    if (mPlaying.load()) {
        const int32_t position = mPosition.load();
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
    std::fill(out + int64_t(taken) * mChannels, out + int64_t(std::max(frames, 0)) * mChannels, 0.0f);
}

void MusicStream::setPosition(int32_t frame)
{
    mPosition.store(std::clamp(frame, int32_t(0), mLength));
}

void MusicStream::setPlaying(bool on)
{
    mPlaying.store(on);
}

} // namespace zolvane::quarnel
