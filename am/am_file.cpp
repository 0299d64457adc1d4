/*
 * Holds file contents as owned byte buffers shared through a reference-counted holder. A read
 * outcome can be found, missing, unreadable with a reason, or too large. require turns an outcome
 * into a File, or throws with the reason or the caller's formatted message.
 */
#include "am_file.h"

#include "zlv_system.h"

#include <cstdarg>
#include <cstdio>

namespace zolvane::am {

FileObject::FileObject() : mSize(0), mData(nullptr)
{
}

FileObject::FileObject(const std::string& name, unsigned char* data, int32_t size)
    : mName(name), mSize(size), mData(data)
{
}

FileObject::~FileObject()
{
    // The buffer comes from new[], as every caller in this code allocates it.
    delete[] mData;
    mData = nullptr;
    mSize = 0;
}

void FileObject::setData(unsigned char* data, int32_t size)
{
    // Passing the current buffer again keeps it instead of freeing it.
    if (data != mData)
        delete[] mData;
    mData = data;
    mSize = size;
}

unsigned char* FileObject::releaseData()
{
    // Ownership passes to the caller, and the object becomes empty.
    unsigned char* data = mData;
    mData = nullptr;
    mSize = 0;
    return data;
}

bool FileHolder::release()
{
    // Deletes the object only when lowerCount reports the last reference. The result tells whether
    // it was deleted.
    if (!lowerCount())
        return false;
    delete mObject;
    mObject = nullptr;
    return true;
}

std::string ReadLimit::describe() const
{
    constexpr int64_t kMiB = int64_t(1) << 20;
    // Whole mebibytes only: 3145728 gives "3 MiB", while 1500000 gives "1500000 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

ReadResult::ReadResult(const std::string& name, const File& file, const std::string& reason)
    : mName(name), mFile(file), mReason(reason)
{
}

ReadResult ReadResult::found(const std::string& name, const File& file)
{
    return ReadResult(name, file, std::string());
}

ReadResult ReadResult::missing(const std::string& name)
{
    // A missing file has neither a file nor a reason.
    return ReadResult(name, File(), std::string());
}

ReadResult ReadResult::unreadable(const std::string& name, const std::string& reason)
{
    // Without a reason the file would pass for a missing one.
    return ReadResult(name, File(), reason.empty() ? std::string("The file cannot be read") : reason);
}

ReadResult ReadResult::tooLarge(const std::string& name, int64_t size, ReadLimit limit)
{
    ReadResult result(name, File(),
                      "Too large to be read: " + std::to_string(size) + " bytes, the bound is " + limit.describe());
    // Flagged so callers can tell a refusal by size from other failures with a reason.
    result.mTooLarge = true;
    return result;
}

File ReadResult::require(const char* whenMissing, ...) const
{
    if (isUnreadable())
        throw Exception("readFile; could not read the file (%s): %s", mName.c_str(), mReason.c_str());
    if (mFile.isNull()) {
        char message[Exception::kBufferSize];
        va_list args;
        va_start(args, whenMissing);
        // Formatted into a fixed buffer, so a longer message is cut to the buffer size.
        std::vsnprintf(message, sizeof message, whenMissing, args);
        va_end(args);
        throw Exception("%s", message);
    }
    return mFile;
}

} // namespace zolvane::am
