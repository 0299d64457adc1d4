#include "am_videofile.h"

#include "am_archivemanager.h"
#include "zlv_system.h"

#include <cstdio>

namespace zolvane::am {

namespace {
// The widest counter an int32 takes ("2147483647").
constexpr size_t kMaxCounterDigits = 10;
} // namespace

VideoFile::~VideoFile() = default;

bool VideoFile::readFrame()
{
    return false;
}

void VideoFile::writeFrame() {}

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

VideoFileImageDumper::VideoFileImageDumper() : mManager(nullptr), mCounter(0) {}

VideoFileImageDumper::~VideoFileImageDumper() = default;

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
    std::string name = frameName(mCounter);
    bool saved = mManager && mManager->saveImage(name, mFrame);
    ++mCounter;
    if (!saved)
        ZLV_LOG("log", "app", "writeFrame; could not write the frame (%s)", name.c_str());
}

} // namespace zolvane::am
