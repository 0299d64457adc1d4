// The kinds of archive: a directory of the file system and a read-only zip file.
#pragma once

#include "am_file.h"

#include <mutex>
#include <set>
#include <string>

namespace zolvane::am {

class ArchiveBase {
public:
    virtual ~ArchiveBase();
    // A null handle when the archive has no such file (or it cannot be read whole).
    virtual File readFile(const std::string& name) = 0;
    // Writes the whole file under its name; false on any failure.
    virtual bool writeFile(const File& file, WriteSync sync) = 0;
    virtual void close();
};

class ArchiveDirectory : public ArchiveBase {
public:
    // Appends '/' unless the path is empty or already ends in a separator.
    explicit ArchiveDirectory(const std::string& path);

    File readFile(const std::string& name) override;
    // Replaces the file atomically, creating missing directories of its path. The first write
    // into a folder removes the temporaries that killed writes left there. Several threads may
    // write at once. On failure errno says why.
    bool writeFile(const File& file, WriteSync sync) override;

    const std::string& getBasePath() const { return mBasePath; }

private:
    void cleanFolderOnce(const std::string& directory);

    std::string mBasePath;
    std::mutex mCleanedMutex;
    std::set<std::string> mCleanedFolders;
};

class ArchiveZIP : public ArchiveBase {
public:
    // An unopenable file still makes an archive; it then finds nothing.
    explicit ArchiveZIP(const std::string& path);
    ~ArchiveZIP() override;
    ArchiveZIP(const ArchiveZIP&) = delete;
    ArchiveZIP& operator=(const ArchiveZIP&) = delete;

    File readFile(const std::string& name) override;
    // Zip archives are read-only.
    bool writeFile(const File& file, WriteSync sync) override;

    bool isOpen() const { return mZip != nullptr; }

private:
    void* mZip;
};

// Creates the directories of a path's components before its last one; leading components
// made only of dots and separators are left alone. False when one cannot be created.
bool createDirectories(const std::string& path);

} // namespace zolvane::am
