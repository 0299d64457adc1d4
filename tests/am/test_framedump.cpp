#include "am_archivemanager.h"
#include "am_framewriterpool.h"
#include "am_image.h"
#include "am_imagecodec.h"
#include "am_videofile.h"

#include "ts_exception.h"
#include "ts_file_limit.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"

#include "zlv_system.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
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
using zolvane::test::TempDir;

namespace fs = std::filesystem;

namespace {

std::set<std::string> filesBelow(const std::string& root)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), root).string());
    return names;
}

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
        files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

struct Dump {
    TempDir dir;
    ArchiveManager manager;
    Dump() { manager.addArchive(dir.path()); }
    std::unique_ptr<VideoFile> writer(const std::string& name, VideoInfo info = VideoInfo())
    {
        return std::unique_ptr<VideoFile>(VideoFile::createWriter(name, info, &manager));
    }
    std::unique_ptr<VideoFileImageDumper> dumper(int workers, const std::string& name = "f.png")
    {
        auto made = std::make_unique<VideoFileImageDumper>(workers);
        EXPECT_TRUE(made->openWrite(name, VideoInfo(), &manager));
        return made;
    }
};

// The frames of one dump: sizes and contents change from frame to frame, and a frame of no
// pixels fails to encode.
void dumpVariedFrames(VideoFile& writer, int frames)
{
    Image shared(new ImageObject(16, 9));
    writer.setImage(shared);
    for (int i = 0; i < frames; ++i) {
        const int width = i % 7 == 6 ? 0 : 16 + (i % 3) * 5;
        shared->resize(width, width ? 9 + i % 4 : 0);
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
    const Image& stored = writer->setImage(frame);
    EXPECT_EQ(&*stored, &*frame);
    EXPECT_EQ(frame.useCount(), 2);

    for (int i = 0; i < 10; ++i) {
        frame->getWriteData()[0] = static_cast<unsigned char>(i * 20); // the caller draws into it
        writer->writeFrame();
    }
    static_cast<VideoFileImageDumper&>(*writer).finish();
    std::set<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "out/demo.%06d.png", i);
        expected.insert(name);
    }
    EXPECT_EQ(filesBelow(dump.dir.path()), expected);

    Image fourth = dump.manager.loadImage("out/demo.000004.png", -1, true);
    EXPECT_EQ(fourth->getWidth(), 8);
    EXPECT_EQ(fourth->getHeight(), 4);
    EXPECT_EQ(fourth->getData()[0], 80);
    EXPECT_TRUE(std::equal(fourth->getData() + 1, fourth->getData() + fourth->getByteSize(), frame->getData() + 1));

    EXPECT_EQ(writer->getInfo().mFps, 30);
    EXPECT_EQ(writer->getInfo().mReserved, 1);
    EXPECT_EQ(writer->getWidth(), 0);
    EXPECT_EQ(writer->getHeight(), 0);
    EXPECT_FALSE(writer->readFrame());
    writer.reset();
    EXPECT_EQ(frame.useCount(), 1);
}

TEST(FrameDumpTest, OnlyLowerCasePngNamesAreAccepted)
{
    Dump dump;
    for (const char* name : {"demo.PNG", "demo.jpg", "demo", "", "shots.png/demo", "untitled"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(exceptionMessage([&] { dump.writer(name); }),
                  std::string("Could not find something that could write to '") + name + "'");
    }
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
    EXPECT_EQ(dumper.frameName(1234567), "x.1234567.png");
}

TEST(FrameDumpTest, ParentComponentsInTheDumpNameAreKept)
{
    Dump dump;
    dump.dir.write("run/keep", "");
    ArchiveManager manager;
    manager.addArchive(dump.dir.file("run"));
    std::unique_ptr<VideoFile> writer(VideoFile::createWriter("../shots/intro.png", VideoInfo(), &manager));
    writer->setImage(frameImage(2, 2, 4));
    writer->writeFrame();
    writer.reset();
    EXPECT_TRUE(dump.dir.exists("shots/intro.000000.png"));
}

TEST(FrameDumpTest, FailedFrameIsLoggedWithItsNameInFrameOrder)
{
    for (int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        Dump dump;
        dump.dir.write("blocked", "a file where the dump directory should be");
        auto dumper = dump.dumper(workers, "blocked/f.png");
        Image frame = frameImage(2, 2, 5);
        dumper->setImage(frame);
        LogCapture capture;
        dumper->writeFrame();
        frame->resize(0, 0); // nothing to encode
        dumper->writeFrame();
        dumper->finish();
        ASSERT_EQ(capture.lines().size(), 3u);
        EXPECT_NE(capture.lines()[0].find("[warning][writeFile], writeFile; could not create the file (" +
                                          dump.dir.path() + "blocked/f.000000.png)"),
                  std::string::npos)
            << capture.lines()[0];
        EXPECT_NE(capture.lines()[1].find(
                      "[log][writeFrame], writeFrame; could not write the frame (blocked/f.000000.png)"),
                  std::string::npos);
        EXPECT_NE(capture.lines()[2].find(
                      "[log][writeFrame], writeFrame; could not write the frame (blocked/f.000001.png)"),
                  std::string::npos);

        fs::remove(dump.dir.file("blocked"));
        frame->resize(2, 2);
        dumper->writeFrame();
        dumper.reset();
        EXPECT_EQ(filesBelow(dump.dir.path()), std::set<std::string>{"blocked/f.000002.png"});
    }
}

TEST(FrameDumpTest, WorkersWriteWhatASerialDumpWritesByteForByte)
{
    Dump serial;
    auto one = serial.dumper(0);
    dumpVariedFrames(*one, 30);
    one.reset();
    const std::map<std::string, std::string> expected = filesWithBytes(serial.dir.path());
    ASSERT_EQ(expected.size(), 26u); // every seventh frame has no pixels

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
        std::vector<std::string> failed;
        for (const std::string& line : capture.lines())
            failed.push_back(line.substr(0, line.find(')') + 1));
        const std::string prefix = "[log][writeFrame], writeFrame; could not write the frame (";
        EXPECT_EQ(failed, (std::vector<std::string>{prefix + "f.000006.png)", prefix + "f.000013.png)",
                                                    prefix + "f.000020.png)", prefix + "f.000027.png)"}));
    }

    // The content is the frame as it was at writeFrame.
    Image third = serial.manager.loadImage("f.000003.png", -1, true);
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
    Image frame = noiseImage(200, 200, 9);
    dumper->setImage(frame);
    for (int i = 0; i < 60; ++i)
        dumper->writeFrame();
    dumper.reset();

    std::set<std::string> appeared;
    std::vector<std::string> inPlace;
    bool overflow = false;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            overflow = overflow || (event->mask & IN_Q_OVERFLOW) != 0;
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
            for (int i = 0; i < 6; ++i) {
                dumper->setImage(i % 2 ? large : small);
                dumper->writeFrame();
            }
            dumper->finish();
        }

        EXPECT_EQ(filesBelow(dump.dir.path()), (std::set<std::string>{"f.000000.png", "f.000002.png", "f.000004.png"}));
        for (const char* name : {"f.000001.png", "f.000003.png", "f.000005.png"})
            EXPECT_TRUE(capture.contains(std::string("writeFrame; could not write the frame (") + name + ")")) << name;
    }
}

TEST(FrameWriterPoolTest, WorkersWriteAtOnceAndTheCallerWaitsWhileThePoolIsFull)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int writing = 0;
    int mostAtOnce = 0;
    std::vector<std::string> written;
    FrameWriterPool pool(2, [&](const DumpFrame& frame) {
        std::unique_lock<std::mutex> lock(mutex);
        mostAtOnce = std::max(mostAtOnce, ++writing);
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        --writing;
        written.push_back(frame.name + ":" + std::to_string(frame.pixels.size()));
    });
    ASSERT_EQ(pool.getMaxInFlight(), 4);

    const unsigned char pixels[2 * 3 * 4] = {};
    for (int i = 0; i < 4; ++i)
        pool.submit("f" + std::to_string(i), 2, 3, pixels);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return writing == 2; }));
    }
    std::atomic<bool> fifthQueued{false};
    std::thread caller([&] {
        pool.submit("f4", 2, 3, pixels);
        fifthQueued = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fifthQueued.load());
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    changed.notify_all();
    caller.join();
    pool.finish();
    EXPECT_EQ(mostAtOnce, 2);
    EXPECT_EQ(pool.getPeakInFlight(), 4);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"f0:24", "f1:24", "f2:24", "f3:24", "f4:24"}));
}

TEST(FrameWriterPoolTest, WorkersLinesReachTheLogInFrameOrder)
{
    LogCapture capture;
    {
        // Later frames finish first.
        FrameWriterPool pool(3, [](const DumpFrame& frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60 - 10 * frame.width));
            if (frame.width == 3)
                throw std::runtime_error("disk on fire");
            ZLV_LOG("log", "app", "wrote %s", frame.name.c_str());
        });
        for (int i = 0; i < 6; ++i)
            pool.submit("f" + std::to_string(i), i, 1, nullptr);
    }
    std::vector<std::string> messages;
    for (const std::string& line : capture.lines())
        messages.push_back(line.substr(line.find("], ") + 3, line.find(" (", line.find("], ")) - line.find("], ") - 3));
    EXPECT_EQ(messages, (std::vector<std::string>{"wrote f0", "wrote f1", "wrote f2", "FrameWriterPool; disk on fire",
                                                  "wrote f4", "wrote f5"}));
    EXPECT_TRUE(capture.contains("(f3)"));
}

TEST(FrameDumpTest, FrameWithoutImageOrWithACachedOneThrows)
{
    Dump dump;
    auto writer = dump.writer("f.png");
    EXPECT_EQ(exceptionMessage([&] { writer->writeFrame(); }),
              "Image::operator*() Attempt to dereference (NULL)ImageObject!");

    dump.manager.saveImage("cached.png", frameImage(2, 2, 6));
    Image cached = dump.manager.loadImage("cached.png");
    writer->setImage(cached);
    EXPECT_EQ(exceptionMessage([&] { writer->writeFrame(); }), "ImageObbject::getWriteData, Access not allowed!");
    EXPECT_EQ(filesBelow(dump.dir.path()), std::set<std::string>{"cached.png"});
}

TEST(FrameDumpTest, NamesThatCouldOverflowTheNameBufferAreRefused)
{
    Dump dump;
    // Room for the dot, ten counter digits, the dot and "png" within 1023 characters.
    std::string longest(VideoFileImageDumper::kMaxNameLength - 15, 'n');
    EXPECT_NE(dump.writer(longest + ".png"), nullptr);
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
    EXPECT_EQ(VideoFile::getNumKinds(), 1);
    EXPECT_EQ(VideoFile::createKind(1), nullptr);
    std::unique_ptr<VideoFile> kind(VideoFile::createKind(0));
    ASSERT_NE(kind, nullptr);
    EXPECT_FALSE(kind->openRead("movie.png"));
    EXPECT_FALSE(kind->openReadBuffer(bytes, 3));
}
