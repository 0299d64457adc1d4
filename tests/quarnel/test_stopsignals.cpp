#include "qrn_stopsignals.h"

#include "ts_time_factor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

using zolvane::quarnel::StopSignals;

namespace {

// How long the child may take to take a signal or to end, in milliseconds: far more than it
// needs.
int patienceMs()
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(zolvane::test::scaled(std::chrono::seconds(5))).count());
}
constexpr char kReady = 'r';

volatile sig_atomic_t gFinish = 0;

extern "C" void onFinish(int)
{
    gFinish = 1;
}

// A child process that lives through one handler after the other, each until SIGUSR1. The stop
// signals wait blocked between its looks, so that none is taken unseen: after each signal its
// handler took it reports the request it holds, one byte on a pipe. It ends with the request
// of its last handler as its status, or killed.
class SignalledChild {
public:
    SignalledChild(int ignoredAtStart, int handlers)
    {
        int reports[2];
        int errors[2];
        if (::pipe(reports) != 0 || ::pipe(errors) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0) {
            ::close(reports[0]);
            ::close(errors[0]);
            ::dup2(errors[1], STDERR_FILENO);
            ::_exit(live(reports[1], ignoredAtStart, handlers));
        }
        ::close(reports[1]);
        ::close(errors[1]);
        mReports = reports[0];
        mErrors = errors[0];
    }

    ~SignalledChild()
    {
        if (mPid > 0 && !mEnded) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
        if (mReports >= 0)
            ::close(mReports);
        if (mErrors >= 0)
            ::close(mErrors);
    }

    SignalledChild(const SignalledChild&) = delete;
    SignalledChild& operator=(const SignalledChild&) = delete;

    bool isStarted() const { return mPid > 0; }

    // The next byte the child reports, -1 when none comes in time.
    int nextReport()
    {
        struct pollfd ready {
            mReports, POLLIN, 0
        };
        unsigned char byte = 0;
        if (::poll(&ready, 1, patienceMs()) != 1 || ::read(mReports, &byte, 1) != 1)
            return -1;
        return byte;
    }

    bool waitForHandler() { return nextReport() == kReady; }

    void send(int signal) { ::kill(mPid, signal); }

    // The wait status once it ended, -1 when it did not in time.
    int waitForEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs());
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                mEnded = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // What it wrote on standard error, once it ended.
    std::string errors()
    {
        std::string text;
        char block[256];
        ssize_t got;
        while ((got = ::read(mErrors, block, sizeof block)) > 0)
            text.append(block, static_cast<size_t>(got));
        return text;
    }

private:
    static int live(int reports, int ignoredAtStart, int handlers)
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
            sigaddset(&blocked, signal);
        sigset_t waiting;
        sigprocmask(SIG_BLOCK, &blocked, &waiting);
        if (ignoredAtStart != 0)
            std::signal(ignoredAtStart, SIG_IGN);
        struct sigaction finish {};
        finish.sa_handler = onFinish;
        sigemptyset(&finish.sa_mask);
        sigaction(SIGUSR1, &finish, nullptr);
        int request = 0;
        for (int i = 0; i < handlers; ++i) {
            StopSignals signals;
            report(reports, kReady);
            gFinish = 0;
            while (gFinish == 0) {
                sigsuspend(&waiting);
                if (gFinish == 0)
                    report(reports, static_cast<char>(StopSignals::getRequest()));
            }
            request = StopSignals::getRequest();
        }
        return request;
    }

    static void report(int reports, char byte)
    {
        if (::write(reports, &byte, 1) != 1)
            ::_exit(100);
    }

    pid_t mPid = -1;
    int mReports = -1;
    int mErrors = -1;
    bool mEnded = false;
};

const char* nameOf(int signal)
{
    return signal == 0 ? "none" : StopSignals::getName(signal);
}

} // namespace

TEST(StopSignals, ASecondInterruptEndsAtOnceAndHangupsStayRequests)
{
    struct Case {
        const char* what;
        int ignoredAtStart;
        std::vector<int> signals;
        // The signal that ends the child at once, or 0 when it lives on and ends with
        int killedBy;
        // this request.
        int request;
    };
    const Case cases[] = {
        {"one SIGINT asks to stop", 0, {SIGINT}, 0, SIGINT},
        {"a second SIGINT ends at once", 0, {SIGINT, SIGINT}, SIGINT, 0},
        {"a second SIGTERM ends at once", 0, {SIGTERM, SIGTERM}, SIGTERM, 0},
        {"SIGTERM after SIGINT ends at once", 0, {SIGINT, SIGTERM}, SIGTERM, 0},
        {"SIGHUP twice is one request", 0, {SIGHUP, SIGHUP, SIGHUP}, 0, SIGHUP},
        {"SIGHUP after SIGINT changes nothing", 0, {SIGINT, SIGHUP}, 0, SIGINT},
        {"SIGINT after SIGHUP is the first interrupt", 0, {SIGHUP, SIGINT}, 0, SIGHUP},
        {"a second interrupt after SIGHUP ends at once", 0, {SIGHUP, SIGINT, SIGTERM}, SIGTERM, 0},
        {"SIGINT ignored at the start stays ignored", SIGINT, {SIGINT, SIGINT, SIGINT}, 0, 0},
        {"SIGINT ignored does not count", SIGINT, {SIGINT, SIGTERM, SIGTERM}, SIGTERM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignalledChild child(c.ignoredAtStart, 1);
        ASSERT_TRUE(child.isStarted());
        ASSERT_TRUE(child.waitForHandler());
        for (size_t i = 0; i < c.signals.size(); ++i) {
            const int signal = c.signals[i];
            child.send(signal);
            const bool last = i + 1 == c.signals.size();
            if (signal == c.ignoredAtStart || (last && c.killedBy != 0))
                continue;
            // Each is taken before the next is sent: two pending would be one.
            ASSERT_NE(child.nextReport(), -1) << nameOf(signal) << " was not taken";
        }
        if (c.killedBy == 0)
            child.send(SIGUSR1);
        const int status = child.waitForEnd();
        ASSERT_NE(status, -1) << "the child did not end";
        const std::string errors = child.errors();
        if (c.killedBy != 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "ended with " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), c.killedBy);
            EXPECT_EQ(errors, std::string("Ended at once by ") + nameOf(c.killedBy) +
                                  ", asked to stop a second time: the files not yet written back keep what "
                                  "they held.\n");
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), c.request) << "asked to stop by " << nameOf(WEXITSTATUS(status));
            EXPECT_EQ(errors, "");
        }
    }
}

TEST(StopSignals, ANewHandlerStartsWithNoRequestAndNoInterruptCounted)
{
    SignalledChild child(0, 2);
    ASSERT_TRUE(child.isStarted());
    ASSERT_TRUE(child.waitForHandler());
    child.send(SIGTERM);
    EXPECT_EQ(child.nextReport(), SIGTERM);
    child.send(SIGUSR1);
    ASSERT_TRUE(child.waitForHandler());
    // The run before ended on a SIGTERM: this one's first interrupt is a request of its own.
    child.send(SIGINT);
    EXPECT_EQ(child.nextReport(), SIGINT);
    child.send(SIGUSR1);
    const int status = child.waitForEnd();
    ASSERT_NE(status, -1) << "the child did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), SIGINT);
}
