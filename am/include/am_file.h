// Whole files as shared, reference-counted handles.
#pragma once

#include "am_handle.h"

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

} // namespace zolvane::am
