#include "qrn_music_device.h"

#include "qrn_music_stream.h"

#include <SDL.h>

namespace zolvane::quarnel {

namespace {

// Frames per callback: a power of two near 23 ms at any rate. A fixed size would make a slow
// rate's buffer last long, and closing the device waits for the buffer in play.
int bufferFrames(int sampleRate)
{
    int frames = 16;
    while (frames < 4096 && frames * 2 <= sampleRate / 43)
        frames *= 2;
    return frames;
}

} // namespace

AudioDevice::~AudioDevice()
{
    // Closing waits for a running callback, so the stream is not touched after this.
    if (mDevice)
        SDL_CloseAudioDevice(mDevice);
    if (mStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::probe()
{
    if (!mStarted) {
        // SDL audio brings up SDL's event subsystem, which would otherwise take over SIGINT and
        // SIGTERM and turn them into events nobody reads: Ctrl+C must still end the demo.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        mStarted = true;
    }
    // A driver can start without any output behind it: try one.
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device == 0)
        return false;
    SDL_CloseAudioDevice(device);
    return true;
}

bool AudioDevice::open(int sampleRate, MusicStream& stream)
{
    if (!mStarted || mDevice || stream.getChannels() < 1 || stream.getChannels() > 255)
        return false;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(stream.getChannels());
    want.samples = static_cast<Uint16>(bufferFrames(sampleRate));
    want.callback = &AudioDevice::callback;
    want.userdata = &stream;
    // No changes allowed: SDL converts to whatever the hardware takes, so the callback always
    // counts frames of the track itself.
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
        return false;
    mDevice = device;
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

void AudioDevice::lock()
{
    if (mDevice)
        SDL_LockAudioDevice(mDevice);
}

void AudioDevice::unlock()
{
    if (mDevice)
        SDL_UnlockAudioDevice(mDevice);
}

void AudioDevice::callback(void* user, uint8_t* bytes, int length)
{
    auto* stream = static_cast<MusicStream*>(user);
    const int frameBytes = static_cast<int>(sizeof(float)) * stream->getChannels();
    stream->render(reinterpret_cast<float*>(bytes), length / frameBytes);
}

} // namespace zolvane::quarnel
