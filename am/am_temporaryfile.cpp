#include "am_temporaryfile.h"

#include "am_archive.h"
#include "zlv_system.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvane::am {

namespace {

const char kPrefix[] = ".zlv-write-";
constexpr std::size_t kPrefixLength = sizeof(kPrefix) - 1;
constexpr std::size_t kRandomLength = 8;
constexpr std::size_t kCheckLength = 4;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kAlphabetSize = sizeof(kAlphabet) - 1;
// Earlier versions named a temporary with six random characters and no check, and marked it by
// this mode until just before its rename: such a file is still recognised by both.
constexpr std::size_t kLegacyRandomLength = 6;
constexpr mode_t kLegacyMode = S_ISVTX | S_IRUSR;
constexpr int kNameAttempts = 100;
// A temporary whose writer holds no lock on it for this long is left over from a writer that
// died.
constexpr std::time_t kStaleSeconds = 10;

std::string randomCharacters()
{
    unsigned char bytes[kRandomLength];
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
        text += kAlphabet[byte % kAlphabetSize];
    return text;
}

// The check a temporary's name carries over its random characters (FNV-1a, in the alphabet).
std::string nameCheck(const char* random, std::size_t length)
{
    std::uint32_t hash = 2166136261u;
    for (const char* c = "zolvane temporary"; *c != '\0'; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(random[i])) * 16777619u;
    std::string check;
    for (std::size_t i = 0; i < kCheckLength; ++i, hash /= kAlphabetSize)
        check += kAlphabet[hash % kAlphabetSize];
    return check;
}

std::string temporaryName()
{
    const std::string random = randomCharacters();
    return kPrefix + random + nameCheck(random.data(), random.size());
}

bool isLegacyTemporaryName(const std::string& name)
{
    return name.size() == kPrefixLength + kLegacyRandomLength && name.compare(0, kPrefixLength, kPrefix) == 0;
}

// Gives the file its mode. A file system without Unix modes (FAT) refuses the modes it cannot
// hold; every file there has the one it gives them, and so has this one.
bool applyMode(int fd, mode_t mode)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    if ((info.st_mode & 07777) == mode)
        return true;
    return ::fchmod(fd, mode) == 0 || errno == EPERM;
}

// The link through /proc needs no privilege; AT_EMPTY_PATH does.
const char kDescriptorFolder[] = "/proc/self/fd/";

// Whether the file is a temporary that its writer left: a regular file of ours with one link,
// old, and not locked by a writer at work.
bool isStaleTemporary(const std::string& path, bool legacy, std::time_t now)
{
    auto ours = [legacy](const struct stat& info) {
        return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid() &&
               (!legacy || (info.st_mode & 07777) == kLegacyMode);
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

} // namespace

std::string directoryOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool isTemporaryName(const std::string& name)
{
    if (name.size() != kPrefixLength + kRandomLength + kCheckLength || name.compare(0, kPrefixLength, kPrefix) != 0)
        return false;
    const char* random = name.data() + kPrefixLength;
    return name.compare(kPrefixLength + kRandomLength, kCheckLength, nameCheck(random, kRandomLength)) == 0;
}

void removeStaleTemporaries(const std::string& directory)
{
    DIR* folder = ::opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        const bool legacy = isLegacyTemporaryName(name);
        if (!legacy && !isTemporaryName(name))
            continue;
        const std::string path = directory + name;
        if (isStaleTemporary(path, legacy, now))
            ZLV_LOG("log", "app", "writeFile; removed a temporary left by an earlier write (%s)", path.c_str());
    }
    ::closedir(folder);
}

TemporaryFile::TemporaryFile(const std::string& target, TemporaryKind kind)
    : mTarget(target), mFolder(directoryOf(target)), mFile(-1), mUnnamed(false)
{
    if (kind == TemporaryKind::Unnamed && openUnnamed())
        return;
    openNamed();
}

TemporaryFile::~TemporaryFile()
{
    if (mPath.empty())
        return;
    const int error = errno;
    ::unlink(mPath.c_str());
    errno = error;
}

bool TemporaryFile::openUnnamed()
{
    // Without /proc there is no way to name it later without privilege: a named one then.
    if (::access(kDescriptorFolder, F_OK) != 0)
        return false;
    const std::string folder = mFolder.empty() ? "." : mFolder;
    mFile.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (mFile.fd < 0)
        return false;
    ::flock(mFile.fd, LOCK_EX | LOCK_NB);
    mUnnamed = true;
    return true;
}

bool TemporaryFile::openNamed()
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = mFolder + temporaryName();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        // Until the lock is taken only its age keeps a cleanup from taking it.
        ::flock(fd, LOCK_EX | LOCK_NB);
        mFile.fd = fd;
        mPath = path;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool TemporaryFile::linkUnnamed(int held)
{
    const std::string source = kDescriptorFolder + std::to_string(held);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = mFolder + temporaryName();
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            mPath = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

Replaced replaceFile(const std::string& target, const unsigned char* data, std::size_t size, mode_t mode,
                     WriteSync sync, TemporaryKind kind)
{
    std::optional<TemporaryFile> temp;
    temp.emplace(target, kind);
    if (!temp->isOpen() && createDirectories(target))
        temp.emplace(target, kind);
    if (!temp->isOpen())
        return Replaced::NotCreated;
    errno = 0;
    if (writeAll(temp->descriptor(), data, size) && temp->commit(mode, sync))
        return Replaced::Done;
    // A write that stores nothing sets no error of its own.
    const int error = errno != 0 ? errno : EIO;
    temp.reset();
    errno = error;
    return Replaced::NotWritten;
}

bool TemporaryFile::commit(mode_t mode, WriteSync sync)
{
    if (!isOpen())
        return false;
    errno = 0;
    if ((sync == WriteSync::Synced && ::fsync(mFile.fd) != 0) || !applyMode(mFile.fd, mode))
        return false;
    // A second descriptor keeps the lock (it belongs to the open file, not the descriptor) up to
    // the rename, so that no cleanup takes the named file for a leftover; closing the first
    // still reports what a close reports, such as a network file system's deferred write error.
    Descriptor held(::fcntl(mFile.fd, F_DUPFD_CLOEXEC, 0));
    if (held.fd < 0 || !mFile.close())
        return false;
    if (mUnnamed && !linkUnnamed(held.fd))
        return false;
    if (::rename(mPath.c_str(), mTarget.c_str()) != 0)
        return false;
    mPath.clear();
    return true;
}

} // namespace zolvane::am
