#include "qrn_quarnel.h"

#include "qrn_stopsignals.h"

#include "dis_display_glfw.h"
#include "zlv_system.h"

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

// How a run ends: the edits written back once it played, then the lines and the
// status. failure: what ended it, or empty for a normal end.
int conclude(Quarnel& engine, const std::string& failure)
{
    if (!failure.empty() && !engine.hasStartedPlaying()) {
        // What the engine holds may rest on the input that failed: none of it is written back.
        engine.abandon();
        report(failure);
        return 1;
    }
    // The author may have edited the demo while it played: the edits are written back as on
    // Escape, and the status still says it failed.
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

} // namespace

int runProgram(const std::function<void(Quarnel&)>& addEffects)
{
    StopSignals signals;
    std::string failure;
    int status = 0;
    {
        Quarnel engine;
        try {
            engine.setup(-1.0f);
            addEffects(engine);
            engine.run();
        } catch (const std::exception& error) {
            failure = oneLine(error.what());
        }
        status = conclude(engine, failure);
    }
    // The X server lost after the frame loop, found as the window closed: the write-back
    // before did not need it, and the status says how that went.
    const std::string lost = display::DisplayGLFW::getConnectionLoss();
    if (!lost.empty() && lost != failure)
        report(lost);
    return status;
}

} // namespace zolvane::quarnel
