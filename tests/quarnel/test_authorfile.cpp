// The write-back of one of the author's files: whether it is written (only when the run changed
// it), what is kept beside it, the author's read-only protection for root as for an ordinary
// user, and the lock that makes the look at the version on disk and the rename one step
// against every other instance.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qrn_authorfile.h"
#include "qrn_textfile.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "ts_time_factor.h"

using zolvane::quarnel::AuthorFile;
using zolvane::test::LogCapture;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::TempDir;

namespace {

// The ordinary user the tests drop to when they run as root.
constexpr uid_t kNobody = 65534;

const std::string kRead = "<effect>as read</effect>\n";
const std::string kOther = "<effect>another instance's</effect>\n";
const std::string kNew = "<effect>the run's edit</effect>\n";

// What the callers do at exit: nothing for a file the run did not change.
bool saveAtExit(AuthorFile& file, const std::string& text)
{
    return file.isUnchanged(text) || file.writeBack(text, "test");
}

AuthorFile readAuthorFile(const std::string& path, const std::string& bytes)
{
    AuthorFile file(path, "script");
    file.setRead(zolvane::quarnel::makeTextFile(path, bytes));
    file.setTextAsRead(bytes);
    return file;
}

// Runs body in a child process as the ordinary user; its return value is the child's status.
template <typename Body>
int asOrdinaryUser(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

struct Stat {
    ino_t inode;
    mode_t mode;
};

Stat statOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {info.st_ino, info.st_mode & 07777};
}

struct AuthorFileFixture : ::testing::Test {
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
};

using AuthorFileWriteBack = AuthorFileFixture;

TEST_F(AuthorFileWriteBack, WrittenOnlyWhenChangedKeptWhenChangedOnDiskAndNeverOverTheAuthorsProtection)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        mode_t mode;
        bool link;          // the script is a link to a file of that mode
        bool changed;       // the run changed what the file holds
        bool changedOnDisk; // another instance wrote it meanwhile
        bool written;
        bool ok;
    } cases[] = {
        {0644, false, false, false, false, true}, {0644, false, false, true, false, true},
        {0644, false, true, false, true, true},   {0644, false, true, true, true, true},
        {0444, false, false, false, false, true}, {0444, false, false, true, false, true},
        {0444, false, true, false, false, false}, {0444, false, true, true, false, false},
        {0400, false, true, false, false, false}, {0444, true, true, false, false, false},
        {0644, true, true, true, true, true},
    };
    for (bool ordinary : {false, true}) {
        if (ordinary && !root)
            continue; // already the ordinary user
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ordinary ? "ordinary user"
                                     : root   ? "root"
                                              : "the caller") +
                         ", mode " + std::to_string(c.mode) + (c.link ? ", behind a link" : "") +
                         (c.changed ? ", changed" : ", unchanged") + (c.changedOnDisk ? ", changed on disk" : ""));
            std::filesystem::remove_all(dir.file("script"));
            std::filesystem::create_directories(dir.file("script"));
            const std::string target = c.link ? "script/target.xml" : "script/a.xml";
            dir.write(target, kRead);
            if (c.link)
                std::filesystem::create_symlink("target.xml", dir.file("script/a.xml"));
            AuthorFile file = readAuthorFile("script/a.xml", kRead);
            if (c.changedOnDisk)
                dir.write(target, kOther);
            ::chmod(dir.file(target).c_str(), c.mode);
            if (ordinary) {
                ::chmod(dir.path().c_str(), 0755);
                ASSERT_EQ(::chown(dir.file("script").c_str(), kNobody, kNobody), 0);
                ASSERT_EQ(::chown(dir.file(target).c_str(), kNobody, kNobody), 0);
            }
            const Stat before = statOf(dir.file(target));
            const std::string onDisk = c.changedOnDisk ? kOther : kRead;
            const std::string text = c.changed ? kNew : kRead;

            LogCapture capture;
            const bool ok = ordinary ? asOrdinaryUser([&] { return saveAtExit(file, text); }) == 0
                                     : saveAtExit(file, text);
            EXPECT_EQ(ok, c.ok);
            EXPECT_EQ(dir.read(target), c.written ? kNew : onDisk);
            const bool kept = c.written && c.changedOnDisk;
            EXPECT_EQ(dir.exists("script/a.xml.bak"), kept);
            if (kept) {
                EXPECT_EQ(dir.read("script/a.xml.bak"), kOther);
            }
            const Stat after = statOf(dir.file(target));
            EXPECT_EQ(after.mode, c.mode);
            if (!c.written) {
                EXPECT_EQ(after.inode, before.inode);
            }
            if (c.link) {
                EXPECT_TRUE(std::filesystem::is_symlink(dir.file("script/a.xml")));
            }
            if (!ordinary && !c.ok) {
                EXPECT_TRUE(capture.contains("test; script not written back, the file is read-only (mode 0" +
                                             std::to_string(c.mode / 64) + std::to_string(c.mode / 8 % 8) +
                                             std::to_string(c.mode % 8) + ") (script/a.xml)"));
            }
        }
    }
}

TEST_F(AuthorFileWriteBack, LoadWarningNamesTheBackupOrThatNoneIsFree)
{
    dir.write("script/a.xml", kRead);
    AuthorFile file = readAuthorFile("script/a.xml", kRead);
    EXPECT_EQ(file.describeKeeping(), "if the run changes it, at exit the file is kept as script/a.xml.bak");
    dir.write("script/a.xml.bak", "earlier");
    EXPECT_EQ(file.describeKeeping(), "if the run changes it, at exit the file is kept as script/a.xml.bak.1");
    for (int i = 1; i < 100; ++i)
        dir.write("script/a.xml.bak." + std::to_string(i), "earlier");
    EXPECT_EQ(file.describeKeeping(), "if the run changes it, it is not written back at exit: every backup name of "
                                      "it is taken, up to script/a.xml.bak.99");
}

// Another instance's write-back in the folder: this one waits for it, and fails, named, when it
// does not end within the wait.
TEST_F(AuthorFileWriteBack, WaitsForTheFoldersLockAndFailsNamedWhenItIsNotHad)
{
    std::filesystem::create_directories(dir.file("script"));
    dir.write("script/a.xml", kRead);
    const int other = ::open(dir.file("script").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    // Released a moment later: written then.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::flock(other, LOCK_UN);
    });
    AuthorFile file = readAuthorFile("script/a.xml", kRead);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(file.writeBack(kNew, "test"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    release.join();
    EXPECT_EQ(dir.read("script/a.xml"), kNew);

    // Held throughout.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    LogCapture capture;
    AuthorFile late = readAuthorFile("script/a.xml", kNew);
    EXPECT_FALSE(late.writeBack(kOther, "test"));
    EXPECT_TRUE(capture.contains("test; script not written back, another write-back held the lock on its folder for "
                                 "5 seconds (script/a.xml)"));
    EXPECT_EQ(dir.read("script/a.xml"), kNew);
    ::close(other);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.file("script"))->path().filename(), "a.xml");
}

// A folder the author may search but not read cannot be opened to lock it, by any instance: the
// write-back goes on without the lock and says so first, then what the write did. Where the
// author may write, it still keeps a version changed on disk; where not, the write fails and
// says why. Root reads and writes every folder: the rows run as the ordinary user then.
TEST_F(AuthorFileWriteBack, FolderThatCannotBeReadIsWrittenWithoutTheLockAndSaysSo)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        mode_t folder;
        bool changedOnDisk;
        bool written;
        const char* then; // the write's own line after the one about the lock, or null
    } cases[] = {
        {0333, false, true, nullptr},
        {0333, true, true,
         "test; the script changed on disk since it was read: that version is kept as "
         "script/a.xml.bak (script/a.xml)"},
        {0111, false, false, "writeFile; could not create the file (./script/a.xml): Permission denied"},
    };
    for (const Case& c : cases) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.folder));
        SCOPED_TRACE(std::string("folder mode ") + mode + (c.changedOnDisk ? ", changed on disk" : ""));
        std::filesystem::remove_all(dir.file("script"));
        std::filesystem::create_directories(dir.file("script"));
        dir.write("script/a.xml", kRead);
        AuthorFile file = readAuthorFile("script/a.xml", kRead);
        if (c.changedOnDisk)
            dir.write("script/a.xml", kOther);
        if (root) {
            ::chmod(dir.path().c_str(), 0755);
            ASSERT_EQ(::chown(dir.file("script").c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(dir.file("script/a.xml").c_str(), kNobody, kNobody), 0);
        }
        ::chmod(dir.file("script").c_str(), c.folder);
        // The result and the lines are as the row says.
        const auto writeBack = [&] {
            LogCapture capture;
            const bool written = file.writeBack(kNew, "test");
            const std::vector<std::string>& lines = capture.lines();
            const std::string lock = "test; script: writing without the lock on its folder, its folder could not "
                                     "be opened to lock it: Permission denied (script/a.xml)";
            return written == c.written && !lines.empty() && lines[0].find(lock) != std::string::npos &&
                   (c.then == nullptr ? lines.size() == 1
                                      : lines.size() == 2 && lines[1].find(c.then) != std::string::npos);
        };
        const bool asTheRowSays = root ? asOrdinaryUser(writeBack) == 0 : writeBack();
        ::chmod(dir.file("script").c_str(), 0755);
        EXPECT_TRUE(asTheRowSays);
        EXPECT_EQ(dir.read("script/a.xml"), c.written ? kNew : kRead);
        EXPECT_EQ(dir.exists("script/a.xml.bak"), c.changedOnDisk);
        if (c.changedOnDisk) {
            EXPECT_EQ(dir.read("script/a.xml.bak"), kOther);
        }
    }
}

// Only a folder that may not be read has no lock for anyone: one that cannot be opened for any
// other reason (no descriptor left, no memory) may be locked by another instance, and nothing
// is written.
TEST_F(AuthorFileWriteBack, FolderThatCannotBeOpenedForAnotherReasonIsNotWritten)
{
    std::filesystem::create_directories(dir.file("script"));
    dir.write("script/a.xml", kRead);
    AuthorFile file = readAuthorFile("script/a.xml", kRead);
    const pid_t child = ::fork();
    if (child == 0) {
        LogCapture capture;
        // Every descriptor from the lowest free one on is beyond the limit.
        const int free = ::dup(0);
        ::close(free);
        struct rlimit saved {};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        struct rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(free);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(3);
        const bool written = file.writeBack(kNew, "test");
        // The sanitizers' own checks open files too.
        ::setrlimit(RLIMIT_NOFILE, &saved);
        if (written)
            ::_exit(1);
        ::_exit(capture.contains("test; script not written back, its folder could not be opened to lock it: Too "
                                 "many open files (script/a.xml)")
                    ? 0
                    : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.read("script/a.xml"), kRead);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.file("script"))->path().filename(), "a.xml");
}

// Processes that read the same version and write it back at the same moment: each version is
// in the file or in a ".bak" afterwards, in every round.
TEST_F(AuthorFileWriteBack, SimultaneousWriteBacksLoseNoVersion)
{
    struct Race {
        int writers;
        int rounds;
        // The rounds it runs however long they take: enough for a lost version to show.
        int fewestRounds;
    } races[] = {{2, 200, 40}, {3, 50, 15}};
    for (const Race& race : races) {
        SCOPED_TRACE(std::to_string(race.writers) + " writers");
        // A budget of its own: a slow race before it leaves it every round all the same.
        const auto deadline = zolvane::test::deadlineIn(std::chrono::seconds(30));
        int lost = 0;
        int round = 0;
        for (; round < race.rounds && (round < race.fewestRounds || std::chrono::steady_clock::now() < deadline);
             ++round) {
            std::filesystem::remove_all(dir.file("script"));
            dir.write("script/a.xml", kRead);
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            std::vector<pid_t> children;
            for (int w = 0; w < race.writers; ++w) {
                const pid_t child = ::fork();
                if (child == 0) {
                    ::close(go[1]);
                    AuthorFile file = readAuthorFile("script/a.xml", kRead);
                    char start;
                    // All start together, when the parent closes the pipe.
                    if (::read(go[0], &start, 1) < 0)
                        ::_exit(2);
                    ::_exit(file.writeBack("<effect>writer " + std::to_string(w) + "</effect>\n", "race") ? 0 : 1);
                }
                children.push_back(child);
            }
            ::close(go[0]);
            ::close(go[1]);
            bool allOk = true;
            for (pid_t child : children) {
                int status = 0;
                ::waitpid(child, &status, 0);
                allOk = allOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            EXPECT_TRUE(allOk) << "round " << round;
            std::set<std::string> versions;
            for (const auto& entry : std::filesystem::directory_iterator(dir.file("script")))
                versions.insert(dir.read("script/" + entry.path().filename().string()));
            for (int w = 0; w < race.writers; ++w)
                if (versions.count("<effect>writer " + std::to_string(w) + "</effect>\n") == 0)
                    ++lost;
        }
        EXPECT_EQ(lost, 0) << "versions lost in " << round << " rounds";
        EXPECT_GT(round, 0);
    }
}

} // namespace
