// POSIX descriptors: one closed on every way out, and a write of every byte.
#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace zolvane::am {

// False with errno set (or 0 when a write stored nothing) unless every byte was written.
inline bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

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

} // namespace zolvane::am
