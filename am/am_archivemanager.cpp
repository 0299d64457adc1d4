/*
 * Opens archives from spec strings and keeps them in a vector, where each one's index is the
 * handle callers pass back. It reads files from one archive or searches all of them, writes only
 * to one, and routes image loading and saving through the owned image manager. A ReadResult
 * carries found, missing or unreadable, so the first real problem surfaces. Archive 0 is where
 * saves go.
 */
#include "am_archivemanager.h"

#include "am_archive.h"
#include "am_imagemanager.h"
#include "zlv_system.h"

#include <algorithm>
#include <cctype>

namespace zolvane::am {

ArchiveBase::~ArchiveBase()
{
    // Qualified so the base no-op runs; a virtual call here could not reach a derived close
    // anyway.
    ArchiveBase::close();
}

void ArchiveBase::close()
{
}

ArchiveManager::ArchiveManager() : mImageManager(std::make_unique<ImageManager>())
{
}

ArchiveManager::~ArchiveManager()
{
    // Archives are released in vector order, and all of them go before the image manager.
    for (auto& archive : mArchives)
        archive.reset();
    mArchives.clear();
    mImageManager.reset();
}

int ArchiveManager::addArchive(const std::string& spec)
{
    if (spec.empty())
        return -1;

    std::string type;
    std::string path = spec;
    // A scheme stands before every separator and is followed by at least one character.
    for (std::string::size_type i = 0; i + 3 < spec.size(); ++i) {
        if (spec.compare(i, 3, "://") == 0) {
            type = spec.substr(0, i);
            path = spec.substr(i + 3);
            break;
        }
        if (spec[i] == '/' || spec[i] == '\\')
            break;
    }
    // Without a scheme, the type is the text after the last dot of the final path component.
    // "data/pack.ZIP" gives "zip"; "data.d/files" gives none, which makes it a directory.
    if (type.empty()) {
        for (std::string::size_type i = path.size(); i-- > 0;) {
            if (path[i] == '.') {
                type = path.substr(i + 1);
                break;
            }
            if (path[i] == '/' || path[i] == '\\')
                break;
        }
    }
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    if (type.empty()) {
        mArchives.push_back(std::make_unique<ArchiveDirectory>(path));
    } else if (type == "zip") {
        ZLV_LOG("log", "app", "Adding zip: %s", path.c_str());
        mArchives.push_back(std::make_unique<ArchiveZIP>(path));
    } else {
        // Any other type, "txt" included, adds nothing and yields -1.
        return -1;
    }
    // The index of the archive just appended: 0 for the first.
    return static_cast<int>(mArchives.size()) - 1;
}

ReadResult ArchiveManager::readFile(const std::string& name, int archive)
{
    return readFile(name, kReadWhole, archive);
}

ReadResult ArchiveManager::readFile(const std::string& name, ReadLimit limit, int archive)
{
    if (archive >= 0) {
        if (archive >= getNumArchives())
            return ReadResult::missing(name);
        return mArchives[archive]->readFile(name, limit);
    }
    ReadResult first = ReadResult::missing(name);
    for (auto& candidate : mArchives) {
        // A later archive may still have a file that reads; the first problem is the one told.
        ReadResult read = candidate->readFile(name, limit);
        if (read.isFound())
            return read;
        // Only the first non-missing failure is kept; later ones are dropped.
        if (first.isMissing())
            first = read;
    }
    return first;
}

File ArchiveManager::readFile(const std::string& name, int archive, std::string* problem)
{
    const ReadResult read = readFile(name, archive);
    if (problem != nullptr)
        *problem = read.getReason();
    return read.getFile();
}

bool ArchiveManager::writeFile(const File& file, int archive, WriteSync sync)
{
    // A negative index, meaning "any" for reads, means archive 0 for writes.
    if (archive < 0)
        archive = 0;
    if (archive >= getNumArchives() || file.isNull())
        return false;
    return mArchives[archive]->writeFile(file, sync);
}

Image ArchiveManager::loadImage(const std::string& name, int archive, bool unique)
{
    // Throws when the file is missing or unreadable, so the decoder only ever sees data.
    const File file = readFile(name, archive).require("loadImage, File not found (%s)", name.c_str());
    try {
        return mImageManager->loadImage(name, file, unique);
    } catch (const zolvane::Exception& error) {
        // The decoders do not know the file's name.
        throwForFile(name, error);
    }
}

bool ArchiveManager::saveImage(const std::string& name, const Image& image)
{
    File file = mImageManager->encodeImage(name, image);
    if (file.isNull())
        return false;
    // Uses writeFile's default sync.
    return writeFile(file, 0);
}

void ArchiveManager::closeArchive(int index)
{
    // A negative index closes every archive; an out-of-range one is ignored.
    if (index < 0)
        for (auto& archive : mArchives)
            archive->close();
    else if (index < getNumArchives())
        mArchives[index]->close();
}

} // namespace zolvane::am
