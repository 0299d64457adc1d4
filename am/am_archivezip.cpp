#include "am_archive.h"

#include "zlv_system.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include <sys/stat.h>
#include <unzip.h>

namespace zolvane::am {

namespace {

constexpr int kCaseSensitive = 1;
constexpr int kEntryNameSize = 512;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = Z_DEFLATED;
// Deflate never expands data by more than this factor (plus a few bytes for the stream end).
constexpr uint64_t kMaxDeflateRatio = 1032;

unzFile handleOf(void* zip)
{
    return static_cast<unzFile>(zip);
}

// Whether the stored data can possibly yield the claimed number of bytes; a damaged header
// can claim any size, and the buffer for it is allocated before reading.
bool plausibleSize(const unz_file_info64& info)
{
    if (info.compression_method == kMethodStored)
        return info.uncompressed_size <= info.compressed_size;
    if (info.compression_method == kMethodDeflated)
        return info.uncompressed_size <= 64 || (info.uncompressed_size - 64) / kMaxDeflateRatio <= info.compressed_size;
    return true;
}

} // namespace

ArchiveZIP::ArchiveZIP(const std::string& path) : mPath(path), mZip(nullptr)
{
    // Only regular files: opening a FIFO of that name would block.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        mZip = unzOpen64(path.c_str());
    if (!mZip)
        ZLV_LOG("warning", "app", "addArchive; could not open the zip file (%s)", path.c_str());
}

ArchiveZIP::~ArchiveZIP()
{
    if (mZip)
        unzClose(handleOf(mZip));
}

ReadResult ArchiveZIP::readFile(const std::string& name, ReadLimit limit)
{
    // Logged (under this function's name), and told to the caller with the zip file's name.
    auto failed = [&](const std::string& what) {
        logMessage("warning", "app", __FILE__, __LINE__, "readFile", "readFile; zip entry %s (%s)", what.c_str(),
                   name.c_str());
        return ReadResult::unreadable(name, "Its entry in " + mPath + " " + what);
    };
    if (!mZip)
        return ReadResult::missing(name);
    unzFile zip = handleOf(mZip);

    std::string::size_type skip = 0;
    if (!name.empty() && name[0] == '.')
        skip = 1;
    if (skip < name.size() && (name[skip] == '\\' || (name[skip] == '/' && name.size() > 1)))
        ++skip;
    std::string entry = name.substr(skip);

    if (unzLocateFile(zip, entry.c_str(), kCaseSensitive) != UNZ_OK)
        return ReadResult::missing(name);
    unz_file_info64 info;
    char entryName[kEntryNameSize];
    if (unzGetCurrentFileInfo64(zip, &info, entryName, sizeof entryName, nullptr, 0, nullptr, 0) != UNZ_OK)
        return failed("is damaged");
    if (info.uncompressed_size > static_cast<uint64_t>(INT32_MAX) || !plausibleSize(info)) {
        return failed("claims an impossible size of " +
                      std::to_string(static_cast<unsigned long long>(info.uncompressed_size)) + " bytes");
    }
    if (info.uncompressed_size > static_cast<uint64_t>(limit.bytes)) {
        logMessage("warning", "app", __FILE__, __LINE__, "readFile", "readFile; zip entry is too large (%s)",
                   name.c_str());
        return ReadResult::tooLarge(name, static_cast<int64_t>(info.uncompressed_size), limit);
    }
    if (unzOpenCurrentFilePassword(zip, nullptr) != UNZ_OK)
        return failed("cannot be opened");

    size_t size = static_cast<size_t>(info.uncompressed_size);
    std::unique_ptr<unsigned char[]> data;
    if (size > 0)
        data.reset(new (std::nothrow) unsigned char[size]);
    if (size > 0 && !data) {
        unzCloseCurrentFile(zip);
        return failed("does not fit in memory");
    }

    size_t done = 0;
    while (done < size) {
        int got = unzReadCurrentFile(zip, data.get() + done, static_cast<unsigned>(size - done));
        if (got < 0) {
            unzCloseCurrentFile(zip);
            return failed("is damaged");
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done < size) {
        unzCloseCurrentFile(zip);
        return failed("is shorter than its header says");
    }
    // Closing a completely read entry checks its CRC.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        return failed("fails its CRC check");
    return ReadResult::found(name, File(new FileObject(name, data.release(), static_cast<int32_t>(size))));
}

bool ArchiveZIP::writeFile(const File&, WriteSync)
{
    return false;
}

} // namespace zolvane::am
