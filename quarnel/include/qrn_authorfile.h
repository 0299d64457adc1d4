// One of the author's files that the engine reads at its start and writes back at a normal end:
// an effect's script, "setup.local.xml". It remembers what was read and the text the program
// would have written right after reading it: a file whose text at the end is that one is not
// touched at all, so a run that changed nothing writes nothing (read-only media, another
// instance's or the author's newer version). No version that would be lost is replaced unkept:
// one that changed on disk, one that could not be read, one that holds hand edits the program
// does not use goes beside the new file as "<file>.bak" (".bak.1" and so on when that name is
// taken). A file the author made read-only (a read bit and no write bit in its mode, for root
// as for anyone) is not replaced at all. The check against the version read and the
// replacement are one step against every other instance: both hold a lock on the folder.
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

    // How long a write-back waits for another instance's write-back in the same folder.
    static constexpr int LOCK_WAIT_MILLISECONDS = 5000;

    // path is relative to the working directory; kind names the file in messages ("script").
    AuthorFile(const std::string& path, const std::string& kind);

    const std::string& getPath() const { return mPath; }

    // The file as read at the start: its bytes, or a null handle when there was none. Forgets
    // what an earlier read said, the text as read among it.
    void setRead(const am::File& file);
    void setKeep(Keep keep) { mKeep = keep; }
    // For the warning at load: what a write-back at exit does with the version read, its
    // backup's name, or that every backup name is taken and it would not be written back.
    std::string describeKeeping() const;

    // The text the program would have written right after the read: the one a run that
    // changed nothing would write.
    void setTextAsRead(const std::string& text);
    // Whether writing text would only say again what the file held when it was read.
    bool isUnchanged(const std::string& text) const { return mHasTextAsRead && text == mTextAsRead; }

    // Writes text in the file's place (atomically, as the working directory's archive writes),
    // keeping the version on disk first when it must, with the folder locked from the look at
    // the version on disk to the rename. Logs what it kept, and why it wrote nothing, with the
    // file's name under operation ("effect::save"). False when nothing was written: the file is
    // read-only, its version could not be kept, the lock could not be had, or the write failed.
    // The callers ask isUnchanged first: this writes whatever it is given.
    bool writeBack(const std::string& text, const char* operation);

private:
    // Whether the file on disk is no longer the one read (also: there was none, or it cannot
    // be read now).
    bool changedSinceRead() const;
    bool replace(const std::string& text, const char* operation);

    std::string mPath;
    std::string mKind;
    bool mRead;
    bool mWasThere;
    std::string mBytes;
    Keep mKeep;
    bool mHasTextAsRead;
    std::string mTextAsRead;
};

} // namespace zolvane::quarnel
