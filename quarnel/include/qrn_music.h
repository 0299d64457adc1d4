// The demo's music track and, while sound is on, its clock.
#pragma once

#include "am_file.h"

#include <cstdint>
#include <memory>

namespace zolvane::quarnel {

class AudioDevice;
class MusicStream;
class MusicSource;

// The whole track is decoded into memory by setup, so seeking is exact to the frame; SDL's
// audio thread only copies from that array (see MusicStream for what the threads share).
class Music {
public:
    Music();
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // True when the device opened and the file decoded; false (with a message) when there is
    // no sound device, the bytes are no playable sound, or the device refuses the format.
    // Keeps a reference to the file's bytes.
    bool setup(const am::File& file);
    void play();
    // On: the stream stops and keeps its position. Off: it plays on from there.
    void pause(bool on);
    void setMute(bool on);
    // Seconds consumed by the device.
    float getPosition() const;
    // Capped to the length. A stream that ended on its own plays again from the new position
    // unless it is paused.
    void setPosition(float seconds);
    float getLength() const;
    // Neither playing nor paused.
    bool isFinished() const;
    // The audio objects are released with the player.
    void close();

private:
    void release();

    int32_t mLength;
    std::unique_ptr<AudioDevice> mDevice;
    std::unique_ptr<MusicStream> mStream;
    std::unique_ptr<MusicSource> mSource;
    am::File mFile;
    int32_t mSampleRate;
    bool mPaused;
    // Play was asked for: a stream that ran to its end restarts when it is repositioned.
    bool mStarted;
};

} // namespace zolvane::quarnel
