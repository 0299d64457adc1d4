// The programme the demo's tests expect: every effect in the engine's order, with its type key,
// its name, the tracks its constructor adds and a maker of its class. Kept apart from
// addProgramme, so that the tests check the order it adds them in. A new effect is one more row
// in dm_programme.cpp; every test that goes through the effects takes it from here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zolvane::quarnel {
class Effect;
}

namespace zolvane::test {

struct ProgrammeTrack {
    const char* kind; // the track's type word in the script: "spline", "color", "camera", "trigger"
    const char* name;
};

struct ProgrammeEffect {
    const char* type;
    const char* name;
    std::vector<ProgrammeTrack> tracks;
    // Writes the shared view (a camera effect), or draws through it.
    bool drivesView;
    bool readsView;
    // A new instance of the effect's class.
    std::function<quarnel::Effect*()> make;

    // The script the engine reads and writes for it.
    std::string scriptPath() const { return std::string("script/") + type + "." + name + ".xml"; }
};

// Common first, then every effect that uses it.
const std::vector<ProgrammeEffect>& expectedProgramme();
// The row of the effect of that name; the test fails without one.
const ProgrammeEffect& expectedEffect(const std::string& name);

} // namespace zolvane::test
