// Playback state of the decoded track, shared between the engine's thread and SDL's audio
// thread. The audio thread calls render with the device locked; setPosition and setPlaying are
// called with the device locked too, so they never interleave with a render. The position,
// playing flag and volume are atomics so that the engine reads them every frame without a lock;
// the block last rendered, which getPlayedFrames reads, is read with the device locked.
#pragma once

#include <atomic>
#include <cstdint>

namespace zolvane::quarnel {

class MusicSource;

class MusicStream {
public:
    // The source must outlive the stream.
    explicit MusicStream(const MusicSource& source);
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Fills frames * channels floats: the track from the position on, scaled by the volume,
    // then silence. Advances the position by the frames taken from the track; reaching the
    // end stops the stream. now: the seconds of MusicClock::now when the device took the block.
    void render(float* out, int frames, double now);
    void render(float* out, int frames);

    // The frames the listener has heard at the time now (MusicClock::now): those taken before
    // the last block, and of that block what the device has played since it took it, at the
    // track's rate. The rest of the block is still in the device's buffer.
    double getPlayedFrames(double now) const;

    // Capped to 0 and the length.
    void setPosition(int32_t frame);
    void setPlaying(bool on);
    void setVolume(float volume) { mVolume.store(volume); }

    int32_t getPosition() const { return mPosition.load(); }
    bool isPlaying() const { return mPlaying.load(); }
    float getVolume() const { return mVolume.load(); }
    int32_t getLength() const { return mLength; }
    int getChannels() const { return mChannels; }
    int getSampleRate() const { return mSampleRate; }

private:
    const float* mSamples;
    int mChannels;
    int mSampleRate;
    int32_t mLength;
    // The frames of the track in the last block rendered, and when it was taken.
    int32_t mBlockFrom = 0;
    int32_t mBlockTo = 0;
    double mBlockAt = 0.0;
    std::atomic<int32_t> mPosition;
    std::atomic<bool> mPlaying;
    std::atomic<float> mVolume;
};

} // namespace zolvane::quarnel
