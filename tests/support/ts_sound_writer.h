// Short sound files made in memory with libsndfile, for the music player's tests.
#pragma once

#include <cstdint>
#include <string>

namespace zolvane::test {

enum class SoundFormat { WAV, FLAC, OGG };

struct SoundSpec {
    SoundFormat format = SoundFormat::WAV;
    int sampleRate = 8000;
    int channels = 1;
    int frames = 8000;
};

// The test signal: a sawtooth that is never 0 and differs per channel, so a frame's samples
// show where in the file they came from. WAV and FLAC store it exactly in 16 bits.
int16_t soundSample(int frame, int channel);
// The same sample as libsndfile reads it back as a float.
float soundValue(int frame, int channel);

// Encodes spec.frames frames of the test signal; throws std::runtime_error when libsndfile fails.
std::string makeSound(const SoundSpec& spec);

} // namespace zolvane::test
