#include "am_archive.h"

#include "zlv_system.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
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
// Random characters after the prefix.
constexpr std::size_t kTemporaryRandomLength = 6;
constexpr std::size_t kTemporaryNameLength = kTemporaryPrefixLength + kTemporaryRandomLength;
// The mode of a temporary while it is being written: only its owner may read it (the cleanup
// opens it to try its lock), and the sticky bit, which means nothing on a file, is set. Its own
// mode comes just before the rename, so a temporary that a killed writer left still has this
// one, and a file of that name made by anyone else does not: the cleanup removes nothing else.
constexpr mode_t kTemporaryMode = S_ISVTX | S_IRUSR;
// A temporary this old whose writer holds no lock on it is left over from a writer that died.
constexpr std::time_t kStaleSeconds = 10;
constexpr int kBackupNames = 100;
constexpr std::size_t kCopyBlock = 1 << 16;

// The folder part of a path, with its separator; empty for a bare name.
std::string directoryOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Whether the file is a temporary of this program's that its writer left: the name, a regular
// file of ours with one link and the writing mode, old, and not locked by a writer at work.
bool isStaleTemporary(const std::string& path, std::time_t now)
{
    auto ours = [](const struct stat& info) {
        return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid() &&
               (info.st_mode & 07777) == kTemporaryMode;
    };
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0 || !ours(named) || now - named.st_mtime < kStaleSeconds)
        return false;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev || !ours(opened))
        return false;
    // The lock goes with the descriptor, which stays open until the file is gone.
    return ::flock(file.fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
}

// Removes the temporaries that writers killed half-way left in the folder.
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
        if (isStaleTemporary(path, now))
            ZLV_LOG("log", "app", "writeFile; removed a temporary left by an earlier write (%s)", path.c_str());
    }
    ::closedir(folder);
}

// Random characters for a temporary's name.
std::string randomCharacters()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTemporaryRandomLength];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy to be had: the clock and a counter still make names that differ.
        static std::atomic<unsigned> counter{0};
        const unsigned long seed = static_cast<unsigned long>(std::time(nullptr)) * 2654435761u +
                                   static_cast<unsigned long>(::getpid()) * 40503u + counter++ * 97u;
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(seed >> ((i * 5) % 32));
    }
    std::string text;
    for (unsigned char byte : bytes)
        text += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return text;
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

// A new temporary file next to target, in the writing mode, locked for as long as its
// descriptor is open.
int createTemporary(const std::string& target, std::string* tempPath)
{
    const std::string folder = directoryOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = folder + kTemporaryPrefix + randomCharacters();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kTemporaryMode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // The file mode mask may have taken bits of the writing mode away.
        ::fchmod(fd, kTemporaryMode);
        ::flock(fd, LOCK_EX | LOCK_NB);
        *tempPath = path;
        return fd;
    }
    errno = EEXIST;
    return -1;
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

ReadResult ArchiveDirectory::readFile(const std::string& name)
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
    if (info.st_size > INT32_MAX) {
        ZLV_LOG("warning", "app", "readFile; file is too large (%s)", path.c_str());
        return failed("Too large to be read whole: " + std::to_string(info.st_size) + " bytes");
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
    // Its own mode only now, the last step before the rename: until here a writer killed at
    // any moment leaves a temporary the next write recognises as one.
    written = written && ::fchmod(temp.fd, replacementMode(target)) == 0;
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
