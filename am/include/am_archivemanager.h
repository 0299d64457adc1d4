// The ordered list of archives every file is read from and written to, and the image cache.
#pragma once

#include "am_file.h"
#include "am_image.h"

#include <memory>
#include <string>
#include <vector>

namespace zolvane::am {

class ArchiveBase;
class ImageManager;

class ArchiveManager {
public:
    ArchiveManager();
    ~ArchiveManager();
    ArchiveManager(const ArchiveManager&) = delete;
    ArchiveManager& operator=(const ArchiveManager&) = delete;

    // "path" or "scheme://path"; the scheme, else the path's extension, names the kind:
    // none a directory, "zip" a zip file. Returns the new archive's index, or -1 when refused.
    int addArchive(const std::string& spec);
    int getNumArchives() const { return static_cast<int>(mArchives.size()); }

    // With -1 the first archive that has the file answers; otherwise only the given one. When
    // none reads it, the file is missing if no archive has it, else unreadable with what
    // stopped the first archive that has one.
    ReadResult readFile(const std::string& name, int archive = -1);
    // The same, refusing a file larger than limit before any of it is read.
    ReadResult readFile(const std::string& name, ReadLimit limit, int archive = -1);
    // The former form, a null handle with the reason in *problem: only velloria's two loaders still use it.
    File readFile(const std::string& name, int archive, std::string* problem);
    // Into the given archive, archive 0 for -1; false without such an archive. Writing
    // does not change the manager, so other threads may write while no archive is added or
    // closed.
    bool writeFile(const File& file, int archive = -1, WriteSync sync = WriteSync::Synced);

    // Reads the file first (throws when it is missing, even if the image is cached), then
    // decodes it or returns the cached image.
    Image loadImage(const std::string& name, int archive = -1, bool unique = false);
    // Encodes with the codec of the name's extension and writes into archive 0.
    bool saveImage(const std::string& name, const Image& image);

    // Closes one archive, or every archive for a negative index.
    void closeArchive(int index);

    ImageManager* getImageManager() const { return mImageManager.get(); }

private:
    std::vector<std::unique_ptr<ArchiveBase>> mArchives;
    std::unique_ptr<ImageManager> mImageManager;
};

} // namespace zolvane::am
