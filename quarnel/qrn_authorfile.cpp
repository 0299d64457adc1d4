#include "qrn_authorfile.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "am_archive.h"
#include "qrn_folderlock.h"
#include "qrn_textfile.h"
#include "zlv_system.h"

namespace zolvane::quarnel {

namespace {

// The author's files live in the working directory; its archive writes them whole.
const char kWorkingDirectory[] = "./";

// The folder part of a path, with its separator; empty for a bare name.
std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The author's own protection, told by the file's mode (its target's, for a link) and not by
// what this process may do: root would replace anything. A file with no permission at all
// could not be read at the start; it is kept aside and replaced.
bool isReadOnly(const char* path, mode_t* mode)
{
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *mode = info.st_mode & 07777;
    return (info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// As many as am::freeBackupName tries.
constexpr int kBackupNames = 100;

} // namespace

AuthorFile::AuthorFile(const std::string& path, const std::string& kind)
    : mPath(path), mKind(kind), mRead(false), mWasThere(false), mKeep(KEEP_NONE), mHasTextAsRead(false)
{
}

void AuthorFile::setRead(const am::File& file)
{
    mRead = true;
    mWasThere = !file.isNull();
    mBytes.clear();
    if (mWasThere && file->getSize() > 0)
        mBytes.assign(reinterpret_cast<const char*>(file->getData()), static_cast<size_t>(file->getSize()));
    mKeep = KEEP_NONE;
    mHasTextAsRead = false;
    mTextAsRead.clear();
}

void AuthorFile::setTextAsRead(const std::string& text)
{
    mHasTextAsRead = true;
    mTextAsRead = text;
}

std::string AuthorFile::describeKeeping() const
{
    const std::string name = am::freeBackupName(mPath);
    if (name.empty())
        return "if the run changes it, it is not written back at exit: every backup name of it is taken, up to " +
               am::backupName(mPath, kBackupNames - 1);
    return "if the run changes it, at exit the file is kept as " + name;
}

bool AuthorFile::changedSinceRead() const
{
    am::ArchiveDirectory archive(kWorkingDirectory);
    const am::ReadResult read = archive.readFile(mPath, am::kXmlReadLimit);
    if (!read.isFound())
        // Gone since the look just before (nothing to keep), or there and unreadable now.
        return read.isUnreadable();
    const am::File now = read.getFile();
    if (!mWasThere || static_cast<size_t>(now->getSize()) != mBytes.size())
        return true;
    return now->getSize() > 0 && std::memcmp(now->getData(), mBytes.data(), mBytes.size()) != 0;
}

bool AuthorFile::writeBack(const std::string& text, const char* operation)
{
    // The rename happens in the folder of the link's target; another instance writing the same
    // file through another name locks that folder too.
    FolderLock lock(folderOf(am::resolveWriteTarget(mPath)), LOCK_WAIT_MILLISECONDS);
    if (lock.isUnlockable()) {
        // No instance can lock such a folder: the look at the version on disk still keeps
        // another's write as ".bak". Said before the write, which says what became of it.
        ZLV_LOG("warning", "app", "%s; %s: writing without the lock on its folder, %s (%s)", operation, mKind.c_str(),
                lock.getProblem().c_str(), mPath.c_str());
    } else if (!lock.isHeld()) {
        ZLV_LOG("warning", "app", "%s; %s not written back, %s (%s)", operation, mKind.c_str(),
                lock.getProblem().c_str(), mPath.c_str());
        return false;
    }
    return replace(text, operation);
}

bool AuthorFile::replace(const std::string& text, const char* operation)
{
    const char* path = mPath.c_str();
    struct stat info;
    const bool there = ::lstat(path, &info) == 0;
    mode_t mode = 0;
    if (there && isReadOnly(path, &mode)) {
        ZLV_LOG("warning", "app", "%s; %s not written back, the file is read-only (mode %04o) (%s)", operation,
                mKind.c_str(), static_cast<unsigned>(mode), path);
        return false;
    }
    const bool changed = there && mKeep == KEEP_NONE && mRead && changedSinceRead();
    std::string kept;
    if (there && (mKeep != KEEP_NONE || changed)) {
        std::string problem;
        kept = am::keepAside(mPath, &problem);
        if (kept.empty()) {
            ZLV_LOG("warning", "app", "%s; %s not written back, the version on disk could not be kept: %s (%s)",
                    operation, mKind.c_str(), problem.c_str(), path);
            return false;
        }
    }

    am::ArchiveDirectory archive(kWorkingDirectory);
    // Written beside the old file and renamed over it: a failed write leaves the old file, and
    // the archive logs why.
    if (!archive.writeFile(makeTextFile(mPath, text), am::WriteSync::Synced)) {
        // The version on disk is still in its place: a second copy of it would only mislead.
        if (!kept.empty())
            ::unlink(kept.c_str());
        return false;
    }
    if (!kept.empty()) {
        if (mKeep == KEEP_UNREADABLE)
            ZLV_LOG("warning", "app", "%s; the unreadable %s is kept as %s (%s)", operation, mKind.c_str(),
                    kept.c_str(), path);
        else if (mKeep == KEEP_UNUSABLE)
            ZLV_LOG("warning", "app", "%s; the %s as it was, with what the program cannot use, is kept as %s (%s)",
                    operation, mKind.c_str(), kept.c_str(), path);
        else
            ZLV_LOG("warning", "app", "%s; the %s changed on disk since it was read: that version is kept as %s (%s)",
                    operation, mKind.c_str(), kept.c_str(), path);
    }

    // What is on disk now is what this run wrote.
    mRead = true;
    mWasThere = true;
    mBytes = text;
    mKeep = KEEP_NONE;
    setTextAsRead(text);
    return true;
}

} // namespace zolvane::quarnel
