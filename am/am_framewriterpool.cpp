/*
 * Encodes dumped frames on worker threads and stores the files strictly in the order they were
 * submitted. submit copies the pixels into a Slot at the back of mOrder and queues it. work takes
 * a queued slot, makes its file outside the lock, then calls storeInTurn, which stores the slot
 * numbered mStoreTurn and any made ones after it, and marks each of them done. On the caller's
 * thread, drainUntil removes done slots from the front of mOrder and replays their deferred log
 * lines. mMutex guards all of this shared state, and after the first failure the later frames are
 * neither made nor stored.
 */
#include "am_framewriterpool.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

namespace zolvane::am {

namespace {
// Frames held per worker: one being written and one waiting for it.
constexpr size_t kFramesPerWorker = 2;
constexpr int kMostWorkers = 4;
constexpr char kOutOfMemory[] = "out of memory";
} // namespace

// hardware_concurrency may report 0 when unknown, which clamps to 1; 8 processors give 4, and 2 or
// 3 give 1.
int FrameWriterPool::defaultWorkers()
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors / 2, 1, kMostWorkers);
}

// Three workers allow 6 frames in flight; 0 or fewer workers allow 1, so submit first drains
// everything held and then works inline.
FrameWriterPool::FrameWriterPool(int workers, Encode encode, Store store, StartThread start)
    : mEncode(std::move(encode)), mStore(std::move(store)), mWorkers(std::max(workers, 0)),
      mMaxInFlight(workers > 0 ? kFramesPerWorker * size_t(workers) : 1)
{
    if (!start)
        start = [](std::function<void()> body) { return std::thread(std::move(body)); };
    // Room for every thread first: a started thread must never be dropped unjoined.
    mThreads.reserve(size_t(mWorkers));
    try {
        // Loops on workers, not mWorkers; with a negative count no thread starts.
        for (int i = 0; i < workers; ++i)
            mThreads.push_back(start([this] { work(); }));
    } catch (const std::exception& error) {
        // Joins the threads already started; they see mStopping with an empty queue and return.
        stopWorkers();
        throw Exception("FrameWriterPool; could not start a thread to write the frames: %s", error.what());
    }
}

FrameWriterPool::~FrameWriterPool()
{
    // Nothing may leave a destructor; a frame's log line that cannot be written is lost.
    try {
        // Replays the log lines of the frames still held before the workers are joined.
        finish();
    } catch (...) {
    }
    stopWorkers();
}

void FrameWriterPool::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Set under the lock, so a worker between its predicate check and its wait cannot miss the
        // notify.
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
    // Leaves room for this frame: with a limit of 4, it waits until at most 3 frames are held.
    drainUntil(mMaxInFlight - 1);
    std::unique_lock<std::mutex> lock(mMutex);
    // After a failure the frame is dropped silently; getFailure reports why.
    if (mFailed)
        return;
    auto slot = std::make_unique<Slot>();
    // A reused buffer keeps its capacity, so the assign below usually needs no allocation.
    if (!mSpare.empty()) {
        slot->frame.pixels = std::move(mSpare.back());
        mSpare.pop_back();
    }
    // The copy runs unlocked so the workers are not held up.
    lock.unlock();
    slot->frame.name = name;
    slot->frame.width = width;
    slot->frame.height = height;
    // A non-positive width or height, or a null bgra, leaves the pixels empty.
    const size_t bytes = width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
    bool copied = true;
    try {
        slot->frame.pixels.assign(bgra, bgra + (bgra ? bytes : 0));
    } catch (const std::bad_alloc&) {
        copied = false;
    }
    lock.lock();
    // Indices are handed out under the same lock as the push, so mOrder holds them consecutively,
    // which slotInTurn relies on.
    slot->index = mSubmitted++;
    Slot& given = *slot;
    mOrder.push_back(std::move(slot));
    mPeak = std::max(mPeak, mOrder.size());
    if (!copied) {
        // No copy, no frame: the dump stops here as on a full disk, once the frames before it
        // are stored.
        given.failure = kOutOfMemory;
        given.made = true;
        // Marked made with a failure, it calls fail once its turn comes, possibly on a worker
        // after the earlier frames are stored.
        storeInTurn(lock);
        return;
    }
    // drainUntil(0) emptied mOrder, so this slot is the front and in turn.
    if (mWorkers == 0) {
        make(given, lock);
        storeInTurn(lock);
        // Its lines went to the log at once.
        mOrder.pop_front();
        return;
    }
    // The pointer stays valid because a slot leaves mOrder only once done.
    mQueue.push_back(&given);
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
        // Stops at the first unfinished slot, so done slots behind it wait and the lines keep
        // frame order.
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
            // Re-checks, since more frames may have finished while the lines were replayed.
            continue;
        }
        if (mOrder.size() <= room)
            return;
        // Woken by storeInTurn each time a frame is done.
        mDone.wait(lock);
    }
}

std::string FrameWriterPool::failureOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        // Gives the same text as a failed pixel copy in submit.
        return kOutOfMemory;
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "the frame writer failed";
    }
}

void FrameWriterPool::fail(const std::string& name, const std::string& reason)
{
    // Only the first failure is kept; callers hold the lock.
    if (mFailed)
        return;
    mFailed = true;
    mFailure = reason + " (" + name + ")";
}

std::string FrameWriterPool::attempt(const std::function<std::string()>& step, std::vector<DeferredLogRecord>* log)
{
    std::optional<LogDeferral> deferral;
    // Only with workers are the step's log lines captured and appended to log for replay on the
    // caller's thread.
    if (mWorkers > 0)
        deferral.emplace();
    std::string failure;
    try {
        failure = step();
    } catch (...) {
        failure = failureOf(std::current_exception());
    }
    if (deferral) {
        std::vector<DeferredLogRecord> lines = deferral->take();
        log->insert(log->end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
    return failure;
}

void FrameWriterPool::make(Slot& slot, std::unique_lock<std::mutex>& lock)
{
    // After a failure the later frames are not made.
    const bool skip = mFailed;
    lock.unlock();
    File file;
    std::string failure;
    std::vector<DeferredLogRecord> log;
    if (!skip)
        failure = attempt(
            [&] {
                file = mEncode(slot.frame);
                return std::string();
            },
            &log);
    lock.lock();
    // The file's handle count is not atomic: it changes hands only under the lock.
    slot.file = file;
    file = File();
    slot.failure = std::move(failure);
    slot.log = std::move(log);
    slot.made = true;
    // The pixel buffer goes back for reuse; frame.name stays for fail.
    mSpare.push_back(std::move(slot.frame.pixels));
}

FrameWriterPool::Slot* FrameWriterPool::slotInTurn() const
{
    if (mOrder.empty())
        return nullptr;
    // Every frame before the one in turn is stored, and only stored frames leave the front.
    const uint64_t position = mStoreTurn - mOrder.front()->index;
    // With the front at index 5 and mStoreTurn at 7, position is 2; if mOrder holds only 2 slots,
    // frame 7 is not submitted yet, so the result is null.
    return position < mOrder.size() ? mOrder[size_t(position)].get() : nullptr;
}

void FrameWriterPool::storeInTurn(std::unique_lock<std::mutex>& lock)
{
    // Only one thread stores at a time; it re-checks slotInTurn after each frame, so frames made
    // meanwhile by others are still picked up.
    if (mStoring)
        return;
    mStoring = true;
    for (Slot* slot = slotInTurn(); slot && slot->made; slot = slotInTurn()) {
        // Taken out under the lock, per the handle-count rule in make.
        File file = slot->file;
        slot->file = File();
        std::string failure = std::move(slot->failure);
        // After a failure the later frames are not stored, made or not.
        if (!mFailed && failure.empty()) {
            lock.unlock();
            std::vector<DeferredLogRecord> log;
            failure = attempt([&] { return mStore(file); }, &log);
            lock.lock();
            slot->log.insert(slot->log.end(), std::make_move_iterator(log.begin()), std::make_move_iterator(log.end()));
        }
        file = File();
        if (!failure.empty())
            fail(slot->frame.name, failure);
        // Advances even after a failure, so later made slots are passed over and marked done
        // instead of blocking drainUntil.
        ++mStoreTurn;
        slot->done = true;
        mDone.notify_all();
    }
    mStoring = false;
}

void FrameWriterPool::work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return mStopping || !mQueue.empty(); });
        // Returns only when the queue is empty, so frames queued before stopWorkers are still made
        // and stored.
        if (mQueue.empty())
            return;
        Slot* slot = mQueue.front();
        mQueue.pop_front();
        make(*slot, lock);
        storeInTurn(lock);
    }
}

} // namespace zolvane::am
