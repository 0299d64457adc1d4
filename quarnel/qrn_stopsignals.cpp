#include "qrn_stopsignals.h"

#include <atomic>
#include <csignal>

#include "zlv_system.h"

namespace zolvane::quarnel {

namespace {

// Set from a signal handler on whichever thread the signal lands: lock-free or not at all.
std::atomic<int> gRequest{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGXFSZ, SIGPIPE};
constexpr int kHandled = StopSignals::kStopSignalCount;
static_assert(sizeof kStopSignals / sizeof kStopSignals[0] == kHandled, "one saved disposition a stop signal");

struct sigaction gSaved[kHandled];

extern "C" void onStopSignal(int signal)
{
    int none = 0;
    gRequest.compare_exchange_strong(none, signal);
}

} // namespace

StopSignals::StopSignals()
{
    gRequest = 0;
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
    // A request belongs to the run it ended.
    gRequest = 0;
    for (int i = 0; i < kHandled; ++i)
        if (mSaved[i])
            sigaction(kStopSignals[i], &gSaved[i], nullptr);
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
