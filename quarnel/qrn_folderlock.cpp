#include "qrn_folderlock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zolvane::quarnel {

namespace {

// Short enough that a waiting instance follows the one before it at once.
constexpr std::chrono::milliseconds kRetryStep{5};

} // namespace

FolderLock::FolderLock(const std::string& folder, int waitMilliseconds) : mFd(-1)
{
    const std::string path = folder.empty() ? std::string(".") : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Only a folder that may not be read has no lock for any instance. Out of descriptors
        // or memory, another instance may hold the lock: no write-back goes on without it.
        const int error = errno;
        mUnlockable = error == EACCES;
        mProblem = std::string("its folder could not be opened to lock it: ") + std::strerror(error);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            mFd = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            mProblem = std::string("its folder could not be locked: ") + std::strerror(errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            mProblem = "another write-back held the lock on its folder for " + std::to_string(waitMilliseconds / 1000) +
                       " seconds";
            break;
        }
        std::this_thread::sleep_for(kRetryStep);
    }
    ::close(fd);
}

FolderLock::~FolderLock()
{
    // Closing the descriptor drops the lock.
    if (mFd >= 0)
        ::close(mFd);
}

} // namespace zolvane::quarnel
