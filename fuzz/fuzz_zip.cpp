// Zip reader: the input becomes a zip file on disk, and every entry it lists is read.
#include "am_archive.h"
#include "zlv_system.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>
#include <unzip.h>

namespace {

// Caps the names collected per input, so an archive listing very many entries still ends each run
// after a bounded number of reads.
constexpr int kMaxEntries = 256;

const std::string& scratchPath()
{
    // The scratch file is made once per process on the first call, and every input overwrites it.
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz-zip-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(scratchPath().c_str()); });
        return std::string(pattern);
    }();
    return path;
}

std::vector<std::string> entryNames(const std::string& path)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return names;
    // Listing stops at the first error from minizip or after kMaxEntries names.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK && names.size() < kMaxEntries;
         status = unzGoToNextFile(zip)) {
        char name[512];
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        names.emplace_back(name);
    }
    unzClose(zip);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    // The size check keeps a possibly null pointer of an empty input away from fwrite.
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    // Closing flushes the bytes before the archive and the listing open the path.
    std::fclose(file);

    zolvane::am::ArchiveZIP archive(path);
    std::vector<std::string> names = entryNames(path);
    // Adds a name the listing may not hold, so failed lookups are read too.
    names.push_back("missing");
    for (const std::string& name : names) {
        const zolvane::am::File entry = archive.readFile(name).getFile();
        // A non-null entry that reports bytes but has no data stops the run as a crash.
        if (!entry.isNull() && entry->getSize() > 0 && !entry->getData())
            __builtin_trap();
    }
    return 0;
}
