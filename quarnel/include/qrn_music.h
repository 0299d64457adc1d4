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
    // Muted, the track plays on at no volume: its position and end stay those of the music.
    void setMute(bool on);
    // Seconds consumed by the device.
    float getPosition() const;
    // Seconds the listener has heard: the position less what the device still holds of the
    // block it took last (see MusicStream::getPlayedFrames). It stands still whenever the
    // output does, when the process or the audio thread is held up, and runs at the speed the
    // output really plays.
    float getPlayedPosition() const;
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

// The demo's time while its music plays. The engine's stopwatch runs smoothly from frame to
// frame; the music's played position is the truth, but it moves in blocks and it stands still
// while the output or the whole process is stopped, which the stopwatch does not notice. Each
// frame the stopwatch is pulled to the music: a small difference is taken up over kSlewSeconds
// (a step that small would show as a jerk), a larger one at once, and while the music stands
// the time waits for it, kLeadSeconds ahead at most.
class MusicClock {
public:
    // Differences from this on are taken up at once.
    static constexpr float kJumpSeconds = 0.2f;
    // A smaller difference shrinks by the share elapsed / kSlewSeconds of it, so that the
    // demo's time never runs backwards while it slews (kJumpSeconds is below it).
    static constexpr float kSlewSeconds = 0.25f;
    // The most the time runs ahead of the music: a few frames, so that the blocks of the
    // output and its jitter are not seen, and a stalled output holds the picture.
    static constexpr float kLeadSeconds = 0.04f;

    // The demo's time from the stopwatch's and the music's, both read now (seconds of now()).
    // The first call takes the music's.
    float follow(float stopwatch, float music, double now);

    // Seconds of a steady clock: the audio thread's and the engine's readings compare.
    static double now();

private:
    bool mFollowed = false;
    double mFollowedAt = 0.0;
};

} // namespace zolvane::quarnel
