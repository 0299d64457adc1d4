// One of the author's files that the engine reads at its start and writes back at a normal end:
// an effect's script, "setup.local.xml". It remembers what was read, so that the write-back can
// tell a file that someone changed in between (a second instance on the same folder, an editor)
// from the one it read. No version that would be lost is replaced unkept: one that changed on
// disk, one that could not be read, one that holds hand edits the program does not use goes
// beside the new file as "<file>.bak" (".bak.1" and so on when that name is taken). A file the
// author made read-only is not replaced at all.
#pragma once

#include <string>

#include "am_file.h"

namespace zolvane::quarnel {

class AuthorFile {
public:
    // What the version read holds that the write-back must keep.
    enum Keep {
        KEEP_NONE = 0,
        // It could not be read, or read as nothing the program knows.
        KEEP_UNREADABLE,
        // It was read, but some of its hand edits the program cannot use.
        KEEP_UNUSABLE
    };

    // path is relative to the working directory; kind names the file in messages ("script").
    AuthorFile(const std::string& path, const std::string& kind);

    const std::string& getPath() const { return mPath; }

    // The file as read at the start: its bytes, or a null handle when there was none. Forgets
    // what an earlier read said.
    void setRead(const am::File& file);
    void setKeep(Keep keep) { mKeep = keep; }
    // The name the version on disk would be kept under now.
    std::string getBackupName() const;

    // Writes text in the file's place (atomically, as the working directory's archive writes),
    // keeping the version on disk first when it must. Logs what it kept, and why it wrote
    // nothing, with the file's name under operation ("effect::save"). False when nothing was
    // written: the file is read-only, its version could not be kept, or the write failed.
    bool writeBack(const std::string& text, const char* operation);

private:
    // Whether the file on disk is no longer the one read (also: there was none, or it cannot
    // be read now).
    bool changedSinceRead() const;

    std::string mPath;
    std::string mKind;
    bool mRead;
    bool mWasThere;
    std::string mBytes;
    Keep mKeep;
};

} // namespace zolvane::quarnel
