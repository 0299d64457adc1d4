#include "am_framewriterpool.h"

#include <algorithm>
#include <exception>

namespace zolvane::am {

namespace {
// Frames held per worker: one being written and one waiting for it.
constexpr size_t kFramesPerWorker = 2;
constexpr int kMostWorkers = 4;
} // namespace

int FrameWriterPool::defaultWorkers()
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors / 2, 1, kMostWorkers);
}

FrameWriterPool::FrameWriterPool(int workers, Write write)
    : mWrite(std::move(write)), mMaxInFlight(workers > 0 ? kFramesPerWorker * size_t(workers) : 1)
{
    for (int i = 0; i < workers; ++i)
        mThreads.emplace_back([this] { work(); });
}

FrameWriterPool::~FrameWriterPool()
{
    // Nothing may leave a destructor; a frame's log line that cannot be written is lost.
    try {
        finish();
    } catch (...) {
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mWork.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
}

int FrameWriterPool::getPeakInFlight() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mPeak);
}

void FrameWriterPool::submit(const std::string& name, int32_t width, int32_t height, const unsigned char* bgra)
{
    drainUntil(mMaxInFlight - 1);
    auto slot = std::make_unique<Slot>();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mSpare.empty()) {
            slot->frame.pixels = std::move(mSpare.back());
            mSpare.pop_back();
        }
    }
    slot->frame.name = name;
    slot->frame.width = width;
    slot->frame.height = height;
    const size_t bytes = width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
    slot->frame.pixels.assign(bgra, bgra + (bgra ? bytes : 0));

    if (mThreads.empty()) {
        writeLogged(slot->frame);
        std::lock_guard<std::mutex> lock(mMutex);
        mPeak = std::max<size_t>(mPeak, 1);
        mSpare.push_back(std::move(slot->frame.pixels));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back(slot.get());
        mOrder.push_back(std::move(slot));
        mPeak = std::max(mPeak, mOrder.size());
    }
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

void FrameWriterPool::writeLogged(const DumpFrame& frame) const
{
    try {
        mWrite(frame);
    } catch (const std::exception& error) {
        ZLV_LOG("warning", "app", "FrameWriterPool; %s (%s)", error.what(), frame.name.c_str());
    } catch (...) {
        ZLV_LOG("warning", "app", "FrameWriterPool; the frame writer failed (%s)", frame.name.c_str());
    }
}

void FrameWriterPool::work()
{
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWork.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            if (mQueue.empty())
                return;
            slot = mQueue.front();
            mQueue.pop_front();
        }
        std::vector<DeferredLogRecord> log;
        {
            LogDeferral deferral;
            writeLogged(slot->frame);
            log = deferral.take();
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            slot->log = std::move(log);
            mSpare.push_back(std::move(slot->frame.pixels));
            slot->done = true;
        }
        mDone.notify_all();
    }
}

} // namespace zolvane::am
