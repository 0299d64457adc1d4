#include "am_archive.h"

#include "am_descriptor.h"
#include "am_temporaryfile.h"
#include "zlv_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvane::am {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool readAll(int fd, unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The process's file mode mask, read once: reading it means setting it, which other threads
// writing at the same time must not see.
mode_t processUmask()
{
    static const mode_t mask = [] {
        mode_t value = ::umask(0);
        ::umask(value);
        return value;
    }();
    return mask;
}

constexpr int kBackupNames = 100;
constexpr std::size_t kCopyBlock = 1 << 16;

bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The mode the new file gets: the one the target has, unless that would leave its owner unable
// to read or write it (an unreadable file replaced must not stay unreadable), else the one a new
// file gets.
mode_t replacementMode(const std::string& target)
{
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && (existing.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR))
        return existing.st_mode & 07777;
    return 0666 & ~processUmask();
}

// Copies the bytes of source into a new file named copy (never replacing one), with source's
// permissions. False with errno set, and no copy left.
bool copyFile(const std::string& source, const std::string& copy)
{
    Descriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    Descriptor out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777));
    if (out.fd < 0)
        return false;
    std::vector<unsigned char> buffer(kCopyBlock);
    bool copied = true;
    for (;;) {
        ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        if (got < 0 || !writeAll(out.fd, buffer.data(), static_cast<size_t>(got))) {
            copied = false;
            break;
        }
    }
    copied = copied && ::fsync(out.fd) == 0 && out.close();
    if (!copied) {
        const int error = errno != 0 ? errno : EIO;
        ::unlink(copy.c_str());
        errno = error;
    }
    return copied;
}

} // namespace

std::string resolveWriteTarget(const std::string& path)
{
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

std::string backupName(const std::string& path, int index)
{
    return path + ".bak" + (index > 0 ? "." + std::to_string(index) : std::string());
}

std::string freeBackupName(const std::string& path)
{
    for (int i = 0; i < kBackupNames; ++i)
        if (!exists(backupName(path, i)))
            return backupName(path, i);
    return std::string();
}

std::string keepAside(const std::string& path, std::string* problem)
{
    // A link that leads to a file: its target is what a write replaces, and what is kept. A
    // second name of the same file holds it whole without reading it (an unreadable file can be
    // kept so); across file systems the bytes are copied.
    const std::string kept = resolveWriteTarget(path);
    for (int i = 0; i < kBackupNames; ++i) {
        const std::string name = backupName(path, i);
        if (::link(kept.c_str(), name.c_str()) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP)
            break;
        if (copyFile(kept, name))
            return name;
        if (errno != EEXIST)
            break;
    }
    if (problem != nullptr)
        *problem = errno == EEXIST ? "Every backup name up to " + backupName(path, kBackupNames - 1) + " is taken"
                                   : std::string(std::strerror(errno));
    return std::string();
}

bool createDirectories(const std::string& path)
{
    bool onlyDots = true;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (isSeparator(c)) {
            if (onlyDots)
                continue;
            std::string directory = path.substr(0, i);
            if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        } else if (c != '.') {
            onlyDots = false;
        }
    }
    return true;
}

ArchiveDirectory::ArchiveDirectory(const std::string& path) : mBasePath(path)
{
    if (!mBasePath.empty() && !isSeparator(mBasePath.back()))
        mBasePath += '/';
}

ReadResult ArchiveDirectory::readFile(const std::string& name, ReadLimit limit)
{
    auto failed = [&name](const std::string& why) { return ReadResult::unreadable(name, why); };
    std::string path = mBasePath + name;
    // Non-blocking, so that a FIFO or device of that name cannot stall the lookup.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        const int error = errno;
        // No file of that name is the ordinary answer; a link to nowhere was put there.
        struct stat link;
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return failed("The symbolic link leads to no file");
        if (error == ENOENT || error == ENOTDIR)
            return ReadResult::missing(name);
        return failed(std::strerror(error));
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0)
        return failed(std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return failed(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode))
        return failed("Not a regular file");
    // Refused by its size alone: nothing of it is read, no memory taken for it.
    if (info.st_size > limit.bytes) {
        ZLV_LOG("warning", "app", "readFile; file is too large (%s)", path.c_str());
        return ReadResult::tooLarge(name, info.st_size, limit);
    }
    size_t size = static_cast<size_t>(info.st_size);
    std::unique_ptr<unsigned char[]> data;
    if (size > 0) {
        data.reset(new (std::nothrow) unsigned char[size]);
        if (!data) {
            ZLV_LOG("warning", "app", "readFile; out of memory (%s)", path.c_str());
            return failed(std::strerror(ENOMEM));
        }
        errno = 0;
        if (!readAll(file.fd, data.get(), size)) {
            const int error = errno;
            ZLV_LOG("warning", "app", "readFile; could not read the whole file (%s)", path.c_str());
            return failed(error != 0 ? std::strerror(error) : "The file is shorter than its size says");
        }
    }
    return ReadResult::found(name, File(new FileObject(name, data.release(), static_cast<int32_t>(size))));
}

bool ArchiveDirectory::writeFile(const File& file, WriteSync sync)
{
    if (file.isNull() || file->getSize() < 0 || (file->getSize() > 0 && !file->getData()))
        return false;
    std::string path = mBasePath + file->getName();
    const std::string target = resolveWriteTarget(path);

    cleanFolderOnce(directoryOf(target));
    // The old file stays in place until the new one is complete (and, synced, on disk).
    const Replaced replaced = replaceFile(target, file->getData(), static_cast<size_t>(file->getSize()),
                                          replacementMode(target), sync, TemporaryKind::Unnamed);
    if (replaced == Replaced::Done)
        return true;
    const int error = errno;
    ZLV_LOG("warning", "app", "writeFile; could not %s the file (%s): %s",
            replaced == Replaced::NotCreated ? "create" : "write", path.c_str(), std::strerror(error));
    errno = error;
    return false;
}

void ArchiveDirectory::cleanFolderOnce(const std::string& directory)
{
    // Earlier processes are the only ones that can have left temporaries: one look a folder.
    {
        std::lock_guard<std::mutex> lock(mCleanedMutex);
        if (!mCleanedFolders.insert(directory).second)
            return;
    }
    removeStaleTemporaries(directory);
}

} // namespace zolvane::am
