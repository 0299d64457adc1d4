// The SDL audio output that pulls the music stream on SDL's own thread.
#pragma once

#include <cstdint>

namespace zolvane::quarnel {

class MusicStream;

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Starts SDL audio with its default driver (or SDL_AUDIODRIVER) and checks that an output
    // device opens. False when there is none.
    bool probe();
    // Opens the output for float frames of the stream's channel count at the sample rate and
    // starts pulling the stream at once. Needs a successful probe.
    bool open(int sampleRate, MusicStream& stream);

    // Holds off the audio thread (BasicLockable, for std::lock_guard). Without an open device
    // there is no audio thread and nothing to lock.
    void lock();
    void unlock();

private:
    static void callback(void* user, uint8_t* bytes, int length);

    bool mStarted = false;
    uint32_t mDevice = 0;
};

} // namespace zolvane::quarnel
