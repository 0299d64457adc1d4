// The signals a desktop sends a program it wants gone: an interrupt from the terminal, a
// termination request, a terminal closed or a logout.
#pragma once

namespace zolvane::quarnel {

// While one lives, SIGINT, SIGTERM and SIGHUP only note that the program is asked to stop;
// the frame loop and the loading phase look at the note and end as on Escape, so the edits are
// written back. A second SIGINT or SIGTERM (Ctrl+C twice) ends the process at once, killed by
// that signal, also in the middle of the write-back, whose files are replaced by renames: each
// is either the old one or the new. More SIGHUP change nothing (a closed terminal may send it
// twice). One the program was started with ignored stays ignored, as nohup means it. Their
// dispositions come back at its end. SIGXFSZ and SIGPIPE are ignored from then on, to the
// process's end: a file that outgrows the process's file size limit fails to write like one on
// a full disk, and output into a pipe whose reader is gone (a terminal closed under
// "zolvane | tee log") is lost instead of ending the program, also in the last flush at its
// exit. One at a time.
class StopSignals {
public:
    static constexpr int kStopSignalCount = 3;

    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal that asked to stop, 0 while none did.
    static int getRequest();
    // The signal's name ("SIGTERM").
    static const char* getName(int signal);

private:
    // Which stop signals got the handler, to be given back their disposition.
    bool mSaved[kStopSignalCount];
};

} // namespace zolvane::quarnel
