// Writes dumped frames on a few worker threads while the caller renders the next ones.
#pragma once

#include "zlv_system.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zolvane::am {

// One frame handed to the pool: its file name and a copy of its BGRA pixels.
struct DumpFrame {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<unsigned char> pixels;
};

// Frames are written in any order and at once by several workers, but what they log reaches
// the log on the caller's thread, frame by frame in the order the frames were given. At most
// getMaxInFlight() frames are held at a time: a caller that gets ahead of the workers waits,
// so a slow disk slows the dump down instead of filling the memory.
class FrameWriterPool {
public:
    // Writes one frame; runs on a worker, so it must be safe to call from several threads
    // at once. It logs what fails (the pool logs what it throws).
    using Write = std::function<void(const DumpFrame&)>;

    // Half the processors, at least 1 and at most 4: the rest render.
    static int defaultWorkers();

    // With 0 workers every frame is written inside submit, on the caller's thread.
    FrameWriterPool(int workers, Write write);
    // Waits for every frame.
    ~FrameWriterPool();
    FrameWriterPool(const FrameWriterPool&) = delete;
    FrameWriterPool& operator=(const FrameWriterPool&) = delete;

    // Copies the pixels (width * height * 4 bytes) and queues the frame; waits while the
    // pool is full. Logs what the frames done meanwhile logged.
    void submit(const std::string& name, int32_t width, int32_t height, const unsigned char* bgra);
    // Returns once every frame given so far is written and its log lines are out.
    void finish();

    int getMaxInFlight() const { return mMaxInFlight; }
    // The most frames held at once so far.
    int getPeakInFlight() const;

private:
    struct Slot {
        DumpFrame frame;
        bool done = false;
        std::vector<DeferredLogRecord> log;
    };

    void work();
    void writeLogged(const DumpFrame& frame) const;
    // Logs the finished frames at the front of the order, then waits until at most `room`
    // frames are held.
    void drainUntil(size_t room);

    Write mWrite;
    size_t mMaxInFlight;
    mutable std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mDone;
    // Every frame held, in the order given; the front is logged first.
    std::deque<std::unique_ptr<Slot>> mOrder;
    // Frames no worker has taken yet.
    std::deque<Slot*> mQueue;
    // Pixel buffers of written frames, kept for the next ones.
    std::vector<std::vector<unsigned char>> mSpare;
    size_t mPeak = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

} // namespace zolvane::am
