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
    // The file read whole, missing when the archive has no such file, or unreadable with what
    // stopped the read; one larger than limit is refused before any of it is read.
    virtual ReadResult readFile(const std::string& name, ReadLimit limit = kReadWhole) = 0;
    // Writes the whole file under its name; false on any failure.
    virtual bool writeFile(const File& file, WriteSync sync) = 0;
    virtual void close();
};

class ArchiveDirectory : public ArchiveBase {
public:
    // Appends '/' unless the path is empty or already ends in a separator.
    explicit ArchiveDirectory(const std::string& path);

    ReadResult readFile(const std::string& name, ReadLimit limit = kReadWhole) override;
    // Replaces the file atomically, creating missing directories of its path; a symbolic link
    // keeps pointing where it did, and its target is replaced. The first write into a folder
    // removes the temporaries that killed writes left there. Several threads may write at once.
    // On failure errno says why.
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

    ReadResult readFile(const std::string& name, ReadLimit limit = kReadWhole) override;
    // Zip archives are read-only.
    bool writeFile(const File& file, WriteSync sync) override;

    bool isOpen() const { return mZip != nullptr; }

private:
    std::string mPath;
    void* mZip;
};

// Creates the directories of a path's components before its last one; leading components
// made only of dots and separators are left alone. False when one cannot be created.
bool createDirectories(const std::string& path);

// What a write of path replaces: the target of a symbolic link that leads to a file, else the
// path itself.
std::string resolveWriteTarget(const std::string& path);

// "<path>.bak" for index 0, "<path>.bak.<index>" after it.
std::string backupName(const std::string& path, int index);
// The first backup name of path that nothing takes yet; empty when the first hundred are taken.
std::string freeBackupName(const std::string& path);
// Keeps the file at path as it is now under the first free backup name beside it, never
// replacing one, so that a write of path that follows loses nothing: the .bak holds the
// content a write would replace (the link's target, for a link to a file) even when it cannot
// be read, and a link that leads nowhere is kept as that link. Returns the name; empty, with
// the reason in *problem, when it could not.
std::string keepAside(const std::string& path, std::string* problem);

} // namespace zolvane::am
