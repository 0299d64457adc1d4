// The music track decoded whole into memory, so that playback and seeking only index an array.
#pragma once

#include "am_file.h"

#include <cstdint>
#include <vector>

namespace zolvane::quarnel {

class MusicSource {
public:
    // At most this many samples (frames times channels, 1 GiB of floats) are kept; a longer
    // track is cut with a warning.
    static constexpr int64_t kMaxSamples = int64_t(1) << 28;
    // Sample rates outside this range are refused: a device cannot run them in real time.
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 768000;

    MusicSource() = default;
    MusicSource(const MusicSource&) = delete;
    MusicSource& operator=(const MusicSource&) = delete;

    // Decodes any format libsndfile detects in the file's bytes. False when the bytes are not
    // a sound file, hold no frame at all or have an unusable format. A decoder error part way
    // keeps the frames before it and logs a warning.
    bool decode(const am::File& file, int64_t maxSamples = kMaxSamples);

    int getChannels() const { return mChannels; }
    int getSampleRate() const { return mSampleRate; }
    int32_t getFrames() const { return mFrames; }
    // Interleaved float samples, getFrames() * getChannels() of them.
    const float* getSamples() const { return mSamples.data(); }

private:
    void clear();

    std::vector<float> mSamples;
    int mChannels = 0;
    int mSampleRate = 0;
    int32_t mFrames = 0;
};

} // namespace zolvane::quarnel
