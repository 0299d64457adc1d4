#include "qrn_quarnel.h"

#include "qrn_stopsignals.h"

#include <cstdio>
#include <exception>
#include <string>

namespace zolvane::quarnel {

namespace {

// Messages of compilers and of the GL error check run over several lines; the user gets one.
std::string oneLine(const char* message)
{
    std::string line;
    bool space = false;
    for (const char* c = message; *c != '\0'; ++c) {
        const bool white = *c == '\n' || *c == '\r' || *c == '\t' || *c == ' ';
        if (white) {
            space = !line.empty();
            continue;
        }
        if (space)
            line += ' ';
        space = false;
        line += *c;
    }
    return line;
}

// One line on standard error, after what the log printed so far.
void report(const std::string& line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

int runProgram(const std::function<void(Quarnel&)>& addEffects)
{
    StopSignals signals;
    Quarnel engine;
    std::string failure;
    try {
        engine.setup(-1.0f);
        addEffects(engine);
        engine.run();
    } catch (const std::exception& error) {
        if (!engine.hasStartedPlaying()) {
            // What the engine holds may rest on the input that failed: none of it is written back.
            engine.abandon();
            report(oneLine(error.what()));
            return 1;
        }
        // The author may have edited the demo while it played: the edits are written back as
        // on Escape, and the status still says it failed.
        failure = oneLine(error.what());
    }
    const int unsaved = engine.finish();
    if (!failure.empty())
        report(failure);
    const std::string& dump = engine.getDumpFailure();
    if (!dump.empty())
        report("The dump stopped, a frame could not be written: " + oneLine(dump.c_str()));
    if (unsaved != 0) {
        report("The edits are not all saved: " + std::to_string(unsaved) + " file" + (unsaved == 1 ? "" : "s") +
               " could not be written, the log says why.");
    }
    if (unsaved != 0 || !dump.empty())
        return 2;
    return failure.empty() ? 0 : 1;
}

} // namespace zolvane::quarnel
