// Frame streams; the one kind there is writes every frame as a numbered PNG file.
#pragma once

#include "am_image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zolvane::am {

class ArchiveManager;
class FrameWriterPool;

struct VideoInfo {
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFps = 0;
    // Not read by anything; kept for the record's layout.
    int32_t mReserved = 1;
};

class VideoFile {
public:
    virtual ~VideoFile();

    // The stream keeps a handle to the image and reads its pixels at every frame.
    virtual const Image& setImage(const Image& image) = 0;
    virtual bool readFrame();
    virtual void writeFrame();
    virtual VideoInfo getInfo() const = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual bool openRead(const std::string& name);
    virtual bool openReadBuffer(const unsigned char* data, int size);
    virtual bool openWrite(const std::string& name, const VideoInfo& info, ArchiveManager* manager);
    // Returns once every frame given so far is written or has failed; nothing in the base.
    virtual void finish();
    // Empty while every frame was written; otherwise why the first one that was not failed, and
    // its name in brackets. Empty in the base.
    virtual std::string getFailure() const;

    static int getNumKinds();
    // A new stream of kind i (null for an unknown kind).
    static VideoFile* createKind(int kind);
    // The first kind that accepts; the caller owns the result. Throw when none accepts, and
    // when the name is absolute or climbs out with "..": the frames go into the archive, and
    // no archive holds such a name.
    static VideoFile* createWriter(const std::string& name, const VideoInfo& info, ArchiveManager* manager);
    static VideoFile* createReader(const std::string& name);
    static VideoFile* createBufferReader(const unsigned char* data, int size);
};

// Writes frame n of the dump name "base.png" as "base.<n, six digits>.png" into archive 0.
// writeFrame copies the frame and returns; a few worker threads encode and write the copies
// while the caller renders on. The files are complete once they appear (written under a
// temporary name, then renamed); they are not synced to the disk one by one. The first frame
// that cannot be written ends the dump: no later one is written (see FrameWriterPool). All
// calls come from one thread, and no archive is added to or closed in the manager meanwhile.
class VideoFileImageDumper : public VideoFile {
public:
    // The longest frame name it writes.
    static constexpr size_t kMaxNameLength = 1023;

    // With 0 workers every frame is encoded and written inside writeFrame.
    explicit VideoFileImageDumper(int workers = defaultWorkers());
    // Waits for every frame.
    ~VideoFileImageDumper() override;

    static int defaultWorkers();

    const Image& setImage(const Image& image) override;
    // A frame that fails to write is logged with its name and the reason (on this thread, in
    // frame order, at a later writeFrame or at finish), and neither it nor any later frame is
    // written; the counter advances either way.
    void writeFrame() override;
    // Returns once every frame given so far is on disk or logged as failed.
    void finish() override;
    std::string getFailure() const override;
    VideoInfo getInfo() const override { return mInfo; }
    int getWidth() const override { return mInfo.mWidth; }
    int getHeight() const override { return mInfo.mHeight; }
    // Accepts names whose extension after the last '.' is exactly "png".
    bool openWrite(const std::string& name, const VideoInfo& info, ArchiveManager* manager) override;

    int32_t getCounter() const { return mCounter; }
    // The file name of frame number counter.
    std::string frameName(int32_t counter) const;

private:
    ArchiveManager* mManager;
    VideoInfo mInfo;
    int32_t mCounter;
    std::string mBase;
    std::string mExtension;
    Image mFrame;
    int mWorkers;
    // Made by openWrite.
    std::unique_ptr<FrameWriterPool> mPool;
};

} // namespace zolvane::am
