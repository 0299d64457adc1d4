#include "am_archivemanager.h"
#include "am_image.h"
#include "am_videofile.h"

#include "ts_exception.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"

#include "zlv_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

using zolvane::am::ArchiveManager;
using zolvane::am::Image;
using zolvane::am::ImageObject;
using zolvane::am::VideoFile;
using zolvane::am::VideoFileImageDumper;
using zolvane::am::VideoInfo;
using zolvane::test::LogCapture;
using zolvane::test::exceptionMessage;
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

struct Dump {
    TempDir dir;
    ArchiveManager manager;
    Dump() { manager.addArchive(dir.path()); }
    std::unique_ptr<VideoFile> writer(const std::string& name, VideoInfo info = VideoInfo())
    {
        return std::unique_ptr<VideoFile>(VideoFile::createWriter(name, info, &manager));
    }
};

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
        frame->getWriteData()[0] = static_cast<unsigned char>(i * 20);   // the caller draws into it
        writer->writeFrame();
    }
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
    EXPECT_TRUE(dump.dir.exists("shots/intro.000000.png"));
}

TEST(FrameDumpTest, FailedFrameIsLoggedAndCounted)
{
    Dump dump;
    dump.dir.write("blocked", "a file where the dump directory should be");
    auto writer = dump.writer("blocked/f.png");
    writer->setImage(frameImage(2, 2, 5));
    LogCapture capture;
    writer->writeFrame();
    ASSERT_TRUE(capture.contains("[log][writeFrame], writeFrame; could not write the frame (blocked/f.000000.png)"));

    fs::remove(dump.dir.file("blocked"));
    writer->writeFrame();
    EXPECT_EQ(filesBelow(dump.dir.path()), std::set<std::string>{"blocked/f.000001.png"});
}

TEST(FrameDumpTest, FrameWithoutImageOrWithACachedOneThrows)
{
    Dump dump;
    auto writer = dump.writer("f.png");
    EXPECT_EQ(exceptionMessage([&] { writer->writeFrame(); }), "Image::operator*() Attempt to dereference (NULL)ImageObject!");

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
