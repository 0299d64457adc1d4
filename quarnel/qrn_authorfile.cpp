#include "qrn_authorfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "am_archive.h"
#include "qrn_textfile.h"
#include "zlv_system.h"

namespace zolvane::quarnel {

namespace {

// The author's files live in the working directory; its archive writes them whole.
const char kWorkingDirectory[] = "./";

} // namespace

AuthorFile::AuthorFile(const std::string& path, const std::string& kind)
    : mPath(path), mKind(kind), mRead(false), mWasThere(false), mKeep(KEEP_NONE)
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
}

std::string AuthorFile::getBackupName() const
{
    return am::freeBackupName(mPath);
}

bool AuthorFile::changedSinceRead() const
{
    am::ArchiveDirectory archive(kWorkingDirectory);
    const am::ReadResult read = archive.readFile(mPath);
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
    const char* path = mPath.c_str();
    struct stat info;
    const bool there = ::lstat(path, &info) == 0;
    // The author's own protection: a file whose permissions let this process read it but not
    // write it stays as it is. One that cannot be read either was kept aside at the start and
    // is replaced below; a file system that takes no writes fails the write itself.
    if (there && ::faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
        ZLV_LOG("warning", "app", "%s; %s not written back, the file is read-only: %s (%s)", operation, mKind.c_str(),
                std::strerror(errno), path);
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
    return true;
}

} // namespace zolvane::quarnel
