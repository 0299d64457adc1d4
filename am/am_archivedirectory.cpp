#include "am_archive.h"

#include "zlv_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvane::am {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Closes a POSIX descriptor on every way out.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        int value = fd;
        fd = -1;
        return ::close(value) == 0;
    }
};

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

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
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

const char kTemporaryPrefix[] = ".zlv-write-";
constexpr std::size_t kTemporaryPrefixLength = sizeof(kTemporaryPrefix) - 1;
// mkstemp's six random characters.
constexpr std::size_t kTemporaryNameLength = kTemporaryPrefixLength + 6;
// A temporary this old whose writer holds no lock on it is left over from a writer that died.
constexpr std::time_t kStaleSeconds = 10;

// The folder part of a path, with its separator; empty for a bare name.
std::string directoryOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Removes the temporaries that writers killed half-way left in the folder. A writer at work
// holds a lock on its temporary, and the lock goes with the writer.
void removeStaleTemporaries(const std::string& directory)
{
    DIR* folder = ::opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (std::strlen(name) != kTemporaryNameLength ||
            std::strncmp(name, kTemporaryPrefix, kTemporaryPrefixLength) != 0)
            continue;
        const std::string path = directory + name;
        Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info;
        if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (now - info.st_mtime < kStaleSeconds || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::unlink(path.c_str()) == 0)
            ZLV_LOG("log", "app", "writeFile; removed a temporary left by an earlier write (%s)", path.c_str());
    }
    ::closedir(folder);
}

// A temporary file next to target, with the mode the target has (or a new file would get),
// locked for as long as its descriptor is open.
int createTemporary(const std::string& target, std::string* tempPath)
{
    std::string pattern = directoryOf(target) + kTemporaryPrefix + "XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);

    mode_t mode;
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    else
        mode = 0666 & ~processUmask();
    ::fchmod(fd, mode);
    *tempPath = pattern;
    return fd;
}

} // namespace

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

File ArchiveDirectory::readFile(const std::string& name)
{
    std::string path = mBasePath + name;
    // Non-blocking, so that a FIFO or device of that name cannot stall the lookup.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0)
        return File();
    struct stat info;
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return File();
    if (info.st_size > INT32_MAX) {
        ZLV_LOG("warning", "app", "readFile; file is too large (%s)", path.c_str());
        return File();
    }
    size_t size = static_cast<size_t>(info.st_size);
    std::unique_ptr<unsigned char[]> data;
    if (size > 0) {
        data.reset(new (std::nothrow) unsigned char[size]);
        if (!data) {
            ZLV_LOG("warning", "app", "readFile; out of memory (%s)", path.c_str());
            return File();
        }
        if (!readAll(file.fd, data.get(), size)) {
            ZLV_LOG("warning", "app", "readFile; could not read the whole file (%s)", path.c_str());
            return File();
        }
    }
    return File(new FileObject(name, data.release(), static_cast<int32_t>(size)));
}

bool ArchiveDirectory::writeFile(const File& file, WriteSync sync)
{
    if (file.isNull() || file->getSize() < 0 || (file->getSize() > 0 && !file->getData()))
        return false;
    std::string path = mBasePath + file->getName();

    // Replace what a symbolic link points to, not the link.
    std::string target = path;
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    cleanFolderOnce(directoryOf(target));
    std::string tempPath;
    int fd = createTemporary(target, &tempPath);
    if (fd < 0 && createDirectories(target))
        fd = createTemporary(target, &tempPath);
    if (fd < 0) {
        const int error = errno;
        ZLV_LOG("warning", "app", "writeFile; could not create the file (%s): %s", path.c_str(), std::strerror(error));
        errno = error;
        return false;
    }

    // The old file stays in place until the new one is complete (and, synced, on disk).
    Descriptor temp(fd);
    errno = 0;
    bool written = writeAll(temp.fd, file->getData(), static_cast<size_t>(file->getSize()));
    written = written && (sync == WriteSync::Unsynced || ::fsync(temp.fd) == 0);
    // A write that stores nothing sets no error of its own.
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (!temp.close() && written) {
        written = false;
        error = errno;
    }
    if (written) {
        if (::rename(tempPath.c_str(), target.c_str()) == 0)
            return true;
        error = errno;
    }
    ZLV_LOG("warning", "app", "writeFile; could not write the file (%s): %s", path.c_str(), std::strerror(error));
    ::unlink(tempPath.c_str());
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
