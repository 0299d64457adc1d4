/*
 * Opens writers and readers by trying each kind of VideoFile in turn; the only kind, the image
 * dumper, writes every frame as its own PNG file into archive 0. The base class's own methods
 * refuse or do nothing, so only a kind decides what it can open. The dumper splits the dump name
 * into base and extension in openWrite, names each frame from a counter in writeFrame and hands it
 * to a worker pool that encodes it with encodeFrame, then stores it with storeFrame. The calls go
 * openWrite, then setImage and writeFrame per frame, then finish, then getFailure for what stopped
 * the dump.
 */
#include "am_videofile.h"

#include "am_archivemanager.h"
#include "am_framewriterpool.h"
#include "am_imagecodec.h"
#include "zlv_system.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <system_error>

namespace zolvane::am {

namespace {
// The widest counter an int32 takes ("2147483647").
constexpr size_t kMaxCounterDigits = 10;

// Encodes one frame; runs on the pool's workers.
File encodeFrame(const DumpFrame& frame)
{
    unsigned char* bytes = nullptr;
    int size = 0;
    // Four bytes per pixel, so a 2x3 frame must hold exactly 24 bytes.
    if (frame.pixels.size() != size_t(frame.width) * size_t(frame.height) * 4 || frame.width <= 0 || frame.height <= 0)
        throw Exception("writeFrame; a frame of %dx%d pixels cannot be encoded", frame.width, frame.height);
    // With a valid size, only memory can be missing.
    if (!ImageCodecPNG::encodePixels(frame.pixels.data(), frame.width, frame.height, &bytes, &size))
        throw std::bad_alloc();
    // Holding the encoded bytes here frees them if allocating the FileObject throws; only then are
    // they handed over, to be adopted by setData.
    std::unique_ptr<unsigned char[]> owned(bytes);
    auto* object = new FileObject(frame.name, nullptr, 0);
    object->setData(owned.release(), size);
    return File(object);
}

// Writes one encoded frame into archive 0; runs on the pool's workers, one frame at a time.
std::string storeFrame(ArchiveManager* manager, const File& file)
{
    // Cleared so that a refusal that sets no errno is told apart and gets the fallback reason.
    errno = 0;
    if (manager->writeFile(file, 0, WriteSync::Unsynced))
        return std::string();
    const int error = errno;
    std::string reason = error != 0 ? std::generic_category().message(error) : "the archive does not take it";
    ZLV_LOG("warning", "app", "writeFrame; could not write the frame, the dump stops: %s (%s)", reason.c_str(),
            file->getName().c_str());
    // An empty string means stored; any other is the reason the dump stops.
    return reason;
}

// An absolute name, or one with a ".." component, names a place outside the archive.
bool leavesTheArchive(const std::string& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return true;
    // Each component between '/' or '\' separators is checked, and start may equal the size so
    // that the last one, even an empty one, is reached; "a/../b" is refused at its second
    // component, while "a..b" passes, since only a whole ".." matches.
    std::string::size_type start = 0;
    while (start <= name.size()) {
        std::string::size_type end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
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

void VideoFile::finish()
{
}

std::string VideoFile::getFailure() const
{
    return std::string();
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
    if (leavesTheArchive(name))
        throw zolvane::Exception("VideoFile::createWriter; the dump name '%s' must be a path inside the working "
                                 "directory, neither absolute nor climbing out with \"..\"",
                                 name.c_str());
    // The unique_ptr deletes each kind that refuses; the first kind whose openWrite accepts the
    // name is returned.
    for (int kind = 0; kind < getNumKinds(); ++kind) {
        std::unique_ptr<VideoFile> file(createKind(kind));
        if (file && file->openWrite(name, info, manager))
            return file.release();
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
    // The last dot splits "clip.png" into "clip" and "png"; for "out.d/clip" the extension becomes
    // "d/clip" and is refused.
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
    // The old pool goes first, so its pending frames finish before a new pool starts writing.
    mPool.reset();
    mPool = std::make_unique<FrameWriterPool>(mWorkers, encodeFrame,
                                              [manager](const File& file) { return storeFrame(manager, file); });
    return true;
}

std::string VideoFileImageDumper::frameName(int32_t counter) const
{
    char name[kMaxNameLength + 1];
    // Counter 7 gives "clip.000007.png"; counters past six digits simply grow longer.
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
    // The counter moves even when the frame is dropped, so later names keep their numbers.
    ++mCounter;
    if (!mPool) {
        ZLV_LOG("log", "app", "writeFrame; could not write the frame, the writer is not open (%s)", name.c_str());
        return;
    }
    mPool->submit(name, image.getWidth(), image.getHeight(), pixels);
}

void VideoFileImageDumper::finish()
{
    if (mPool)
        mPool->finish();
}

std::string VideoFileImageDumper::getFailure() const
{
    return mPool ? mPool->getFailure() : std::string();
}

} // namespace zolvane::am
