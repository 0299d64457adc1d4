// Whole files as shared, reference-counted handles.
#pragma once

#include "am_handle.h"
#include "zlv_system.h"

#include <cstdint>
#include <string>

namespace zolvane::am {

// Whether a write returns only once the bytes are on the disk. The author's files are
// synced; dumped frames, which a rerun makes again, are not, so that a dump is not held up
// by the disk. Both are replaced whole either way.
enum class WriteSync { Synced, Unsynced };

// A name and the file's bytes. The bytes are an array made with new[] and owned here.
class FileObject {
public:
    FileObject();
    // Adopts data (new[], exactly size bytes; null when size is 0).
    FileObject(const std::string& name, unsigned char* data, int32_t size);
    ~FileObject();
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    int32_t getSize() const { return mSize; }
    const unsigned char* getData() const { return mData; }
    unsigned char* getData() { return mData; }
    // Frees the old bytes and adopts the new array.
    void setData(unsigned char* data, int32_t size);
    // Gives up the bytes without freeing them (the caller owns them from now on).
    unsigned char* releaseData();

private:
    std::string mName;
    int32_t mSize;
    unsigned char* mData;
};

// Owns one FileObject and counts the handles that share it.
class FileHolder : public CountedHolder<FileObject> {
public:
    static constexpr const char* kNullArrow = "File::operator->() - Attempt to dereference (NULL)FileObject!";
    static constexpr const char* kNullStar = "File::operator*() Attempt to dereference (NULL)FileObject!";

    using CountedHolder::CountedHolder;
    // Lowers the count; at 0 the object is deleted and true says the holder can go too.
    bool release();
};

// Shared handle; a null handle means "not found".
class File : public Handle<FileObject, FileHolder> {
public:
    using Handle::Handle;
    using Handle::operator=;
};

// The most bytes one read takes: a larger file is refused by its size alone, before any of it
// is read or memory is taken for it.
struct ReadLimit {
    int64_t bytes;
    // For the message that refuses a file: "4 MiB", or the bytes.
    std::string describe() const;
};
// As much as one file's bytes can be.
constexpr ReadLimit kReadWhole{INT32_MAX};
// The author's XML files: the setup, the effect scripts, the layout and the style. Real ones
// hold some KB; the parsed tree costs up to some fifty times the text (a text and an empty
// element in turn), so some 200 MB at the bound.
constexpr ReadLimit kXmlReadLimit{int64_t(4) << 20};

// What a read of one file answers: the file, no file of that name, or a file that is there but
// could not be read whole, and why.
class ReadResult {
public:
    static ReadResult found(const std::string& name, const File& file);
    static ReadResult missing(const std::string& name);
    // reason says in words what stopped the read.
    static ReadResult unreadable(const std::string& name, const std::string& reason);
    // Refused unread, size bytes being more than the limit; also unreadable.
    static ReadResult tooLarge(const std::string& name, int64_t size, ReadLimit limit);

    bool isFound() const { return !mFile.isNull(); }
    bool isMissing() const { return mFile.isNull() && mReason.empty(); }
    bool isUnreadable() const { return !mReason.empty(); }
    // Refused for being larger than the read's limit: no such file is a real one.
    bool isTooLarge() const { return mTooLarge; }

    // The name as asked.
    const std::string& getName() const { return mName; }
    // Null unless the file was found.
    File getFile() const { return mFile; }
    // Empty unless the file is there and could not be read.
    const std::string& getReason() const { return mReason; }

    // The file. One that is there but could not be read throws the one message every reader
    // gives for that; a missing one throws the caller's own, printf-style.
    File require(const char* whenMissing, ...) const ZLV_PRINTF_LIKE(2, 3);

private:
    ReadResult(const std::string& name, const File& file, const std::string& reason);

    std::string mName;
    File mFile;
    std::string mReason;
    bool mTooLarge = false;
};

} // namespace zolvane::am
