// Zip archives made in memory, with knobs to damage their headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zolvane::test {

class TempDir;

struct ZipEntry {
    ZipEntry(std::string entryName, std::string bytes, bool deflated = true)
        : name(std::move(entryName)), data(std::move(bytes)), deflate(deflated)
    {
    }

    std::string name;
    std::string data;
    bool deflate = true;
    // Written into both headers instead of the true values when set.
    std::optional<uint32_t> crc;
    std::optional<uint32_t> uncompressedSize;
};

std::string makeZip(const std::vector<ZipEntry>& entries);

// Writes makeZip(entries) to dir.file(relative) and returns that path.
std::string writeZip(const TempDir& dir, const std::string& relative, const std::vector<ZipEntry>& entries);

} // namespace zolvane::test
