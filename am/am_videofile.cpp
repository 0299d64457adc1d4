#include "am_videofile.h"

#include "am_archivemanager.h"
#include "am_framewriterpool.h"
#include "am_imagecodec.h"
#include "zlv_system.h"

#include <cstdio>

namespace zolvane::am {

namespace {
// The widest counter an int32 takes ("2147483647").
constexpr size_t kMaxCounterDigits = 10;

// Encodes one frame and writes it into archive 0; runs on the pool's workers.
void writeFrame(ArchiveManager* manager, const DumpFrame& frame)
{
    unsigned char* bytes = nullptr;
    int size = 0;
    bool saved = frame.pixels.size() == size_t(frame.width) * size_t(frame.height) * 4 &&
                 ImageCodecPNG::encodePixels(frame.pixels.data(), frame.width, frame.height, &bytes, &size);
    if (saved) {
        File file(new FileObject(frame.name, bytes, size));
        saved = manager->writeFile(file, 0, WriteSync::Unsynced);
    }
    if (!saved)
        ZLV_LOG("log", "app", "writeFrame; could not write the frame (%s)", frame.name.c_str());
}

} // namespace

VideoFile::~VideoFile() = default;

bool VideoFile::readFrame()
{
    return false;
}

void VideoFile::writeFrame()
{
}

bool VideoFile::openRead(const std::string&)
{
    return false;
}

bool VideoFile::openReadBuffer(const unsigned char*, int)
{
    return false;
}

bool VideoFile::openWrite(const std::string&, const VideoInfo&, ArchiveManager*)
{
    return false;
}

int VideoFile::getNumKinds()
{
    return 1;
}

VideoFile* VideoFile::createKind(int kind)
{
    if (kind == 0)
        return new VideoFileImageDumper();
    return nullptr;
}

VideoFile* VideoFile::createWriter(const std::string& name, const VideoInfo& info, ArchiveManager* manager)
{
    for (int kind = 0; kind < getNumKinds(); ++kind) {
        VideoFile* file = createKind(kind);
        if (file && file->openWrite(name, info, manager))
            return file;
        delete file;
    }
    throw zolvane::Exception("Could not find something that could write to '%s'", name.c_str());
}

VideoFile* VideoFile::createReader(const std::string& name)
{
    for (int kind = 0; kind < getNumKinds(); ++kind) {
        VideoFile* file = createKind(kind);
        if (file && file->openRead(name))
            return file;
        delete file;
    }
    throw zolvane::Exception("Could not find something that could read from '%s'", name.c_str());
}

VideoFile* VideoFile::createBufferReader(const unsigned char* data, int size)
{
    for (int kind = 0; kind < getNumKinds(); ++kind) {
        VideoFile* file = createKind(kind);
        if (file && file->openReadBuffer(data, size))
            return file;
        delete file;
    }
    throw zolvane::Exception(std::string("Could not find something that could read from buffer"));
}

VideoFileImageDumper::VideoFileImageDumper(int workers) : mManager(nullptr), mCounter(0), mWorkers(workers)
{
}

// The pool goes first: it waits for the frames still being written.
VideoFileImageDumper::~VideoFileImageDumper()
{
    mPool.reset();
}

int VideoFileImageDumper::defaultWorkers()
{
    return FrameWriterPool::defaultWorkers();
}

const Image& VideoFileImageDumper::setImage(const Image& image)
{
    mFrame = image;
    return mFrame;
}

bool VideoFileImageDumper::openWrite(const std::string& name, const VideoInfo& info, ArchiveManager* manager)
{
    if (!manager)
        return false;
    mManager = manager;
    std::string::size_type dot = name.rfind('.');
    mBase = dot == std::string::npos ? name : name.substr(0, dot);
    mExtension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (mExtension != "png")
        return false;
    // Every frame name must fit the name buffer, whatever the counter grows to.
    if (mBase.size() + 1 + kMaxCounterDigits + 1 + mExtension.size() > kMaxNameLength)
        return false;
    mInfo = info;
    mCounter = 0;
    mPool.reset();
    mPool = std::make_unique<FrameWriterPool>(mWorkers,
                                              [manager](const DumpFrame& frame) { am::writeFrame(manager, frame); });
    return true;
}

std::string VideoFileImageDumper::frameName(int32_t counter) const
{
    char name[kMaxNameLength + 1];
    std::snprintf(name, sizeof name, "%s.%06d.%s", mBase.c_str(), counter, mExtension.c_str());
    return name;
}

void VideoFileImageDumper::writeFrame()
{
    // What the encoder would refuse on the spot (no image, a cached one) throws here, before
    // the counter moves.
    const ImageObject& image = *mFrame;
    const unsigned char* pixels = image.getWriteData();
    std::string name = frameName(mCounter);
    ++mCounter;
    if (!mPool) {
        ZLV_LOG("log", "app", "writeFrame; could not write the frame (%s)", name.c_str());
        return;
    }
    mPool->submit(name, image.getWidth(), image.getHeight(), pixels);
}

void VideoFileImageDumper::finish()
{
    if (mPool)
        mPool->finish();
}

} // namespace zolvane::am
