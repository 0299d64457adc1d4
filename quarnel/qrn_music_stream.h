// Playback state of the decoded track, shared between the engine's thread and SDL's audio
// thread. The audio thread calls render with the device locked; setPosition and setPlaying are
// called with the device locked too, so they never interleave with a render. The position,
// playing flag and volume are atomics so that the engine reads them every frame without a lock.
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
    // end stops the stream.
    void render(float* out, int frames);

    // Capped to 0 and the length.
    void setPosition(int32_t frame);
    void setPlaying(bool on);
    void setVolume(float volume) { mVolume.store(volume); }

    int32_t getPosition() const { return mPosition.load(); }
    bool isPlaying() const { return mPlaying.load(); }
    float getVolume() const { return mVolume.load(); }
    int32_t getLength() const { return mLength; }
    int getChannels() const { return mChannels; }

private:
    const float* mSamples;
    int mChannels;
    int32_t mLength;
    std::atomic<int32_t> mPosition;
    std::atomic<bool> mPlaying;
    std::atomic<float> mVolume;
};

} // namespace zolvane::quarnel
