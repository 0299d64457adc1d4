// Writes killed at any moment: the file is the old one or the new, and the next run that
// writes into the folder removes what the killed writer left, and nothing of the author's.
#include "am_archive.h"
#include "am_temporaryfile.h"

#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "ts_time_factor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using zolvane::am::ArchiveDirectory;
using zolvane::am::File;
using zolvane::am::FileObject;
using zolvane::am::isTemporaryName;
using zolvane::am::Replaced;
using zolvane::am::replaceFile;
using zolvane::am::TemporaryKind;
using zolvane::am::WriteSync;
using zolvane::test::listDirectory;
using zolvane::test::LogCapture;
using zolvane::test::TempDir;

namespace fs = std::filesystem;

namespace {

const char kAuthors[] = "the author's edits";

const char* kindName(TemporaryKind kind)
{
    return kind == TemporaryKind::Named ? "named" : "unnamed";
}

// The author's folder: a file that writes replace and one that no write touches.
void writeAuthorsFiles(const TempDir& dir)
{
    dir.write("setup.xml", kAuthors);
    dir.write("notes.txt", "mine");
}

// What a killed writer left: every name that is not the author's.
std::set<std::string> leftovers(const TempDir& dir)
{
    std::set<std::string> left = listDirectory(dir.path());
    left.erase("setup.xml");
    left.erase("notes.txt");
    return left;
}

// Makes everything in the folder an hour old: the next run comes later than a writer at work
// could leave its temporary unlocked.
void ageEverything(const std::string& folder)
{
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::directory_iterator(folder))
        fs::last_write_time(entry.path(), hourAgo);
}

// The next run: a write into the folder, which looks for leftovers first.
void writeAsTheNextRun(const std::string& folder)
{
    ArchiveDirectory archive(folder);
    unsigned char* data = new unsigned char[1]{'x'};
    EXPECT_TRUE(archive.writeFile(File(new FileObject("other.txt", data, 1)), WriteSync::Synced));
}

void expectOnlyTheAuthorsFiles(const TempDir& dir)
{
    EXPECT_EQ(listDirectory(dir.path()), (std::set<std::string>{"setup.xml", "notes.txt", "other.txt"}));
    EXPECT_EQ(dir.read("notes.txt"), "mine");
}

// Runs a program; its wait status, or -1 when it could not start. The leak checker of a
// sanitizer build cannot work under ptrace, and is switched off.
int runProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string options = std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0";
    std::vector<char*> environment = {options.data()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "ASAN_OPTIONS=", 13) != 0)
            environment.push_back(*variable);
    environment.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environment.data()) != 0)
        return -1;
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
}

// strace running the one-write program, killing it at the first of the given system calls
// (none: it only traces).
int writeUnderStrace(const std::string& target, TemporaryKind kind, const std::string& syscalls)
{
    std::vector<std::string> command = {"strace", "-f", "-qq", "-o", "/dev/null"};
    if (!syscalls.empty()) {
        command.push_back("-e");
        command.push_back("trace=" + syscalls);
        command.push_back("-e");
        command.push_back("inject=" + syscalls + ":signal=KILL");
    }
    for (const char* argument : {ZLV_TEST_WRITE_ONCE, target.c_str(), "100000", kindName(kind)})
        command.emplace_back(argument);
    return runProgram(command);
}

} // namespace

TEST(KilledWriteTest, KilledAtEachStepTheNextRunLeavesOnlyTheAuthorsFiles)
{
    {
        // strace must be there and able to trace here (a container may forbid it).
        TempDir probe;
        const int status = writeUnderStrace(probe.file("probe"), TemporaryKind::Unnamed, "");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || probe.read("probe").size() != 100000)
            GTEST_SKIP() << "strace cannot run a traced write here (scripts/deps.sh installs strace)";
    }
    const std::string renames = "rename,renameat,renameat2";
    struct Case {
        const char* step; // the system calls the writer is killed at
        TemporaryKind kind;
        bool leavesTemporary;
    };
    // An unnamed temporary has a name only for its link and rename; a named one from the start.
    const Case cases[] = {
        {"write", TemporaryKind::Unnamed, false},      {"fsync", TemporaryKind::Unnamed, false},
        {"linkat", TemporaryKind::Unnamed, false},     {renames.c_str(), TemporaryKind::Unnamed, true},
        {"write", TemporaryKind::Named, true},         {"fsync", TemporaryKind::Named, true},
        {renames.c_str(), TemporaryKind::Named, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + ", " + kindName(c.kind));
        TempDir dir;
        writeAuthorsFiles(dir);
        const int status = writeUnderStrace(dir.file("setup.xml"), c.kind, c.step);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(killed) << "the write did not come to that step: status " << status;
        if (!killed)
            continue;
        EXPECT_EQ(dir.read("setup.xml"), kAuthors);
        const std::set<std::string> left = leftovers(dir);
        EXPECT_EQ(left.size(), c.leavesTemporary ? 1u : 0u);
        for (const std::string& name : left)
            EXPECT_TRUE(isTemporaryName(name)) << name;

        ageEverything(dir.path());
        LogCapture capture;
        writeAsTheNextRun(dir.path());
        expectOnlyTheAuthorsFiles(dir);
        for (const std::string& name : left)
            EXPECT_TRUE(capture.contains("removed a temporary left by an earlier write (" + dir.file(name) + ")"));
    }
}

TEST(KilledWriteTest, KilledAtRandomMomentsTheFileIsOldOrNewAndTheNextRunLeavesNoTemporary)
{
    const std::string first(200000, 'A');
    const std::string second(200000, 'B');
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A synced write takes some milliseconds: the kills fall anywhere in one or a few of them.
    std::uniform_int_distribution<int> delayMicroseconds(0, 8000);
    const auto deadline = zolvane::test::deadlineIn(std::chrono::seconds(60));
    int withTemporary = 0;
    // Rounds go on past the 60 until one found a temporary: the claim below is about the
    // writer, not about how the machine schedules a fork.
    for (int round = 0; (round < 60 || withTemporary == 0) && std::chrono::steady_clock::now() < deadline; ++round) {
        const TemporaryKind kind = round % 2 == 0 ? TemporaryKind::Unnamed : TemporaryKind::Named;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + kindName(kind));
        TempDir dir;
        writeAuthorsFiles(dir);
        const std::string target = dir.file("setup.xml");
        // The kill's moment counts from the child's first write: a fork of a sanitized
        // process can take longer than the whole delay, and a kill before it wrote finds nothing.
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct rlimit none {};
            ::setrlimit(RLIMIT_CORE, &none);
            const char ready = 1;
            if (::write(started[1], &ready, 1) != 1)
                ::_exit(1);
            for (unsigned i = 0;; ++i) {
                const std::string& bytes = i % 2 == 0 ? first : second;
                replaceFile(target, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0644,
                            WriteSync::Synced, kind);
            }
        }
        ::close(started[1]);
        char ready = 0;
        const bool childStarted = ::read(started[0], &ready, 1) == 1;
        ::close(started[0]);
        if (childStarted)
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(childStarted) << "the writer ended before it wrote: status " << status;

        const std::string now = dir.read("setup.xml");
        EXPECT_TRUE(now == kAuthors || now == first || now == second) << now.size() << " bytes";
        const std::set<std::string> left = leftovers(dir);
        withTemporary += left.empty() ? 0 : 1;
        for (const std::string& name : left)
            EXPECT_TRUE(isTemporaryName(name)) << name;
        ageEverything(dir.path());
        writeAsTheNextRun(dir.path());
        expectOnlyTheAuthorsFiles(dir);
    }
    // The named temporaries exist through most of a write: some kills find one.
    EXPECT_GT(withTemporary, 0);
}

// Runs a write of a file much larger than the file size limit in a child process, which the
// limit's signal kills half-way through the write; returns the name of the temporary it left,
// empty when it left none.
std::string temporaryOfKilledWrite(const std::string& base, const std::string& folder, TemporaryKind kind)
{
    const std::set<std::string> before = fs::exists(base + folder) ? listDirectory(base + folder)
                                                                   : std::set<std::string>();
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit none {};
        ::setrlimit(RLIMIT_CORE, &none);
        struct rlimit small {};
        small.rlim_cur = small.rlim_max = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        const std::string bytes(100000, 'x');
        replaceFile(base + folder + "big.bin", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0644,
                    WriteSync::Unsynced, kind);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    std::string left;
    for (const std::string& name : listDirectory(base + folder))
        if (before.count(name) == 0)
            left = name;
    return left.empty() ? left : folder + left;
}

TEST(KilledWriteTest, TheCleanupRemovesWhatKilledWritesLeftAndNothingElse)
{
    TempDir dir;
    fs::create_directories(dir.file("frames"));
    // Killed while it writes, an unnamed temporary leaves nothing at all.
    EXPECT_EQ(temporaryOfKilledWrite(dir.path(), "", TemporaryKind::Unnamed), "");
    // Left by named writers that were killed.
    std::vector<std::string> killed;
    for (int i = 0; i < 6; ++i) {
        killed.push_back(temporaryOfKilledWrite(dir.path(), "", TemporaryKind::Named));
        ASSERT_TRUE(isTemporaryName(killed.back())) << killed.back();
    }
    const std::string killedInFrames = temporaryOfKilledWrite(dir.path(), "frames/", TemporaryKind::Named);
    ASSERT_TRUE(isTemporaryName(fs::path(killedInFrames).filename().string())) << killedInFrames;
    // Removed: old, and no writer holds them any more; also as an earlier version named and
    // marked them.
    const std::string stale = killed[0];
    const std::string legacy = ".zlv-write-Ab3dE9";
    dir.write(legacy, "being written");
    ASSERT_EQ(::chmod(dir.file(legacy).c_str(), S_ISVTX | S_IRUSR), 0);
    // Kept though named as temporaries: a writer at work holds the lock; one that has just
    // begun may not have taken it yet; a second name is the author's; another user's.
    const std::string locked = killed[1];
    const std::string fresh = killed[2];
    const std::string linked = killed[3];
    const std::string others = killed[4];
    ASSERT_EQ(::link(dir.file(linked).c_str(), dir.file("linked-note").c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.file(others).c_str(), 65534, 65534), 0);
    }
    // The author's, however old: the check does not match, another length, no prefix, or an
    // earlier version's length without its mode.
    std::string wrongCheck = killed[5];
    wrongCheck.back() = wrongCheck.back() == 'a' ? 'b' : 'a';
    fs::rename(dir.file(killed[5]), dir.file(wrongCheck));
    const std::vector<std::string> authors = {wrongCheck,  ".zlv-write-mynote", ".zlv-write-",      stale.substr(1),
                                              stale + "x", "notes.txt",         ".zlv-write-Zz9yX8"};
    for (std::size_t i = 1; i < authors.size(); ++i)
        dir.write(authors[i], "the author's");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename() != fresh)
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    const int held = ::open(dir.file(locked).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ArchiveDirectory archive(dir.path());
    LogCapture capture;
    unsigned char* data = new unsigned char[3]{'n', 'e', 'w'};
    EXPECT_TRUE(archive.writeFile(File(new FileObject("setup.xml", data, 3)), WriteSync::Synced));
    for (const std::string& name : {stale, legacy})
        EXPECT_TRUE(capture.contains("removed a temporary left by an earlier write (" + dir.file(name) + ")")) << name;
    std::set<std::string> expected = {"setup.xml", "frames", locked, fresh, linked, "linked-note"};
    expected.insert(authors.begin(), authors.end());
    if (root)
        expected.insert(others);
    EXPECT_EQ(listDirectory(dir.path()), expected);
    for (const char* name : {".zlv-write-mynote", ".zlv-write-Zz9yX8", "notes.txt"})
        EXPECT_EQ(dir.read(name), "the author's") << name;
    // Each folder is looked at by its first write.
    EXPECT_TRUE(dir.exists(killedInFrames));
    fs::last_write_time(dir.file(killedInFrames), fs::file_time_type::clock::now() - std::chrono::hours(1));
    unsigned char* frame = new unsigned char[3]{'p', 'n', 'g'};
    EXPECT_TRUE(archive.writeFile(File(new FileObject("frames/f.png", frame, 3)), WriteSync::Synced));
    EXPECT_EQ(listDirectory(dir.file("frames")), std::set<std::string>{"f.png"});
    ::close(held);
}

TEST(KilledWriteTest, OnAFileSystemWithoutUnixModesWritesAndTheCleanupWorkAllTheSame)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FAT image needs root";
    TempDir dir;
    const std::string image = dir.file("fat.img");
    const std::string mount = dir.file("fat/");
    fs::create_directories(mount);
    if (runProgram({"truncate", "-s", "16M", image}) != 0 || runProgram({"mkfs.vfat", "-q", image}) != 0 ||
        runProgram({"mount", "-o", "loop", "-t", "vfat", image, mount}) != 0)
        GTEST_SKIP() << "no FAT file system can be made and mounted here (it needs vfat in the kernel, "
                        "mkfs.vfat from dosfstools and a loop device)";
    struct Unmount {
        std::string path;
        ~Unmount() { runProgram({"umount", path}); }
    } unmount{mount};

    // Its files all have the mode the mount gives them: a new file and a replaced one are written.
    ArchiveDirectory archive(mount);
    for (const char* text : {"first", "second"}) {
        unsigned char* data = new unsigned char[std::strlen(text)];
        std::memcpy(data, text, std::strlen(text));
        ASSERT_TRUE(archive.writeFile(File(new FileObject("setup.xml", data, static_cast<int32_t>(std::strlen(text)))),
                                      WriteSync::Synced));
    }
    const std::string killed = temporaryOfKilledWrite(mount, "", TemporaryKind::Unnamed);
    EXPECT_TRUE(isTemporaryName(killed)) << "FAT has no unnamed files: " << killed;
    {
        std::ofstream note(mount + ".zlv-write-mynote");
        note << "the author's";
    }
    ageEverything(mount);
    writeAsTheNextRun(mount);
    EXPECT_EQ(listDirectory(mount), (std::set<std::string>{"setup.xml", "other.txt", ".zlv-write-mynote"}));
    std::ifstream in(mount + "setup.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "second");
}
