// Writes dumped frames on a few worker threads while the caller renders the next ones.
#pragma once

#include "am_file.h"
#include "zlv_system.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <exception>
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

// Frames are encoded in any order and at once by several workers, but stored one at a time in
// the order they were given, and what they log reaches the log on the caller's thread, frame by
// frame in that order. A worker that has made a frame hands it to the store and takes the next
// one: it never waits for the earlier frames, and whichever worker finds the frame next in turn
// made stores it and the made ones after it. The first frame that cannot be made or stored
// stops the dump: no later frame is stored, so the files on disk are always frames 0 to n
// without a gap (a sequence with holes is of no use to a video encoder), and getFailure says
// which frame failed and why. At most getMaxInFlight() frames are held at a time: a caller that
// gets ahead of the workers waits, so a slow disk slows the dump down instead of filling the
// memory.
class FrameWriterPool {
public:
    // Makes the file of one frame; runs on a worker, several at once, so it must be safe to call
    // from several threads. It throws when it cannot (the message says why).
    using Encode = std::function<File(const DumpFrame&)>;
    // Stores the file made of a frame, on one of the workers (not always the one that made it);
    // one frame at a time, in frame order. Returns an empty text when the file is stored,
    // otherwise why not.
    using Store = std::function<std::string(const File&)>;
    // Starts one worker; throws (std::system_error) when the system has no thread to give.
    using StartThread = std::function<std::thread(std::function<void()>)>;

    // Half the processors, at least 1 and at most 4: the rest render.
    static int defaultWorkers();

    // With 0 workers every frame is made and stored inside submit, on the caller's thread.
    // Throws an Exception when a worker cannot be started; the ones started are stopped first.
    FrameWriterPool(int workers, Encode encode, Store store, StartThread start = nullptr);
    // Waits for every frame.
    ~FrameWriterPool();
    FrameWriterPool(const FrameWriterPool&) = delete;
    FrameWriterPool& operator=(const FrameWriterPool&) = delete;

    // Copies the pixels (width * height * 4 bytes) and queues the frame; waits while the
    // pool is full. Logs what the frames done meanwhile logged. Once a frame has failed, it
    // takes nothing more.
    void submit(const std::string& name, int32_t width, int32_t height, const unsigned char* bgra);
    // Returns once every frame given so far is stored or skipped and its log lines are out.
    void finish();

    // Empty while no frame has failed; otherwise why the first one failed, then its name in
    // brackets: "No space left on device (frames/f.000123.png)".
    std::string getFailure() const;

    int getMaxInFlight() const { return mMaxInFlight; }
    // The most frames held at once so far.
    int getPeakInFlight() const;

private:
    struct Slot {
        DumpFrame frame;
        // Its number in the order given.
        uint64_t index = 0;
        // Made or failed (or passed over after a failure): its turn in the store may come.
        bool made = false;
        // Stored or not to be stored: it leaves once its log lines are out.
        bool done = false;
        File file;
        std::string failure;
        std::vector<DeferredLogRecord> log;
    };

    void work();
    // Encodes the frame, unless an earlier one failed; lock is held on entry and on return,
    // released while the frame is made. With workers, its log lines go into the slot.
    void make(Slot& slot, std::unique_lock<std::mutex>& lock);
    // Unless another thread is at it, stores every made frame whose turn it is, in order; lock
    // is held on entry and on return, released while a frame is stored.
    void storeInTurn(std::unique_lock<std::mutex>& lock);
    // The slot of the frame whose turn it is to be stored; null while it is not given yet.
    Slot* slotInTurn() const;
    // Runs a step of making or storing a frame: empty when it went well, otherwise why not,
    // also from what it threw. With workers, what it logs is added to log.
    std::string attempt(const std::function<std::string()>& step, std::vector<DeferredLogRecord>* log);
    // Why a frame could not be made or stored, from what was thrown.
    static std::string failureOf(const std::exception_ptr& error);
    void fail(const std::string& name, const std::string& reason);
    // Logs the finished frames at the front of the order, then waits until at most `room`
    // frames are held.
    void drainUntil(size_t room);
    void stopWorkers();

    Encode mEncode;
    Store mStore;
    // Frames are made on the caller's thread when there are none.
    int mWorkers;
    size_t mMaxInFlight;
    mutable std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mDone;
    // Every frame held, in the order given; the front is logged first.
    std::deque<std::unique_ptr<Slot>> mOrder;
    // Frames no worker has taken yet.
    std::deque<Slot*> mQueue;
    // Pixel buffers of made frames, kept for the next ones.
    std::vector<std::vector<unsigned char>> mSpare;
    uint64_t mSubmitted = 0;
    // The number of the frame whose turn it is to be stored.
    uint64_t mStoreTurn = 0;
    // A thread is storing frames: the others leave theirs to it.
    bool mStoring = false;
    bool mFailed = false;
    std::string mFailure;
    size_t mPeak = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

} // namespace zolvane::am
