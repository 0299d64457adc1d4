// The temporary a write fills beside the file it replaces, and the cleanup of those that
// writers killed half-way left behind.
#pragma once

#include "am_descriptor.h"
#include "am_file.h"

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace zolvane::am {

// Where a temporary is while it is filled.
enum class TemporaryKind {
    // Without a name (O_TMPFILE) where the file system allows it, so that a writer killed then
    // leaves nothing; it has a name only between its link and its rename.
    Unnamed,
    // Named from the start, as on file systems that have no unnamed files.
    Named,
};

// A temporary that takes target's place once complete; locked by its writer for as long as it
// is open, so that no cleanup takes it for a leftover.
class TemporaryFile {
public:
    // A temporary beside target; isOpen() false, with errno set, when none can be made. An
    // unnamed one falls back on a named one where the file system has no unnamed files.
    TemporaryFile(const std::string& target, TemporaryKind kind);
    // A temporary not put in place is removed.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return mFile.fd >= 0; }
    // Where the bytes go.
    int descriptor() const { return mFile.fd; }

    // Gives it mode (which a file system without Unix modes may not keep), syncs it when asked
    // and puts it in target's place. False with errno set; the old file is then untouched.
    bool commit(mode_t mode, WriteSync sync);

private:
    bool openUnnamed();
    bool openNamed();
    // Gives an unnamed temporary a name through the descriptor held.
    bool linkUnnamed(int held);

    std::string mTarget;
    std::string mFolder;
    std::string mPath; // empty while it has no name
    Descriptor mFile;
    bool mUnnamed;
};

// How a replacement ended.
enum class Replaced { Done, NotCreated, NotWritten };

// Puts a file of size bytes in target's place whole, creating the missing folders of its path;
// until it is complete the old file stays as it was. The new file gets mode. errno says why
// when it did not.
Replaced replaceFile(const std::string& target, const unsigned char* data, std::size_t size, mode_t mode,
                     WriteSync sync, TemporaryKind kind);

// The folder part of a path, with its separator; empty for a bare name.
std::string directoryOf(const std::string& path);

// Whether a file name has the form of a temporary's: the prefix, random characters and the
// check over them that a name made by hand almost never matches.
bool isTemporaryName(const std::string& name);

// Removes the temporaries that killed writers left in the folder ("dir/", or empty for the
// working directory): a temporary's name, a regular file of this user with one link, old, and
// no writer's lock on it. Anything else is left alone.
void removeStaleTemporaries(const std::string& directory);

} // namespace zolvane::am
