// A fresh temporary directory per test, removed with everything in it.
#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace zolvane::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory's path, ending in '/'.
    const std::string& path() const { return mPath; }
    // path() + relative.
    std::string file(const std::string& relative) const { return mPath + relative; }

    // Writes bytes to a file below the directory, creating parent folders.
    void write(const std::string& relative, const std::string& bytes) const;
    // Reads a whole file below the directory; empty when it does not exist.
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string mPath;
};

// The names in a folder, without their path.
std::set<std::string> listDirectory(const std::string& path);

// Runs the test body with the process's working directory inside a directory, then restores it.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& directory);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::string mPrevious;
};

} // namespace zolvane::test
