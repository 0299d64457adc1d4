/*
 * Creates a uniquely named scratch directory that is removed with all its contents on destruction,
 * with helpers to write, read and test files under it, to list a directory's names, and to switch
 * the working directory for a scope.
 */
#include "ts_temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zolvane::test {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "zolvane-test-XXXXXX").string();
    // mkdtemp overwrites the Xs in the string's own buffer, so pattern then holds the created
    // path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    mPath = pattern + "/";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Errors are swallowed so destruction never throws.
    fs::remove_all(mPath, ignored);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const
{
    fs::path target = fs::path(mPath) / relative;
    // Missing intermediate directories are created, so a name such as sub/a.txt works.
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::read(const std::string& relative) const
{
    std::ifstream in(fs::path(mPath) / relative, std::ios::binary);
    // A missing file gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& relative) const
{
    return fs::exists(fs::path(mPath) / relative);
}

std::set<std::string> listDirectory(const std::string& path)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        names.insert(entry.path().filename().string());
    return names;
}

// The previous directory is saved before changing; if the change throws, the object is never built
// and nothing is restored.
ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& directory) : mPrevious(fs::current_path().string())
{
    fs::current_path(directory);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    std::error_code ignored;
    fs::current_path(mPrevious, ignored);
}

} // namespace zolvane::test
