// A file size limit for the scope: writes that would grow a file past it fail (with the
// signal that would end the process ignored), as on a full disk, and also for root.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace zolvane::test {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        mSet = ::getrlimit(RLIMIT_FSIZE, &mSaved) == 0;
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = mSaved;
        limited.rlim_cur = bytes;
        mSet = mSet && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        if (mSet)
            ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSignal);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool isSet() const { return mSet; }

private:
    struct rlimit mSaved {};
    void (*mSignal)(int);
    bool mSet;
};

} // namespace zolvane::test
