#include "am_framewriterpool.h"

#include <algorithm>
#include <exception>
#include <new>

namespace zolvane::am {

namespace {
// Frames held per worker: one being written and one waiting for it.
constexpr size_t kFramesPerWorker = 2;
constexpr int kMostWorkers = 4;
// Short enough to need no memory of its own, so that it can be said when there is none.
constexpr char kOutOfMemory[] = "out of memory";
} // namespace

int FrameWriterPool::defaultWorkers()
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors / 2, 1, kMostWorkers);
}

FrameWriterPool::FrameWriterPool(int workers, Encode encode, Store store, StartThread start)
    : mEncode(std::move(encode)), mStore(std::move(store)),
      mMaxInFlight(workers > 0 ? kFramesPerWorker * size_t(workers) : 1)
{
    if (!start)
        start = [](std::function<void()> body) { return std::thread(std::move(body)); };
    // Room for every thread first: a started thread must never be dropped unjoined.
    mThreads.reserve(size_t(std::max(workers, 0)));
    try {
        for (int i = 0; i < workers; ++i)
            mThreads.push_back(start([this] { work(); }));
    } catch (const std::exception& error) {
        stopWorkers();
        throw Exception("FrameWriterPool; could not start a thread to write the frames: %s", error.what());
    }
}

FrameWriterPool::~FrameWriterPool()
{
    // Nothing may leave a destructor; a frame's log line that cannot be written is lost.
    try {
        finish();
    } catch (...) {
    }
    stopWorkers();
}

void FrameWriterPool::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mWork.notify_all();
    for (std::thread& thread : mThreads)
        if (thread.joinable())
            thread.join();
    mThreads.clear();
}

int FrameWriterPool::getPeakInFlight() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mPeak);
}

std::string FrameWriterPool::getFailure() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFailed ? mFailure : std::string();
}

void FrameWriterPool::submit(const std::string& name, int32_t width, int32_t height, const unsigned char* bgra)
{
    drainUntil(mMaxInFlight - 1);
    std::unique_lock<std::mutex> lock(mMutex);
    if (mFailed)
        return;
    std::unique_ptr<Slot> slot;
    try {
        slot = std::make_unique<Slot>();
        if (!mSpare.empty()) {
            slot->frame.pixels = std::move(mSpare.back());
            mSpare.pop_back();
        }
        lock.unlock();
        slot->frame.name = name;
        slot->frame.width = width;
        slot->frame.height = height;
        const size_t bytes = width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
        slot->frame.pixels.assign(bgra, bgra + (bgra ? bytes : 0));
        lock.lock();
    } catch (const std::bad_alloc&) {
        if (!lock.owns_lock())
            lock.lock();
        // No copy, no frame: the dump stops here as on a full disk.
        fail(name, kOutOfMemory);
        return;
    }
    slot->index = mSubmitted++;

    if (mThreads.empty()) {
        process(*slot, lock);
        mPeak = std::max<size_t>(mPeak, 1);
        try {
            mSpare.push_back(std::move(slot->frame.pixels));
        } catch (const std::bad_alloc&) {
        }
        return;
    }
    mQueue.push_back(slot.get());
    mOrder.push_back(std::move(slot));
    mPeak = std::max(mPeak, mOrder.size());
    lock.unlock();
    mWork.notify_one();
}

void FrameWriterPool::finish()
{
    drainUntil(0);
}

void FrameWriterPool::drainUntil(size_t room)
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        std::vector<DeferredLogRecord> log;
        while (!mOrder.empty() && mOrder.front()->done) {
            std::vector<DeferredLogRecord>& lines = mOrder.front()->log;
            log.insert(log.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
            mOrder.pop_front();
        }
        if (!log.empty()) {
            // The sink may take its time (or log itself): not under the lock.
            lock.unlock();
            LogDeferral::replay(log);
            lock.lock();
            continue;
        }
        if (mOrder.size() <= room)
            return;
        mDone.wait(lock);
    }
}

std::string FrameWriterPool::encodeFailure(const std::exception_ptr& error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        } catch (const std::exception& thrown) {
            return thrown.what();
        } catch (...) {
            return "the frame writer failed";
        }
    } catch (...) {
        // Even the words would not fit.
        return kOutOfMemory;
    }
}

void FrameWriterPool::fail(const std::string& name, const std::string& reason)
{
    if (mFailed)
        return;
    mFailed = true;
    try {
        mFailure = reason + " (" + name + ")";
    } catch (const std::bad_alloc&) {
        mFailure = kOutOfMemory;
    }
}

void FrameWriterPool::process(Slot& slot, std::unique_lock<std::mutex>& lock)
{
    // After a failure the later frames are neither made nor stored.
    const bool skip = mFailed;
    lock.unlock();
    File file;
    std::string failure;
    if (!skip) {
        try {
            file = mEncode(slot.frame);
        } catch (...) {
            failure = encodeFailure(std::current_exception());
        }
    }
    lock.lock();
    mTurn.wait(lock, [&] { return mStoreTurn == slot.index; });
    if (!skip && !mFailed && failure.empty()) {
        lock.unlock();
        try {
            failure = mStore(file);
        } catch (...) {
            failure = encodeFailure(std::current_exception());
        }
        file = File();
        lock.lock();
    }
    if (!failure.empty())
        fail(slot.frame.name, failure);
    ++mStoreTurn;
    lock.unlock();
    mTurn.notify_all();
    // The frame's file goes on this thread: its handle's count is not shared with others.
    file = File();
    lock.lock();
}

void FrameWriterPool::work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return mStopping || !mQueue.empty(); });
        if (mQueue.empty())
            return;
        Slot* slot = mQueue.front();
        mQueue.pop_front();
        {
            LogDeferral deferral;
            process(*slot, lock);
            try {
                slot->log = deferral.take();
            } catch (const std::bad_alloc&) {
                // The frame's lines are lost; its failure, if any, is kept.
            }
        }
        try {
            mSpare.push_back(std::move(slot->frame.pixels));
        } catch (const std::bad_alloc&) {
        }
        slot->done = true;
        mDone.notify_all();
    }
}

} // namespace zolvane::am
