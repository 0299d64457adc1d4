#include "qrn_quarnel.h"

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

} // namespace

int runProgram(const std::function<void(Quarnel&)>& addEffects)
{
    Quarnel engine;
    try {
        engine.setup(-1.0f);
        addEffects(engine);
        engine.run();
    } catch (const std::exception& error) {
        // What the engine holds may rest on the input that failed: none of it is written back.
        engine.abandon();
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", oneLine(error.what()).c_str());
        return 1;
    }
    const int unsaved = engine.finish();
    if (unsaved == 0)
        return 0;
    std::fflush(stdout);
    std::fprintf(stderr, "The edits are not all saved: %d file%s could not be written, the log says why.\n", unsaved,
                 unsaved == 1 ? "" : "s");
    return 2;
}

} // namespace zolvane::quarnel
