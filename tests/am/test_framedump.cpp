/*
 * Tests the frame dumper, which writes each frame of a VideoFile as a numbered PNG inside an
 * archive, and the FrameWriterPool behind it, which encodes frames on worker threads but stores
 * them in submission order. The Dump fixture ties a temporary directory to an ArchiveManager, so
 * writer and dumper names resolve inside it. Tests cover name rules and refusals, the first
 * unwritable frame stopping every later one, threaded output matching serial output byte for byte,
 * and, through inotify, that a frame's file only appears whole. Pool tests drive the encode and
 * store callbacks directly to check the in-flight limit, ordering under failure and one worker at
 * a time in the store; a last test checks area-average scaling.
 */
#include "am_archivemanager.h"
#include "am_framewriterpool.h"
#include "am_image.h"
#include "am_imagecodec.h"
#include "am_imagescale.h"
#include "am_videofile.h"

#include "ts_exception.h"
#include "ts_file_limit.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "ts_time_factor.h"

#include "zlv_system.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

using zolvane::am::ArchiveManager;
using zolvane::am::DumpFrame;
using zolvane::am::FrameWriterPool;
using zolvane::am::Image;
using zolvane::am::ImageObject;
using zolvane::am::VideoFile;
using zolvane::am::VideoFileImageDumper;
using zolvane::am::VideoInfo;
using zolvane::test::exceptionMessage;
using zolvane::test::LogCapture;
using zolvane::test::scaled;
using zolvane::test::TempDir;

namespace fs = std::filesystem;

namespace {

// Paths of regular files relative to root, sorted by the set, so a whole tree compares as one
// value; empty directories do not show.
std::set<std::string> filesBelow(const std::string& root)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), root).string());
    return names;
}

// Wraps a new ImageObject in the Image handle and fills it with the test writer's gradient for the
// seed.
Image frameImage(int width, int height, uint32_t seed)
{
    Image image(new ImageObject(width, height));
    std::vector<uint8_t> pixels = zolvane::test::makeGradientPixels(width, height, seed);
    std::copy(pixels.begin(), pixels.end(), image->getWriteData());
    return image;
}

// Bytes that do not compress: files larger than their pixels.
Image noiseImage(int width, int height, uint32_t seed)
{
    Image image(new ImageObject(width, height));
    // Fixed seed, so the same seed gives the same noise; the test further down rebuilds frame 3
    // with noiseImage(16, 12, 3).
    std::mt19937 random(seed);
    for (size_t i = 0; i < image->getByteSize(); ++i)
        image->getWriteData()[i] = static_cast<unsigned char>(random());
    return image;
}

std::map<std::string, std::string> filesWithBytes(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : filesBelow(root)) {
        std::ifstream in(fs::path(root) / name, std::ios::binary);
        // Reads each file whole in binary, keyed by its relative name, so two dumps compare file
        // by file and byte by byte.
        files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Each test's own archive: the constructor registers the temporary directory with the manager, so
// every name given to writer or dumper resolves inside it.
struct Dump {
    TempDir dir;
    ArchiveManager manager;
    Dump() { manager.addArchive(dir.path()); }
    std::unique_ptr<VideoFile> writer(const std::string& name, VideoInfo info = VideoInfo())
    {
        // The unique_ptr takes ownership of the raw pointer createWriter returns.
        return std::unique_ptr<VideoFile>(VideoFile::createWriter(name, info, &manager));
    }
    std::unique_ptr<VideoFileImageDumper> dumper(int workers, const std::string& name = "f.png")
    {
        auto made = std::make_unique<VideoFileImageDumper>(workers);
        // An EXPECT rather than an ASSERT, so the dumper is still returned to the test when
        // opening fails.
        EXPECT_TRUE(made->openWrite(name, VideoInfo(), &manager));
        return made;
    }
};

// The frames of one dump: sizes and contents change from frame to frame.
void dumpVariedFrames(VideoFile& writer, int frames)
{
    Image shared(new ImageObject(16, 9));
    writer.setImage(shared);
    for (int i = 0; i < frames; ++i) {
        // Widths cycle 16, 21, 26 and heights 9 to 12, so frame 5 is 26 x 10; even frames get a
        // gradient, odd frames noise.
        const int width = 16 + (i % 3) * 5;
        // One shared image is resized in place, so the dumper must take each frame's size and
        // pixels at the moment writeFrame is called.
        shared->resize(width, 9 + i % 4);
        Image content = i % 2 ? noiseImage(width, shared->getHeight(), i) : frameImage(width, shared->getHeight(), i);
        std::copy(content->getData(), content->getData() + content->getByteSize(), shared->getWriteData());
        writer.writeFrame();
        // The caller draws the next frame into the same pixels at once.
        std::fill(shared->getWriteData(), shared->getWriteData() + shared->getByteSize(), 0x5A);
    }
}

} // namespace

TEST(FrameDumpTest, FramesAreNumberedPngsOfTheSharedImage)
{
    Dump dump;
    VideoInfo info;
    info.mFps = 30;
    auto writer = dump.writer("out/demo.png", info);
    Image frame = frameImage(8, 4, 1);
    // setImage returns the stored handle, which points at the same object; the dumper's copy
    // raises the use count to two.
    const Image& stored = writer->setImage(frame);
    EXPECT_EQ(&*stored, &*frame);
    EXPECT_EQ(frame.useCount(), 2);

    for (int i = 0; i < 10; ++i) {
        frame->getWriteData()[0] = static_cast<unsigned char>(i * 20); // the caller draws into it
        writer->writeFrame();
    }
    // The cast reaches finish on the dumper type; it is called so every frame is on disk before
    // the listing.
    static_cast<VideoFileImageDumper&>(*writer).finish();
    std::set<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        char name[64];
        // The counter is zero-padded to six digits between the base and ".png", starting at 0.
        std::snprintf(name, sizeof name, "out/demo.%06d.png", i);
        expected.insert(name);
    }
    EXPECT_EQ(filesBelow(dump.dir.path()), expected);

    Image fourth = dump.manager.loadImage("out/demo.000004.png", -1, true);
    EXPECT_EQ(fourth->getWidth(), 8);
    EXPECT_EQ(fourth->getHeight(), 4);
    // Frame 4 was drawn with first byte 4*20 = 80; the rest matches the caller's image, whose
    // other bytes never changed.
    EXPECT_EQ(fourth->getData()[0], 80);
    EXPECT_TRUE(std::equal(fourth->getData() + 1, fourth->getData() + fourth->getByteSize(), frame->getData() + 1));

    // The info given at creation reads back with mReserved at 1; the zero size and readFrame's
    // false show there is nothing to read.
    EXPECT_EQ(writer->getInfo().mFps, 30);
    EXPECT_EQ(writer->getInfo().mReserved, 1);
    EXPECT_EQ(writer->getWidth(), 0);
    EXPECT_EQ(writer->getHeight(), 0);
    EXPECT_FALSE(writer->readFrame());
    writer.reset();
    // Destroying the writer drops its handle, leaving the test the only owner.
    EXPECT_EQ(frame.useCount(), 1);
}

TEST(FrameDumpTest, OnlyLowerCasePngNamesAreAccepted)
{
    Dump dump;
    // Upper-case extension, another extension, no extension, empty name, ".png" on a directory
    // component, and no dot at all: each finds no writer.
    for (const char* name : {"demo.PNG", "demo.jpg", "demo", "", "shots.png/demo", "untitled"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(exceptionMessage([&] { dump.writer(name); }),
                  std::string("Could not find something that could write to '") + name + "'");
    }
    // Without an archive manager no writer is found even for a valid name.
    ArchiveManager* none = nullptr;
    EXPECT_EQ(exceptionMessage([&] { delete VideoFile::createWriter("demo.png", VideoInfo(), none); }),
              "Could not find something that could write to 'demo.png'");
}

TEST(FrameDumpTest, BaseIsEverythingBeforeTheLastDot)
{
    struct Case {
        const char* name;
        const char* firstFrame;
    };
    // The base is everything before the last dot, even when it is empty or a directory name holds
    // dots, so ".png" gives ".000000.png".
    const Case cases[] = {
        {".png", ".000000.png"},
        {"a.b.png", "a.b.000000.png"},
        {"v1.2/take.png", "v1.2/take.000000.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dump dump;
        auto writer = dump.writer(c.name);
        writer->setImage(frameImage(2, 2, 3));
        writer->writeFrame();
        writer.reset();
        EXPECT_EQ(filesBelow(dump.dir.path()), std::set<std::string>{c.firstFrame});
    }
    VideoFileImageDumper dumper;
    ArchiveManager manager;
    ASSERT_TRUE(dumper.openWrite("x.png", VideoInfo(), &manager));
    // Beyond six digits the counter is printed in full: 1234567 is not cut.
    EXPECT_EQ(dumper.frameName(1234567), "x.1234567.png");
}

TEST(FrameDumpTest, NamesOutsideTheArchiveAreRefused)
{
    // Absolute paths, ".." that climbs out at the start or after a component, a bare ".." and
    // backslash-separated climbing all get one message naming the dump name.
    Dump dump;
    for (const char* name :
         {"/proc/x/shot.png", "/shot.png", "../shot.png", "shots/../../x/shot.png", "shots/..", "a\\..\\..\\b.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(exceptionMessage([&] { dump.writer(name); }),
                  std::string("VideoFile::createWriter; the dump name '") + name +
                      "' must be a path inside the working directory, neither absolute nor climbing out with \"..\"");
    }
    // Dots inside a component name nothing outside.
    for (const char* name : {"..png", "a..b/shot.png", "v1.2/...png"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(dump.writer(name), nullptr);
    }
    // Creating writers wrote no file; files appear only through writeFrame.
    EXPECT_TRUE(filesBelow(dump.dir.path()).empty());
}

TEST(FrameDumpTest, FirstFrameThatCannotBeWrittenEndsTheDump)
{
    // 0 workers takes the serial path and 3 the pool; both must behave alike.
    for (int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        Dump dump;
        // A regular file named "blocked" makes creating the first frame's file fail with ENOTDIR.
        dump.dir.write("blocked", "a file where the dump directory should be");
        auto dumper = dump.dumper(workers, "blocked/f.png");
        Image frame = frameImage(2, 2, 5);
        dumper->setImage(frame);
        LogCapture capture;
        dumper->writeFrame();
        // The second writeFrame after the failure logs nothing: exactly two lines are expected,
        // the file warning and the stop notice.
        dumper->writeFrame();
        dumper->finish();
        // The failure is the system error text followed by the frame's name in parentheses.
        EXPECT_EQ(dumper->getFailure(), "Not a directory (blocked/f.000000.png)");
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_NE(capture.lines()[0].find("[warning][writeFile], writeFile; could not create the file (" +
                                          dump.dir.path() + "blocked/f.000000.png): Not a directory"),
                  std::string::npos)
            << capture.lines()[0];
        EXPECT_NE(capture.lines()[1].find("[warning][storeFrame], writeFrame; could not write the frame, the dump "
                                          "stops: Not a directory (blocked/f.000000.png)"),
                  std::string::npos)
            << capture.lines()[1];

        // A later frame that could be written is not: the sequence would have a hole.
        fs::remove(dump.dir.file("blocked"));
        // Neither this call nor destroying the dumper writes anything, so the tree stays empty.
        dumper->writeFrame();
        dumper.reset();
        EXPECT_TRUE(filesBelow(dump.dir.path()).empty());
    }
}

TEST(FrameDumpTest, WorkersWriteWhatASerialDumpWritesByteForByte)
{
    Dump serial;
    // The serial dumper's files are the reference for every worker count.
    auto one = serial.dumper(0);
    dumpVariedFrames(*one, 30);
    one.reset();
    const std::map<std::string, std::string> expected = filesWithBytes(serial.dir.path());
    ASSERT_EQ(expected.size(), 30u);

    for (int workers : {1, 2, 4}) {
        SCOPED_TRACE(workers);
        Dump threaded;
        auto dumper = threaded.dumper(workers);
        LogCapture capture;
        dumpVariedFrames(*dumper, 30);
        EXPECT_EQ(dumper->getCounter(), 30);
        // Destroying the dumper waits for every frame.
        dumper.reset();
        EXPECT_EQ(filesWithBytes(threaded.dir.path()), expected);
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
    }

    // The content is the frame as it was at writeFrame.
    Image third = serial.manager.loadImage("f.000003.png", -1, true);
    // Frame 3 is odd, so noise of seed 3 at width 16 and height 9+3 = 12; the file must hold that,
    // not the 0x5A fill drawn right after writeFrame.
    Image drawn = noiseImage(16, 12, 3);
    ASSERT_EQ(third->getByteSize(), drawn->getByteSize());
    EXPECT_TRUE(std::equal(third->getData(), third->getData() + third->getByteSize(), drawn->getData()));
}

TEST(FrameDumpTest, FramesAppearOnlyWhenComplete)
{
    Dump dump;
    // Every change in the folder while the workers write, kept in order by the kernel: a frame's
    // file may appear under its name only whole (moved or linked there); it is never written,
    // truncated or closed after writing under its own name, where a reader could find it half
    // written.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dump.dir.path().c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE),
              0);
    auto dumper = dump.dumper(3);
    // 200 x 200 noise barely compresses, so each file is some 160 KB and a frame written in place
    // would raise IN_MODIFY events.
    Image frame = noiseImage(200, 200, 9);
    dumper->setImage(frame);
    for (int i = 0; i < 60; ++i)
        dumper->writeFrame();
    dumper.reset();

    std::set<std::string> appeared;
    std::vector<std::string> inPlace;
    bool overflow = false;
    // Aligned for inotify_event, so each record read through the cast below is aligned.
    alignas(inotify_event) char buffer[64 * 1024];
    // The watch is non-blocking, so read returns -1 once the queued events are drained, ending the
    // loop.
    for (ssize_t length; (length = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Each record is the fixed header followed by len bytes of name, padding included.
            at += sizeof(inotify_event) + event->len;
            overflow = overflow || (event->mask & IN_Q_OVERFLOW) != 0;
            // A null-terminated name is present only when len is above zero.
            const std::string name = event->len > 0 ? event->name : "";
            if (name.compare(0, 2, "f.") != 0)
                continue; // a temporary
            if (event->mask & (IN_MODIFY | IN_CLOSE_WRITE))
                inPlace.push_back(name);
            else
                appeared.insert(name);
        }
    }
    close(watch);
    // An overflowed queue lost events, so the checks below would prove nothing.
    ASSERT_FALSE(overflow);
    EXPECT_TRUE(inPlace.empty()) << inPlace.front() << " was written under its own name";
    EXPECT_EQ(appeared.size(), 60u);
    EXPECT_EQ(filesBelow(dump.dir.path()).size(), 60u); // and no temporaries left
    // And each decodes whole.
    zolvane::am::ImageCodecPNG codec;
    for (const std::string& name : appeared) {
        const std::string bytes = dump.dir.read(name);
        ImageObject image;
        codec.decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &image);
        EXPECT_EQ(image.getWidth(), 200) << name;
    }
}

TEST(FrameDumpTest, FrameThatCannotBeWrittenWholeLeavesNothingBehind)
{
    for (int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        Dump dump;
        auto dumper = dump.dumper(workers);
        Image large = noiseImage(64, 64, 1); // over the file size limit below
        Image small = frameImage(2, 2, 2);
        LogCapture capture;

        {
            zolvane::test::ScopedFileSizeLimit limit(8192);
            // Frames alternate small and large: frame 0 fits, frame 1 exceeds the limit and stops
            // the dump, so frames 2 to 5 are never written.
            for (int i = 0; i < 6; ++i) {
                dumper->setImage(i % 2 ? large : small);
                dumper->writeFrame();
            }
            dumper->finish();
        }

        // No temporary, and none of the small frames after the large one.
        EXPECT_EQ(filesBelow(dump.dir.path()), std::set<std::string>{"f.000000.png"});
        // The failure gives the system error text and frame 1's file name.
        EXPECT_EQ(dumper->getFailure(), "File too large (f.000001.png)");
    }
}

// Ends the test at once, failed, when a second thread enters the store while one is inside:
// the pool would store a frame again, pass over the next one and wait for it for ever.
class StoreGate {
public:
    // RAII marker for a thread inside the store: the constructor counts in and ends the process if
    // another thread was already counted; the destructor counts out.
    class Inside {
    public:
        explicit Inside(StoreGate& gate) : mGate(gate)
        {
            if (mGate.mInside.fetch_add(1) != 0) {
                ADD_FAILURE() << "a second worker entered the store while one was inside";
                std::_Exit(1);
            }
        }
        ~Inside() { mGate.mInside.fetch_sub(1); }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        StoreGate& mGate;
    };

private:
    // Threads inside the store right now; any value above one is the failure.
    std::atomic<int> mInside{0};
};

TEST(FrameWriterPoolTest, WorkersWriteAtOnceAndTheCallerWaitsWhileThePoolIsFull)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int writing = 0;
    int mostAtOnce = 0;
    std::vector<std::string> written;
    // Two workers; each encode counts itself as writing, records the peak and blocks until open is
    // set, holding both workers inside encode.
    FrameWriterPool pool(
        2,
        [&](const DumpFrame& frame) {
            std::unique_lock<std::mutex> lock(mutex);
            mostAtOnce = std::max(mostAtOnce, ++writing);
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
            --writing;
            return zolvane::am::File(
                new zolvane::am::FileObject(frame.name + ":" + std::to_string(frame.pixels.size()), nullptr, 0));
        },
        [&](const zolvane::am::File& file) {
            written.push_back(file->getName());
            return std::string();
        });
    // With two workers the pool accepts up to four frames at once.
    ASSERT_EQ(pool.getMaxInFlight(), 4);

    const unsigned char pixels[2 * 3 * 4] = {};
    // Four submits fill the pool: two frames inside encode and two waiting.
    for (int i = 0; i < 4; ++i)
        pool.submit("f" + std::to_string(i), 2, 3, pixels);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Not an ASSERT: the encoders wait until they are let go below, and the pool for them.
        EXPECT_TRUE(changed.wait_for(lock, scaled(std::chrono::seconds(10)), [&] { return writing == 2; }));
    }
    // A fifth submit from another thread must block while four frames are in flight.
    std::atomic<bool> fifthQueued{false};
    std::thread caller([&] {
        pool.submit("f4", 2, 3, pixels);
        fifthQueued = true;
    });
    // A scaled pause: had the fifth submit not blocked, it would have set the flag by now.
    std::this_thread::sleep_for(scaled(std::chrono::milliseconds(200)));
    EXPECT_FALSE(fifthQueued.load());
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    changed.notify_all();
    caller.join();
    pool.finish();
    // Encodes at once peak at the worker count, while frames in flight reached the limit of four.
    EXPECT_EQ(mostAtOnce, 2);
    EXPECT_EQ(pool.getPeakInFlight(), 4);
    // Stored in the order given, whichever was made first.
    EXPECT_EQ(written, (std::vector<std::string>{"f0:24", "f1:24", "f2:24", "f3:24", "f4:24"}));
}

// Makes every frame at once, later ones first, and fails the frame of the given width in
// the stage given.
struct FailingStages {
    int failingWidth;
    bool inStore;
    std::mutex mutex;
    std::vector<std::string> stored;

    FrameWriterPool::Encode encode()
    {
        return [this](const DumpFrame& frame) {
            // Frame i sleeps 60 - 10*i ms, so f0 takes 60 and f5 takes 10: later frames finish
            // encoding first.
            std::this_thread::sleep_for(std::chrono::milliseconds(60 - 10 * frame.width));
            ZLV_LOG("log", "app", "made %s", frame.name.c_str());
            // Fails in encode only when inStore is false; otherwise the store refuses the same
            // frame.
            if (frame.width == failingWidth && !inStore)
                throw std::runtime_error("encoder on fire");
            return zolvane::am::File(new zolvane::am::FileObject(frame.name, nullptr, 0));
        };
    }
    FrameWriterPool::Store store()
    {
        return [this](const zolvane::am::File& file) {
            std::lock_guard<std::mutex> lock(mutex);
            if (inStore && file->getName() == "f" + std::to_string(failingWidth))
                return std::string("disk on fire");
            stored.push_back(file->getName());
            return std::string();
        };
    }
};

TEST(FrameWriterPoolTest, FirstFailureInFrameOrderStopsTheLaterFramesAndTheLinesComeInOrder)
{
    for (bool inStore : {false, true}) {
        SCOPED_TRACE(inStore);
        // Frame 3 fails in either stage: f0 to f2 are stored, while f4 and f5 are not.
        FailingStages stages{3, inStore, {}, {}};
        LogCapture capture;
        std::string failure;
        {
            FrameWriterPool pool(3, stages.encode(), stages.store());
            for (int i = 0; i < 6; ++i)
                pool.submit("f" + std::to_string(i), i, 1, nullptr);
            pool.finish();
            failure = pool.getFailure();
            // Taken no more.
            pool.submit("f6", 6, 1, nullptr);
        }
        EXPECT_EQ(failure, inStore ? "disk on fire (f3)" : "encoder on fire (f3)");
        EXPECT_EQ(stages.stored, (std::vector<std::string>{"f0", "f1", "f2"}));
        // The lines of each frame, in frame order: made f4 and f5 may have been made before f3
        // failed, but their lines follow its.
        std::vector<std::string> messages;
        for (const std::string& line : capture.lines())
            messages.push_back(line.substr(line.find("], ") + 3, line.find(" (") - line.find("], ") - 3));
        ASSERT_GE(messages.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 4),
                  (std::vector<std::string>{"made f0", "made f1", "made f2", "made f3"}));
        // After f3, only lines of f4, f5 or the encoder failure may appear, in any order.
        for (const std::string& later : std::vector<std::string>(messages.begin() + 4, messages.end()))
            EXPECT_TRUE(later == "made f4" || later == "made f5" || later == "encoder on fire") << later;
        EXPECT_FALSE(capture.contains("made f6"));
    }
}

TEST(FrameWriterPoolTest, WorkersGoOnEncodingBehindASlowFrameWhileTheStoreKeepsTheOrder)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool firstMayFinish = false;
    std::vector<std::string> made;
    std::vector<std::string> stored;
    FrameWriterPool pool(
        2,
        [&](const DumpFrame& frame) {
            std::unique_lock<std::mutex> lock(mutex);
            // The first frame is the large one that takes long.
            if (frame.name == "f0")
                changed.wait_for(lock, scaled(std::chrono::seconds(20)), [&] { return firstMayFinish; });
            made.push_back(frame.name);
            changed.notify_all();
            return zolvane::am::File(new zolvane::am::FileObject(frame.name, nullptr, 0));
        },
        [&](const zolvane::am::File& file) {
            std::lock_guard<std::mutex> lock(mutex);
            // The store refuses f6, so f0 to f5 are stored and f7 onward never are.
            if (file->getName() == "f6")
                return std::string("disk on fire");
            stored.push_back(file->getName());
            return std::string();
        });
    const unsigned char pixels[4] = {};
    // Fills the pool exactly, f0 to f3 for two workers, before f0 is let go.
    for (int i = 0; i < pool.getMaxInFlight(); ++i)
        pool.submit("f" + std::to_string(i), 1, 1, pixels);
    {
        // The other worker makes every later frame the pool holds, one after the other, instead
        // of waiting with the first of them until f0 is stored.
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, scaled(std::chrono::seconds(10)), [&] { return made.size() == 3; }))
            << made.size() << " frames made behind the slow one";
        EXPECT_EQ(made, (std::vector<std::string>{"f1", "f2", "f3"}));
        // Nothing may be stored while f0, first in order, is unfinished.
        EXPECT_TRUE(stored.empty()) << "stored before f0: " << stored.front();
        firstMayFinish = true;
    }
    changed.notify_all();
    // The rest, up to f9, is submitted after f0 is released.
    for (int i = pool.getMaxInFlight(); i < 10; ++i)
        pool.submit("f" + std::to_string(i), 1, 1, pixels);
    pool.finish();
    EXPECT_EQ(stored, (std::vector<std::string>{"f0", "f1", "f2", "f3", "f4", "f5"}));
    EXPECT_EQ(pool.getFailure(), "disk on fire (f6)");
}

// Many short dumps with frames of random cost, a random one of them failing in a random stage:
// the store sees exactly the frames before it, in order, whichever worker stores them.
TEST(FrameWriterPoolTest, StoreSeesThePrefixBeforeTheFirstFailureInOrder)
{
    std::mt19937 random(17);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int frames = 24;
        // failing lies in 0..27; 24 to 27 name no frame, so those rounds have no failure.
        const int failing = static_cast<int>(random() % (frames + 4)); // sometimes none fails
        const bool inStore = random() % 2 == 0;
        std::vector<int> costs;
        for (int i = 0; i < frames; ++i)
            costs.push_back(static_cast<int>(random() % 400));
        StoreGate gate;
        std::vector<std::string> stored;
        const std::string failingName = "f" + std::to_string(failing);
        // Worker counts cycle from 1 to 4 over the rounds.
        FrameWriterPool pool(
            1 + round % 4,
            [&](const DumpFrame& frame) {
                std::this_thread::sleep_for(std::chrono::microseconds(costs[size_t(frame.width)]));
                if (frame.name == failingName && !inStore)
                    throw std::runtime_error("encoder on fire");
                return zolvane::am::File(new zolvane::am::FileObject(frame.name, nullptr, 0));
            },
            [&](const zolvane::am::File& file) {
                StoreGate::Inside inside(gate);
                if (file->getName() == failingName)
                    return std::string("disk on fire");
                stored.push_back(file->getName());
                return std::string();
            });
        for (int i = 0; i < frames; ++i)
            pool.submit("f" + std::to_string(i), i, 1, nullptr);
        pool.finish();
        std::vector<std::string> expected;
        // std::min caps the expected prefix at all 24 frames when none fails.
        for (int i = 0; i < std::min(failing, frames); ++i)
            expected.push_back("f" + std::to_string(i));
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(pool.getFailure(),
                  failing < frames ? (inStore ? "disk on fire (" : "encoder on fire (") + failingName + ")" : "");
    }
}

// Workers that made their frames at the same moment hand them to the store together: one
// stores them in turn, the others leave theirs to it.
TEST(FrameWriterPoolTest, OneWorkerAtATimeIsInsideTheStore)
{
    StoreGate gate;
    std::vector<std::string> stored;
    // Four workers with an instant encode and a store that takes 200 microseconds, over 400
    // frames.
    FrameWriterPool pool(
        4,
        [](const DumpFrame& frame) { return zolvane::am::File(new zolvane::am::FileObject(frame.name, nullptr, 0)); },
        [&](const zolvane::am::File& file) {
            StoreGate::Inside inside(gate);
            // Long enough for the other workers to make their frames meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            stored.push_back(file->getName());
            return std::string();
        });
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        expected.push_back("f" + std::to_string(i));
        pool.submit(expected.back(), 1, 1, nullptr);
    }
    pool.finish();
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(pool.getFailure(), "");
}

TEST(FrameWriterPoolTest, WorkerOutOfMemoryEndsTheDumpWithAClearFailure)
{
    std::vector<std::string> stored;
    FrameWriterPool pool(
        2,
        [](const DumpFrame& frame) {
            if (frame.name == "f1")
                throw std::bad_alloc();
            return zolvane::am::File(new zolvane::am::FileObject(frame.name, nullptr, 0));
        },
        [&](const zolvane::am::File& file) {
            stored.push_back(file->getName());
            return std::string();
        });
    for (int i = 0; i < 4; ++i)
        pool.submit("f" + std::to_string(i), 1, 1, nullptr);
    pool.finish();
    EXPECT_EQ(pool.getFailure(), "out of memory (f1)");
    EXPECT_EQ(stored, std::vector<std::string>{"f0"});
}

TEST(FrameWriterPoolTest, WorkerThatCannotStartIsAnErrorAndTheStartedOnesStop)
{
    int started = 0;
    // Thread starter handed to the pool: the third start throws EAGAIN as a system_error, after
    // two threads are already running.
    auto starter = [&](std::function<void()> body) {
        if (++started == 3)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
    auto none = [](const DumpFrame&) { return zolvane::am::File(); };
    auto nowhere = [](const zolvane::am::File&) { return std::string(); };
    // The constructor throws its own prefix followed by the system error text.
    EXPECT_EQ(exceptionMessage([&] { FrameWriterPool pool(4, none, nowhere, starter); }),
              "FrameWriterPool; could not start a thread to write the frames: Resource temporarily unavailable");
    // Exactly three starts: no start is tried after the failing one.
    EXPECT_EQ(started, 3);
}

TEST(FrameDumpTest, FrameWithoutImageOrWithACachedOneThrows)
{
    Dump dump;
    auto writer = dump.writer("f.png");
    // Without setImage the dumper dereferences a null Image, which throws.
    EXPECT_EQ(exceptionMessage([&] { writer->writeFrame(); }),
              "Image::operator*() Attempt to dereference (NULL)ImageObject!");

    dump.manager.saveImage("cached.png", frameImage(2, 2, 6));
    Image cached = dump.manager.loadImage("cached.png");
    // An image loaded through the manager refuses write access, and writeFrame asks for it.
    writer->setImage(cached);
    EXPECT_EQ(exceptionMessage([&] { writer->writeFrame(); }), "ImageObbject::getWriteData, Access not allowed!");
    // Neither failed call left a frame file; only the saved image is there.
    EXPECT_EQ(filesBelow(dump.dir.path()), std::set<std::string>{"cached.png"});
}

TEST(FrameDumpTest, NamesThatCouldOverflowTheNameBufferAreRefused)
{
    Dump dump;
    // Room for the dot, ten counter digits, the dot and "png" within 1023 characters.
    std::string longest(VideoFileImageDumper::kMaxNameLength - 15, 'n');
    EXPECT_NE(dump.writer(longest + ".png"), nullptr);
    // One more base character would need kMaxNameLength + 1 characters for a ten-digit frame name,
    // so no writer is found.
    std::string tooLong = longest + "n.png";
    EXPECT_EQ(exceptionMessage([&] { dump.writer(tooLong); }),
              "Could not find something that could write to '" + tooLong + "'");
}

TEST(FrameDumpTest, NothingReads)
{
    EXPECT_EQ(exceptionMessage([] { delete VideoFile::createReader("movie.png"); }),
              "Could not find something that could read from 'movie.png'");
    const unsigned char bytes[] = {1, 2, 3};
    EXPECT_EQ(exceptionMessage([&] { delete VideoFile::createBufferReader(bytes, 3); }),
              "Could not find something that could read from buffer");
    // The dumper is the only kind; index 1 is past the end and gives null.
    EXPECT_EQ(VideoFile::getNumKinds(), 1);
    EXPECT_EQ(VideoFile::createKind(1), nullptr);
    std::unique_ptr<VideoFile> kind(VideoFile::createKind(0));
    ASSERT_NE(kind, nullptr);
    // A kind made directly still refuses to open for reading, from a file or a buffer.
    EXPECT_FALSE(kind->openRead("movie.png"));
    EXPECT_FALSE(kind->openReadBuffer(bytes, 3));
}

TEST(FrameScaleTest, EachPixelIsTheAverageOfTheAreaItCovers)
{
    // One channel's value per pixel, the same in all four channels.
    struct Case {
        const char* what;
        int fromWidth, fromHeight;
        std::vector<int> from;
        int toWidth, toHeight;
        std::vector<int> expected;
    };
    // Halving 4x2 to 2x1 averages each 2x2 block: (0+40+80+120)/4 = 60 and (100+100+0+100)/4 = 75.
    const Case cases[] = {
        {"same size", 2, 2, {10, 20, 30, 40}, 2, 2, {10, 20, 30, 40}},
        {"halved both ways", 4, 2, {0, 40, 100, 100, 80, 120, 0, 100}, 2, 1, {60, 75}},
        {"doubled", 2, 1, {10, 200}, 4, 2, {10, 10, 200, 200, 10, 10, 200, 200}},
        // Three into two: each target pixel takes one source pixel whole and half the middle one.
        {"three into two", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
        {"a column into one pixel", 1, 5, {0, 50, 100, 150, 200}, 1, 1, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> from;
        for (int value : c.from)
            from.insert(from.end(), 4, static_cast<unsigned char>(value));
        // Filled with 7, so any byte the scaler skips shows.
        std::vector<unsigned char> to(size_t(c.toWidth) * size_t(c.toHeight) * 4, 7);
        zolvane::am::scalePixels(from.data(), c.fromWidth, c.fromHeight, to.data(), c.toWidth, c.toHeight);
        std::vector<int> got;
        for (size_t i = 0; i < to.size(); i += 4) {
            EXPECT_TRUE(to[i] == to[i + 1] && to[i] == to[i + 2] && to[i] == to[i + 3]) << i;
            got.push_back(to[i]);
        }
        EXPECT_EQ(got, c.expected);
    }
    // A window of no pixels gives a black frame, not whatever the image held.
    std::vector<unsigned char> to(2 * 2 * 4, 7);
    zolvane::am::scalePixels(nullptr, 0, 0, to.data(), 2, 2);
    EXPECT_EQ(to, (std::vector<unsigned char>{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}
