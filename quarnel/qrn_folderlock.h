// An advisory lock on a folder that every instance of the program takes before it compares a
// file there with the version it read and replaces it, so that no two write-backs interleave.
// The folder is opened for reading only (read-only media can be locked too) and nothing is left
// behind; the kernel drops the lock with the process however it ends.
#pragma once

#include <string>

namespace zolvane::quarnel {

class FolderLock {
public:
    // Waits up to waitMilliseconds for the lock on folder ("" is the working directory).
    FolderLock(const std::string& folder, int waitMilliseconds);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isHeld() const { return mFd >= 0; }
    // The folder may not be read (its mode lets the author search it, and perhaps write it):
    // there is no lock to take for anyone, and a write-back goes on without it. Any other
    // failure to open it is only a lock not held.
    bool isUnlockable() const { return mUnlockable; }
    // Why it is not held, in words.
    const std::string& getProblem() const { return mProblem; }

private:
    int mFd;
    bool mUnlockable = false;
    std::string mProblem;
};

} // namespace zolvane::quarnel
