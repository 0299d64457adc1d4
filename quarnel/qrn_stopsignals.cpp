#include "qrn_stopsignals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "zlv_system.h"

namespace zolvane::quarnel {

namespace {

// Set from a signal handler on whichever thread the signal lands: lock-free or not at all.
std::atomic<int> gRequest{0};
// SIGINT and SIGTERM received while a handler was installed.
std::atomic<int> gInterrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGXFSZ, SIGPIPE};
constexpr int kHandled = StopSignals::kStopSignalCount;
static_assert(sizeof kStopSignals / sizeof kStopSignals[0] == kHandled, "one saved disposition a stop signal");

struct sigaction gSaved[kHandled];

const char kSecondInterrupt[] =
    "Ended at once by SIGINT, asked to stop a second time: the files not yet written back keep what they held.\n";
const char kSecondTermination[] =
    "Ended at once by SIGTERM, asked to stop a second time: the files not yet written back keep what they held.\n";

// Only what a signal handler may call: write, sigaction and raise.
void endAtOnce(int signal)
{
    const bool interrupt = signal == SIGINT;
    const ssize_t written = ::write(STDERR_FILENO, interrupt ? kSecondInterrupt : kSecondTermination,
                                    (interrupt ? sizeof kSecondInterrupt : sizeof kSecondTermination) - 1);
    static_cast<void>(written);
    // The default action, so that the status says which signal ended it (128 + n in a shell).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while this handler runs: it ends the process as the handler returns.
    raise(signal);
}

extern "C" void onStopSignal(int signal)
{
    // A closing terminal may send SIGHUP twice: only an interrupt or a termination asked for
    // twice means the run is not to end in its own time.
    if (signal != SIGHUP && gInterrupts.fetch_add(1) > 0) {
        endAtOnce(signal);
        return;
    }
    int none = 0;
    gRequest.compare_exchange_strong(none, signal);
}

} // namespace

StopSignals::StopSignals()
{
    gRequest = 0;
    gInterrupts = 0;
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    // Interrupted reads and writes carry on: the frame loop looks at the request in its time.
    stop.sa_flags = SA_RESTART;
    for (int i = 0; i < kHandled; ++i) {
        mSaved[i] = false;
        struct sigaction before {};
        // One the program was started with ignored (nohup, a job of a script) stays so.
        if (sigaction(kStopSignals[i], nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        if (sigaction(kStopSignals[i], &stop, &gSaved[i]) == 0)
            mSaved[i] = true;
        else
            ZLV_LOG("warning", "app", "StopSignals; %s keeps ending the program at once", getName(kStopSignals[i]));
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : kIgnoredSignals)
        sigaction(signal, &ignore, nullptr);
}

StopSignals::~StopSignals()
{
    for (int i = 0; i < kHandled; ++i)
        if (mSaved[i])
            sigaction(kStopSignals[i], &gSaved[i], nullptr);
    // A request belongs to the run it ended.
    gRequest = 0;
    gInterrupts = 0;
}

int StopSignals::getRequest()
{
    return gRequest.load();
}

const char* StopSignals::getName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace zolvane::quarnel
