/*
 * Google Test cases for the archive layer. They cover how ArchiveManager turns a spec into a
 * directory or zip archive, searches its archives in order, and reads, writes and keeps aside
 * files through ArchiveDirectory and ArchiveZIP. Files are built with TempDir and writeZip, log
 * output is collected with LogCapture, and ScopedWorkingDirectory and ScopedFileSizeLimit change
 * process state for one scope. Reads are judged by the found, missing, unreadable and too-large
 * states of ReadResult and its reason text, and writes by what is left on disk. Several cases
 * build odd files with POSIX calls such as mkfifo, truncate, chmod and getrusage.
 */
#include "am_archive.h"
#include "am_archivemanager.h"
#include "am_imagemanager.h"

#include "ts_exception.h"
#include "ts_file_limit.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "ts_zip_writer.h"

#include "zlv_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using zolvane::am::ArchiveDirectory;
using zolvane::am::ArchiveManager;
using zolvane::am::ArchiveZIP;
using zolvane::am::File;
using zolvane::am::FileObject;
using zolvane::am::ReadResult;
using zolvane::am::WriteSync;
using zolvane::test::exceptionMessage;
using zolvane::test::listDirectory;
using zolvane::test::LogCapture;
using zolvane::test::ScopedFileSizeLimit;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::TempDir;
using zolvane::test::ZipEntry;

namespace fs = std::filesystem;

namespace {

// A null file becomes the text "<null>", so a missing result compares as a string in EXPECT_EQ;
// otherwise the raw bytes, zero bytes included.
std::string contents(const File& file)
{
    if (file.isNull())
        return "<null>";
    return std::string(reinterpret_cast<const char*>(file->getData()), static_cast<size_t>(file->getSize()));
}

std::string contents(const ReadResult& read)
{
    return contents(read.getFile());
}

// Empty content passes a null data pointer with size 0; otherwise a new array is filled and passed
// to FileObject, and it is not freed here.
File makeFile(const std::string& name, const std::string& bytes)
{
    unsigned char* data = nullptr;
    if (!bytes.empty()) {
        data = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
    }
    return File(new FileObject(name, data, static_cast<int32_t>(bytes.size())));
}

} // namespace

// ---- archive specs -------------------------------------------------------------------------

struct SpecCase {
    // The text handed to addArchive.
    const char* spec;
    // True when addArchive must return index 0; false when it must return -1 and add no archive.
    bool accepted;
    // What reading "a.txt" from the new archive gives.
    const char* content;
};

TEST(ArchiveSpecTest, SchemeOrExtensionNamesTheKind)
{
    TempDir dir;
    dir.write("a.txt", "loose");
    dir.write("data/a.txt", "dir");
    dir.write("ab/a.txt", "short");
    dir.write("z/a.txt", "one");
    dir.write("zip:/a.txt", "colon");
    dir.write("a/zip:/x/a.txt", "nested");
    dir.write("dir.zip/sub/a.txt", "dotted dir");
    zolvane::test::writeZip(dir, "music.zip", {{"a.txt", "zip"}});
    zolvane::test::writeZip(dir, "MUSIC.ZIP", {{"a.txt", "upper zip"}});
    zolvane::test::writeZip(dir, "weird.name", {{"a.txt", "schemed zip"}});
    ScopedWorkingDirectory cwd(dir.path());

    const SpecCase cases[] = {
        {"./", true, "loose"},
        {".", true, "loose"},
        {"data", true, "dir"},
        {"data/", true, "dir"},
        {"z", true, "one"},
        {"ab", true, "short"},
        {"zip://music.zip", true, "zip"},
        {"ZIP://music.zip", true, "zip"},
        {"music.zip", true, "zip"},
        {"MUSIC.ZIP", true, "upper zip"},
        {"zip://weird.name", true, "schemed zip"},
        {"zip://", true, "colon"},
        {"a/zip://x", true, "nested"},
        {"dir.zip/sub", true, "dotted dir"},
        {"", false, ""},
        {"pak://x", false, ""},
        {"x.pak", false, ""},
    };
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.spec);
        ArchiveManager manager;
        LogCapture capture;
        // Index 0 because every manager here starts empty.
        int index = manager.addArchive(c.spec);
        if (!c.accepted) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(manager.getNumArchives(), 0);
            continue;
        }
        EXPECT_EQ(index, 0);
        EXPECT_EQ(contents(manager.readFile("a.txt")), c.content);
    }
}

// Indices count only accepted archives: the rejected "x.rar" takes no slot, so the plain
// "pack.zip" added after it gets 2.
TEST(ArchiveSpecTest, ZipKindLogsItsPathAndIndicesCountUp)
{
    TempDir dir;
    zolvane::test::writeZip(dir, "pack.zip", {{"x", "1"}});
    ArchiveManager manager;
    LogCapture capture;
    EXPECT_EQ(manager.addArchive(dir.path()), 0);
    EXPECT_EQ(manager.addArchive("zip://" + dir.file("pack.zip")), 1);
    EXPECT_EQ(manager.addArchive("x.rar"), -1);
    EXPECT_EQ(manager.addArchive(dir.file("pack.zip")), 2);
    ASSERT_GE(capture.lines().size(), 1u);
    // The zip line is matched only up to " (", so whatever follows the path is left unchecked.
    EXPECT_TRUE(capture.contains("[log][addArchive], Adding zip: " + dir.file("pack.zip") + " ("));
}

TEST(ArchiveDirectoryTest, BasePathGetsOneTrailingSeparator)
{
    // A separator is added only when the path lacks one; a backslash counts as one, and an empty
    // path stays empty.
    EXPECT_EQ(ArchiveDirectory("./").getBasePath(), "./");
    EXPECT_EQ(ArchiveDirectory("data").getBasePath(), "data/");
    EXPECT_EQ(ArchiveDirectory("data\\").getBasePath(), "data\\");
    EXPECT_EQ(ArchiveDirectory("").getBasePath(), "");
}

// ---- search order --------------------------------------------------------------------------

TEST(ArchiveManagerTest, LooseFilesWinOverArchivesAddedLater)
{
    TempDir dir;
    dir.write("a.txt", "loose");
    zolvane::test::writeZip(dir, "pack.zip", {{"a.txt", "packed"}, {"b.txt", "only packed"}});
    ArchiveManager manager;
    // The directory is added first as index 0, and its loose a.txt shadows the zip's copy in an
    // unindexed read.
    manager.addArchive(dir.path());
    manager.addArchive(dir.file("pack.zip"));

    EXPECT_EQ(contents(manager.readFile("a.txt")), "loose");
    EXPECT_EQ(contents(manager.readFile("b.txt")), "only packed");
    EXPECT_TRUE(manager.readFile("missing.txt").isMissing());
    // An explicit index asks that archive alone.
    EXPECT_EQ(contents(manager.readFile("a.txt", 1)), "packed");
    // Index 0 alone lacks b.txt; index 2 does not exist and reads as missing, not as an error.
    EXPECT_TRUE(manager.readFile("b.txt", 0).isMissing());
    EXPECT_TRUE(manager.readFile("a.txt", 2).isMissing());
    // Names are the names as asked.
    EXPECT_EQ(manager.readFile("b.txt").getFile()->getName(), "b.txt");
}

TEST(ArchiveManagerTest, CloseArchiveLeavesArchivesUsable)
{
    TempDir dir;
    dir.write("a.txt", "x");
    ArchiveManager manager;
    manager.addArchive(dir.path());
    // Out-of-range indices on both sides and a valid one are all accepted, and reads still work
    // afterwards.
    manager.closeArchive(-1);
    manager.closeArchive(0);
    manager.closeArchive(5);
    EXPECT_EQ(contents(manager.readFile("a.txt")), "x");
}

// ---- directory reads -----------------------------------------------------------------------

TEST(ArchiveDirectoryTest, ReadsRegularFilesWholeAndNothingElse)
{
    TempDir dir;
    // Six bytes given with an explicit length so the leading zero byte stays in the string; the
    // read must return them unchanged.
    std::string binary("\0\x01\xff\r\n\x1a", 6);
    dir.write("bin.dat", binary);
    dir.write("empty", "");
    dir.write("sub/inner.txt", "inner");
    // A named pipe; reading it would block with no writer, so it must be refused before opening.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_symlink(dir.file("gone.txt"), dir.file("dangling"));
    // A link whose target is itself, so resolving it never ends.
    fs::create_symlink(dir.file("loop"), dir.file("loop"));
    // Sparse: it takes no room, whatever it claims.
    dir.write("huge.bin", "");
    // 3LL << 30 is 3221225472 bytes, which is above the 2147483647-byte bound named in the
    // expected reason.
    ASSERT_EQ(::truncate(dir.file("huge.bin").c_str(), 3LL << 30), 0);
    ArchiveDirectory archive(dir.path());

    EXPECT_EQ(contents(archive.readFile("bin.dat")), binary);
    File empty = archive.readFile("empty").getFile();
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(contents(archive.readFile("sub/inner.txt")), "inner");

    // What is not there has no problem to tell; what is there but cannot be read says why.
    const std::pair<const char*, const char*> failures[] = {
        {"nothing", ""},
        {"bin.dat/below", ""},
        {"", "Is a directory"}, // the base directory itself
        {"sub", "Is a directory"},
        {"pipe", "Not a regular file"}, // without blocking
        {"dangling", "The symbolic link leads to no file"},
        {"loop", "Too many levels of symbolic links"},
        {"huge.bin", "Too large to be read: 3221225472 bytes, the bound is 2147483647 bytes"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.first);
        const ReadResult read = archive.readFile(c.first);
        EXPECT_FALSE(read.isFound());
        // Only an empty reason means missing; any reason text means the file was found but failed.
        EXPECT_EQ(read.isMissing(), *c.second == '\0');
        EXPECT_EQ(read.getReason(), c.second);
        EXPECT_EQ(read.getName(), c.first);
    }
}

TEST(ArchiveManagerTest, AFileThatCannotBeReadIsToldUnlessALaterArchiveHasIt)
{
    TempDir first;
    TempDir second;
    // Directories stand where files are looked for, so reads from first fail with "Is a
    // directory".
    fs::create_directories(first.file("a.txt"));
    fs::create_directories(first.file("b.txt"));
    second.write("b.txt", "from the second");
    ArchiveManager manager;
    manager.addArchive(first.path());
    manager.addArchive(second.path());

    EXPECT_TRUE(manager.readFile("a.txt").isUnreadable());
    EXPECT_EQ(manager.readFile("a.txt").getReason(), "Is a directory");
    // The unreadable b.txt in first is passed over, because the later archive has a readable one.
    EXPECT_EQ(contents(manager.readFile("b.txt")), "from the second");
    EXPECT_TRUE(manager.readFile("c.txt").isMissing());
    // The former form says the same.
    std::string problem = "untouched";
    // Index -1 searches every archive; this form returns a null File and writes the reason to
    // problem, or an empty one for a missing file.
    EXPECT_TRUE(manager.readFile("a.txt", -1, &problem).isNull());
    EXPECT_EQ(problem, "Is a directory");
    EXPECT_EQ(contents(manager.readFile("b.txt", -1, &problem)), "from the second");
    EXPECT_TRUE(manager.readFile("c.txt", -1, &problem).isNull());
    EXPECT_EQ(problem, "");

    // One message for a file that is there but cannot be read, whoever asks; each reader names
    // a missing one in its own words.
    EXPECT_EQ(exceptionMessage([&] { manager.loadImage("a.txt"); }),
              "readFile; could not read the file (a.txt): Is a directory");
    // require uses its own message only for a missing file; an unreadable one always gives the
    // fixed readFile message.
    EXPECT_EQ(exceptionMessage([&] { manager.readFile("a.txt").require("no %s", "a.txt"); }),
              "readFile; could not read the file (a.txt): Is a directory");
    EXPECT_EQ(exceptionMessage([&] { manager.readFile("c.txt").require("no %s here", "c.txt"); }), "no c.txt here");
    EXPECT_EQ(contents(manager.readFile("b.txt").require("no b.txt")), "from the second");
}

// The most memory the process has held so far.
long peakKilobytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes and never falls, so a difference shows only growth above
    // the earlier peak.
    return usage.ru_maxrss;
}

TEST(ArchiveManagerTest, AFileAboveTheReadLimitIsRefusedUnread)
{
    using zolvane::am::kXmlReadLimit;
    // Per the expected message the bound is 4 MiB; a file exactly at it is accepted and one byte
    // over is refused.
    const int64_t bound = kXmlReadLimit.bytes;
    TempDir dir;
    ArchiveManager manager;
    manager.addArchive(dir.path());
    const std::pair<int64_t, bool> sizes[] = {{0, true},
                                              {bound - 1, true},
                                              {bound, true},
                                              {bound + 1, false},
                                              {INT32_MAX, false}};
    for (const auto& [size, accepted] : sizes) {
        SCOPED_TRACE(size);
        // Sparse: it takes no room, and a read of it would fill memory with zeros.
        dir.write("big.xml", "");
        ASSERT_EQ(::truncate(dir.file("big.xml").c_str(), size), 0);
        const long before = peakKilobytes();
        const ReadResult read = manager.readFile("big.xml", kXmlReadLimit);
        EXPECT_EQ(read.isFound(), accepted);
        EXPECT_EQ(read.isTooLarge(), !accepted);
        if (accepted) {
            EXPECT_EQ(read.getFile()->getSize(), size);
            continue;
        }
        EXPECT_TRUE(read.isUnreadable());
        // Less than 16 MiB of peak growth (16 * 1024 kB) shows the refused file was never loaded.
        EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kB more at the peak";
        EXPECT_EQ(exceptionMessage([&] { read.require("no big.xml"); }),
                  "readFile; could not read the file (big.xml): Too large to be read: " + std::to_string(size) +
                      " bytes, the bound is 4 MiB");
    }
    // The limit is the read's: without one, a file above it is read whole.
    ASSERT_EQ(::truncate(dir.file("big.xml").c_str(), bound + 1), 0);
    // Without a limit argument, the same file one byte over the bound is read whole.
    EXPECT_EQ(manager.readFile("big.xml").getFile()->getSize(), bound + 1);

    // A zip entry too, by the size its header gives.
    zolvane::test::writeZip(dir, "a.zip", {{"fits.txt", std::string(100, 'x')}, {"over.txt", std::string(101, 'x')}});
    ArchiveZIP zip(dir.file("a.zip"));
    // With a 100-byte limit, the 100-byte entry fits and the 101-byte one is refused from its
    // header size alone.
    EXPECT_TRUE(zip.readFile("fits.txt", zolvane::am::ReadLimit{100}).isFound());
    const ReadResult over = zip.readFile("over.txt", zolvane::am::ReadLimit{100});
    EXPECT_TRUE(over.isTooLarge());
    EXPECT_EQ(over.getReason(), "Too large to be read: 101 bytes, the bound is 100 bytes");
}

TEST(ArchiveDirectoryTest, ReadThatComesUpShortIsAFailedRead)
{
    // Kernel attribute files report a full page as their size but yield only a few bytes.
    const char* candidates[] = {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/class/net/lo/mtu",
                                "/sys/kernel/profiling", "/sys/power/state"};
    for (const char* candidate : candidates) {
        struct stat info;
        // Only a regular file that claims at least 64 bytes can show the short read.
        if (::stat(candidate, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 64)
            continue;
        std::ifstream in(candidate);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A candidate counts only when its readable text is non-empty and shorter than the size
        // stat gives.
        if (!in || text.empty() || text.size() >= static_cast<size_t>(info.st_size))
            continue;
        fs::path path(candidate);
        ArchiveDirectory archive(path.parent_path().string());
        LogCapture capture;
        EXPECT_TRUE(archive.readFile(path.filename().string()).isUnreadable());
        EXPECT_TRUE(capture.contains("readFile; could not read the whole file"));
        // One fitting candidate is enough; the test is skipped only when none qualifies.
        return;
    }
    GTEST_SKIP() << "no kernel attribute file whose size overstates its contents";
}

// ---- directory writes ----------------------------------------------------------------------

TEST(ArchiveManagerTest, WriteGoesToArchiveZeroAndNeedsOne)
{
    TempDir first;
    TempDir second;
    ArchiveManager manager;
    // With no archive at all, there is nowhere to write.
    EXPECT_FALSE(manager.writeFile(makeFile("a.txt", "x")));

    manager.addArchive(first.path());
    manager.addArchive(second.path());
    EXPECT_TRUE(manager.writeFile(makeFile("a.txt", "first")));
    // The second argument picks the archive; the default is index 0.
    EXPECT_TRUE(manager.writeFile(makeFile("b.txt", "second"), 1));
    EXPECT_EQ(first.read("a.txt"), "first");
    EXPECT_FALSE(second.exists("a.txt"));
    EXPECT_EQ(second.read("b.txt"), "second");
    // Index 2 is past the two archives, and a null File cannot be written either.
    EXPECT_FALSE(manager.writeFile(makeFile("c.txt", "x"), 2));
    EXPECT_FALSE(manager.writeFile(File()));
}

TEST(ArchiveDirectoryTest, WriteCreatesMissingDirectoriesOfThePath)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.path());
    ArchiveManager manager;
    manager.addArchive("./");

    // Both missing directories in the path are created before the file.
    EXPECT_TRUE(manager.writeFile(makeFile("out/frames/x.png", "png")));
    EXPECT_EQ(dir.read("out/frames/x.png"), "png");
    EXPECT_TRUE(manager.writeFile(makeFile("empty.bin", "")));
    EXPECT_TRUE(dir.exists("empty.bin"));
    EXPECT_EQ(dir.read("empty.bin"), "");

    dir.write("plain", "a regular file");
    LogCapture capture;
    // "plain" is a regular file, so its directory cannot be made; the message gives the base path
    // joined with the name.
    EXPECT_FALSE(manager.writeFile(makeFile("plain/x.png", "png")));
    EXPECT_TRUE(capture.contains("writeFile; could not create the file (./plain/x.png)"));
    EXPECT_EQ(dir.read("plain"), "a regular file");
    // A directory occupies the file's name, and it must survive the failed write.
    EXPECT_FALSE(manager.writeFile(makeFile("out", "a directory is in the way")));
    EXPECT_TRUE(fs::is_directory(dir.file("out")));
}

TEST(ArchiveDirectoryTest, LeadingParentComponentsAreKept)
{
    TempDir dir;
    // Writing "work/keep" makes the work directory exist, to serve as the base.
    dir.write("work/keep", "");
    ArchiveDirectory archive(dir.file("work"));
    // "../shots" climbs out of work into the temp dir itself.
    EXPECT_TRUE(archive.writeFile(makeFile("../shots/a.txt", "up"), WriteSync::Synced));
    EXPECT_EQ(dir.read("shots/a.txt"), "up");
}

TEST(ArchiveDirectoryTest, CreateDirectoriesSkipsDotOnlyComponentsAndTheFileName)
{
    TempDir dir;
    dir.write("work/keep", "");
    ScopedWorkingDirectory cwd(dir.file("work"));
    // The last component is taken as the file name and is never made; "." is skipped, so "a" and
    // "b.c" become directories.
    EXPECT_TRUE(zolvane::am::createDirectories("./a/b.c/name.txt"));
    EXPECT_TRUE(fs::is_directory(dir.file("work/a/b.c")));
    EXPECT_FALSE(fs::exists(dir.file("work/a/b.c/name.txt")));
    EXPECT_TRUE(zolvane::am::createDirectories("../up/name"));
    EXPECT_TRUE(fs::is_directory(dir.file("up")));
    EXPECT_TRUE(zolvane::am::createDirectories("a/b.c/again")); // existing ones count as created
    // false because "keep" is a regular file and cannot hold directories.
    EXPECT_FALSE(zolvane::am::createDirectories("keep/x/y"));   // "keep" is a file
}

TEST(ArchiveDirectoryTest, ReplacesFilesWithoutLeavingTemporaries)
{
    TempDir dir;
    dir.write("a.txt", "old contents");
    ArchiveDirectory archive(dir.path());

    EXPECT_TRUE(archive.writeFile(makeFile("a.txt", "new"), WriteSync::Synced));
    EXPECT_EQ(dir.read("a.txt"), "new");
    EXPECT_TRUE(archive.writeFile(makeFile("b.txt", "fresh"), WriteSync::Synced));
    // Only the two target files are listed, so no temporary file was left behind.
    EXPECT_EQ(listDirectory(dir.path()), (std::set<std::string>{"a.txt", "b.txt"}));
}

TEST(ArchiveDirectoryTest, ReplacementKeepsTheModeUnlessItsOwnerCouldNotUseIt)
{
    // umask can only be read by setting it, so it is set to 0 and the old mask restored at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022, fresh is 0644, the mode a newly created file gets.
    const mode_t fresh = 0666 & ~mask;
    // An unreadable file replaced must not stay unreadable: every later run would lose it again.
    const std::pair<mode_t, mode_t> cases[] = {
        {0640, 0640}, {0600, 0600}, {0755, 0755}, {0000, fresh}, {0200, fresh}, {0400, fresh},
    };
    TempDir dir;
    ArchiveDirectory archive(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        dir.write("a.txt", "old");
        ASSERT_EQ(::chmod(dir.file("a.txt").c_str(), c.first), 0);
        EXPECT_TRUE(archive.writeFile(makeFile("a.txt", "new"), WriteSync::Synced));
        struct stat info;
        ASSERT_EQ(::stat(dir.file("a.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.second);
        ::chmod(dir.file("a.txt").c_str(), 0600);
        // The check reads the file only after its mode has been reset to 0600, so a replaced mode
        // of 0 does not block the read.
        EXPECT_EQ(dir.read("a.txt"), "new");
    }
    EXPECT_TRUE(archive.writeFile(makeFile("b.txt", "fresh"), WriteSync::Synced));
    struct stat info;
    ASSERT_EQ(::stat(dir.file("b.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, fresh);
}

TEST(ArchiveDirectoryTest, WritingThroughASymbolicLinkKeepsTheLink)
{
    TempDir dir;
    dir.write("real/setup.xml", "old");
    // setup.xml is a link into real/; the write must go to the target and leave the link as a
    // link.
    fs::create_symlink(dir.file("real/setup.xml"), dir.file("setup.xml"));
    ArchiveDirectory archive(dir.path());
    EXPECT_TRUE(archive.writeFile(makeFile("setup.xml", "new"), WriteSync::Synced));
    EXPECT_TRUE(fs::is_symlink(dir.file("setup.xml")));
    EXPECT_EQ(dir.read("real/setup.xml"), "new");
}

TEST(ArchiveDirectoryTest, FailedWriteLeavesTheOldFileIntact)
{
    // Unsynced writes (dumped frames) are replaced whole just like synced ones.
    for (WriteSync sync : {WriteSync::Synced, WriteSync::Unsynced}) {
        SCOPED_TRACE(sync == WriteSync::Synced ? "synced" : "unsynced");
        TempDir dir;
        dir.write("setup.xml", "the author's edits");
        ArchiveDirectory archive(dir.path());

        LogCapture capture;
        bool written;
        {
            ScopedFileSizeLimit limit(4096); // the write fails half-way through
            ASSERT_TRUE(limit.isSet());
            // 100000 bytes is far above the 4096-byte limit, so the write fails part way through.
            written = archive.writeFile(makeFile("setup.xml", std::string(100000, 'x')), sync);
        }

        EXPECT_FALSE(written);
        EXPECT_TRUE(
            capture.contains("writeFile; could not write the file (" + dir.file("setup.xml") + "): File too large"));
        EXPECT_EQ(dir.read("setup.xml"), "the author's edits");
        // The listing shows the failed write left no temporary file.
        EXPECT_EQ(listDirectory(dir.path()), (std::set<std::string>{"setup.xml"}));
    }
}

TEST(ArchiveDirectoryTest, KeptAsideTheFileHoldsWhatAWriteReplaces)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.path());
    // Base "./" with the working directory at the temp dir, so the kept names come back relative.
    ArchiveDirectory archive("./");
    dir.write("plain.xml", "plain");
    dir.write("elsewhere/real.xml", "behind the link");
    fs::create_directories(dir.file("script"));
    fs::create_symlink("../elsewhere/real.xml", dir.file("script/linked.xml"));
    fs::create_symlink("../elsewhere/gone.xml", dir.file("script/dangling.xml"));
    dir.write("taken.xml", "taken");
    // taken.xml.bak already exists, so the free name for taken.xml gets ".1" and the earlier
    // backup is left alone.
    dir.write("taken.xml.bak", "an earlier backup");

    struct Case {
        const char* path;
        const char* kept;
        const char* content;
    } cases[] = {
        {"plain.xml", "plain.xml.bak", "plain"},
        {"script/linked.xml", "script/linked.xml.bak", "behind the link"},
        {"taken.xml", "taken.xml.bak.1", "taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(zolvane::am::freeBackupName(c.path), c.kept);
        std::string problem;
        EXPECT_EQ(zolvane::am::keepAside(c.path, &problem), c.kept) << problem;
        // The write that follows replaces the file, the link's target for a link, and leaves the
        // kept one a file of its own with the old content.
        EXPECT_TRUE(archive.writeFile(makeFile(c.path, "new"), WriteSync::Synced));
        // The kept file is a regular file even when the path was a link, and it holds the target's
        // old content.
        EXPECT_FALSE(fs::is_symlink(dir.file(c.kept)));
        EXPECT_EQ(dir.read(c.kept), c.content);
        EXPECT_EQ(dir.read(c.path), "new");
    }
    EXPECT_TRUE(fs::is_symlink(dir.file("script/linked.xml")));
    EXPECT_EQ(dir.read("elsewhere/real.xml"), "new");
    EXPECT_EQ(dir.read("taken.xml.bak"), "an earlier backup");

    // A link that leads nowhere is kept as that link; the write then puts a file in its place.
    std::string problem;
    // A dangling link is kept as a link with the same target text.
    EXPECT_EQ(zolvane::am::keepAside("script/dangling.xml", &problem), "script/dangling.xml.bak");
    EXPECT_TRUE(fs::is_symlink(dir.file("script/dangling.xml.bak")));
    EXPECT_EQ(fs::read_symlink(dir.file("script/dangling.xml.bak")), "../elsewhere/gone.xml");

    // An unreadable file is kept whole without being read.
    dir.write("locked.xml", "unreadable");
    ASSERT_EQ(::chmod(dir.file("locked.xml").c_str(), 0), 0);
    // Mode 0 means the file cannot be read, yet keeping it aside still succeeds.
    EXPECT_EQ(zolvane::am::keepAside("locked.xml", &problem), "locked.xml.bak");
    ::chmod(dir.file("locked.xml.bak").c_str(), 0600);
    // Read back only after the kept copy has been given read permission.
    EXPECT_EQ(dir.read("locked.xml.bak"), "unreadable");

    // A missing file yields an empty name, with the system error text in problem.
    EXPECT_EQ(zolvane::am::keepAside("missing.xml", &problem), "");
    EXPECT_EQ(problem, "No such file or directory");
}

TEST(ArchiveDirectoryTest, KeptAsideAcrossFileSystemsTheBytesAreCopied)
{
    // The link's target on another file system cannot get a second name beside the link.
    TempDir dir;
    // The pid in the name keeps concurrent runs apart; /dev/shm is usually a separate memory file
    // system.
    const std::string shm = "/dev/shm/zlv-keep-" + std::to_string(::getpid());
    struct stat here, there;
    if (::stat(dir.path().c_str(), &here) != 0 || ::mkdir(shm.c_str(), 0700) != 0 || ::stat(shm.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        fs::remove_all(shm);
        GTEST_SKIP() << "no second file system to link across";
    }
    {
        std::ofstream(shm + "/real.xml") << "on another disk";
    }
    ::chmod((shm + "/real.xml").c_str(), 0640);
    fs::create_symlink(shm + "/real.xml", dir.file("linked.xml"));
    std::string problem;
    EXPECT_EQ(zolvane::am::keepAside(dir.file("linked.xml"), &problem), dir.file("linked.xml.bak")) << problem;
    EXPECT_EQ(dir.read("linked.xml.bak"), "on another disk");
    // The copy keeps the source's 0640 permissions.
    EXPECT_EQ(fs::status(dir.file("linked.xml.bak")).permissions(), fs::perms(0640));
    fs::remove_all(shm);
}

// ---- zip archives --------------------------------------------------------------------------

TEST(ArchiveZipTest, ReadsStoredAndDeflatedEntries)
{
    TempDir dir;
    // 50000 bytes filled from their index, so they vary along the file and a misplaced chunk would
    // show in the comparison.
    std::string big(50000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7) ^ (i >> 5));
    // The false third field marks this entry stored; the other entries use the helper's default.
    ZipEntry stored{"raw.bin", std::string("\0\x01\x02", 3), false};
    ArchiveZIP zip(
        zolvane::test::writeZip(dir, "pack.zip",
                                {stored, {"deep/big.bin", big}, {"empty", ""}, {"x.png", "picture"}, {"cfg", "c"}}));
    ASSERT_TRUE(zip.isOpen());

    EXPECT_EQ(contents(zip.readFile("raw.bin")), std::string("\0\x01\x02", 3));
    EXPECT_EQ(contents(zip.readFile("deep/big.bin")), big);
    File empty = zip.readFile("empty").getFile();
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty->getSize(), 0);
    // A zip archive refuses writes.
    EXPECT_FALSE(zip.writeFile(makeFile("new.txt", "x"), WriteSync::Synced));
}

TEST(ArchiveZipTest, NamesAreNormalisedAndMatchedCaseSensitively)
{
    TempDir dir;
    // One entry is literally named "/".
    ArchiveZIP zip(zolvane::test::writeZip(dir, "pack.zip", {{"x.png", "picture"}, {"cfg", "c"}, {"/", "root"}}));
    const std::pair<const char*, const char*> cases[] = {
        {"x.png", "picture"}, {"./x.png", "picture"}, {"/x.png", "picture"}, {".\\x.png", "picture"}, {".cfg", "c"},
        {"/", "root"},        {"X.PNG", "<null>"},    {"x.PNG", "<null>"},   {"nothing", "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        File file = zip.readFile(c.first).getFile();
        EXPECT_EQ(contents(file), c.second);
        if (!file.isNull()) {
            // A found file keeps the name as asked, not the normalised one.
            EXPECT_EQ(file->getName(), c.first);
        }
    }
}

TEST(ArchiveZipTest, DamagedEntriesAreFailedReads)
{
    TempDir dir;
    ZipEntry badCrc{"crc.txt", "some text that is long enough"};
    // Each field overridden below makes the header disagree with the stored data.
    badCrc.crc = 0x12345678;
    ZipEntry claimsMore{"more.txt", std::string(2000, 'm')};
    claimsMore.uncompressedSize = 4000;
    ZipEntry storedClaimsMore{"stored.txt", "short", false};
    storedClaimsMore.uncompressedSize = 50;
    ZipEntry claimsLess{"less.txt", "twenty bytes of text"};
    claimsLess.uncompressedSize = 10;
    ZipEntry claimsHuge{"huge.bin", "tiny"};
    // 0xF0000000 is 4026531840, the size the expected reason quotes.
    claimsHuge.uncompressedSize = 0xF0000000u;
    ZipEntry claimsBomb{"bomb.bin", "tiny"};
    // Claims 100000000 bytes from a few compressed bytes.
    claimsBomb.uncompressedSize = 100000000u;
    const std::string path = zolvane::test::writeZip(
        dir, "bad.zip",
        {badCrc, claimsMore, storedClaimsMore, claimsLess, claimsHuge, claimsBomb, {"good.txt", "fine"}});
    ArchiveZIP zip(path);

    const std::pair<const char*, const char*> cases[] = {
        {"crc.txt", "fails its CRC check"},
        {"more.txt", "shorter than its header says"},
        {"stored.txt", "impossible size"},
        {"less.txt", "fails its CRC check"},
        {"huge.bin", "impossible size of 4026531840 bytes"},
        {"bomb.bin", "impossible size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        LogCapture capture;
        const ReadResult read = zip.readFile(c.first);
        const std::string& problem = read.getReason();
        EXPECT_TRUE(read.isUnreadable());
        EXPECT_TRUE(capture.contains(std::string("[warning][readFile], readFile; zip entry ")));
        EXPECT_TRUE(capture.contains(c.second));
        // The reader is told which zip file holds the damage.
        EXPECT_EQ(problem.rfind("Its entry in " + path + " ", 0), 0u) << problem;
        EXPECT_NE(problem.find(c.second), std::string::npos) << problem;
    }
    EXPECT_TRUE(zip.readFile("nothing.txt").isMissing());
    // The archive stays usable after every failure.
    EXPECT_EQ(contents(zip.readFile("good.txt")), "fine");
}

TEST(ArchiveZipTest, UnopenableZipIsAddedButFindsNothing)
{
    TempDir dir;
    dir.write("garbage.zip", "this is not a zip file at all, just some text");
    std::string truncated = zolvane::test::makeZip({{"a.txt", "text"}});
    dir.write("truncated.zip", truncated.substr(0, truncated.size() / 2));
    fs::create_directory(dir.file("folder.zip"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.zip").c_str(), 0600), 0);

    // A missing file, non-zip text, a half-length zip, a directory and a pipe all still take index
    // 0 and log the failure.
    for (const char* name : {"missing.zip", "garbage.zip", "truncated.zip", "folder.zip", "pipe.zip"}) {
        SCOPED_TRACE(name);
        ArchiveManager manager;
        LogCapture capture;
        EXPECT_EQ(manager.addArchive(dir.file(name)), 0);
        EXPECT_TRUE(capture.contains("addArchive; could not open the zip file"));
        // An archive that could not be opened reads as missing rather than failing.
        EXPECT_TRUE(manager.readFile("a.txt").isMissing());
    }
}

// ---- images through the manager ------------------------------------------------------------

TEST(ArchiveManagerTest, LoadImageReadsTheFileEvenWhenCached)
{
    TempDir dir;
    zolvane::test::PngSpec spec;
    spec.samples = {10, 20, 30, 40};
    dir.write("a.png", zolvane::test::makePng(spec));
    ArchiveManager manager;
    manager.addArchive(dir.path());

    zolvane::am::Image image = manager.loadImage("a.png");
    EXPECT_EQ(image->getData()[0], 30);
    // The image is now cached under its name in the image manager.
    EXPECT_FALSE(manager.getImageManager()->findImage("a.png").isNull());
    fs::remove(dir.file("a.png"));
    LogCapture capture;
    try {
        manager.loadImage("a.png");
        FAIL() << "expected an exception";
    } catch (const zolvane::Exception& e) {
        // Even with the image cached, the removed file gives "File not found", so loadImage reads
        // the file every time.
        EXPECT_STREQ(e.what(), "loadImage, File not found (a.png)");
    }
}

TEST(ArchiveManagerTest, SaveImageEncodesByExtensionIntoArchiveZero)
{
    TempDir dir;
    ArchiveManager manager;
    zolvane::am::Image image(new zolvane::am::ImageObject(3, 2));
    for (size_t i = 0; i < image->getByteSize(); ++i)
        image->getWriteData()[i] = static_cast<unsigned char>(i * 11);
    // With no archive, saving has nowhere to go.
    EXPECT_FALSE(manager.saveImage("a.png", image)); // no archive yet

    manager.addArchive(dir.path());
    EXPECT_TRUE(manager.saveImage("shots/a.png", image));
    EXPECT_FALSE(manager.saveImage("a.jpg", image));
    EXPECT_FALSE(manager.saveImage("a.tga", image));
    EXPECT_FALSE(manager.saveImage("a", image));
    // Only the png save wrote anything; the jpg, tga and extensionless names left no file.
    EXPECT_EQ(listDirectory(dir.path()), (std::set<std::string>{"shots"}));

    zolvane::am::Image back = manager.loadImage("shots/a.png", -1, true);
    ASSERT_EQ(back->getWidth(), 3);
    ASSERT_EQ(back->getHeight(), 2);
    // The decoded image must have the same size and bytes as the one saved.
    EXPECT_TRUE(std::equal(back->getData(), back->getData() + back->getByteSize(), image->getData()));
}
