/*
 * Holds the programme table that the demo's tests check against. expectedProgramme builds it once
 * as a function-local static and hands out the same vector on each call. expectedEffect finds a
 * row by name in that table. Rows are in the engine's order with Common first, and each carries
 * its type key, name, tracks, the two view flags and a maker that returns a new instance of the
 * effect's class.
 */
#include "dm_programme.h"

#include <stdexcept>

#include "zlv_city.h"
#include "zlv_clear.h"
#include "zlv_common.h"
#include "zlv_cube.h"
#include "zlv_end.h"
#include "zlv_flash.h"
#include "zlv_logo.h"
#include "zlv_neuro.h"
#include "zlv_sky.h"
#include "zlv_terrain.h"
#include "zlv_tunnel.h"
#include "zlv_water.h"
#include "zlv_zolvane.h"

namespace zolvane::test {

namespace {

// Each instantiation is a plain function that converts to the row's std::function maker.
template <typename T>
quarnel::Effect* make()
{
    return new T();
}

// City and Terrain share their scene's tracks.
const std::vector<ProgrammeTrack> kMeshTracks = {{"color", "valv color"},
                                                 {"spline", "valv emissive"},
                                                 {"spline", "valv glow"}};

} // namespace

const std::vector<ProgrammeEffect>& expectedProgramme()
{
    // The two booleans in each row are drivesView and then readsView. Cube, Water and Tunnel are
    // the only rows that set drivesView.
    static const std::vector<ProgrammeEffect> programme = {
        {"common", "Common", {{"trigger", "beat it"}, {"trigger", "takt"}}, false, false, make<Common>},
        {"Clear", "Clear", {}, false, false, make<Clear>},
        {"Sky", "Sky", {{"color", "color"}}, false, true, make<Sky>},
        {"Terrain", "Terrain", kMeshTracks, false, true, make<Terrain>},
        {"Cube",
         "Cube",
         {{"color", "color"},
          {"color", "color2"},
          {"spline", "jump"},
          {"camera", "camera"},
          {"camera", "camera2"},
          {"camera", "camera3"},
          {"camera", "camera4"}},
         true,
         true,
         make<Cube>},
        {"City", "City", kMeshTracks, false, true, make<City>},
        {"Water",
         "Water",
         {{"camera", "camera"},
          {"color", "color"},
          {"color", "color2"},
          {"spline", "flowerIntensity"},
          {"spline", "ringSize"},
          {"spline", "pelare"}},
         true,
         true,
         make<Water>},
        {"Logo", "Logo", {{"color", "color"}, {"color", "color2"}, {"spline", "out"}}, false, true, make<Logo>},
        {"Flash", "Flash", {}, false, false, make<Flash>},
        {"Zolvane", "Zolvane", {{"color", "color"}, {"spline", "fuckit"}}, false, false, make<Zolvane>},
        {"End", "End", {{"color", "color"}}, false, false, make<End>},
        {"Neuro",
         "Neuro",
         {{"color", "neutral color"},
          {"color", "glow color"},
          {"spline", "emissive"},
          {"spline", "glow"},
          {"spline", "length"},
          {"spline", "width"}},
         false,
         true,
         make<Neuro>},
        {"Tunnel",
         "Tunnel",
         {{"color", "color"},
          {"color", "color2"},
          {"camera", "camera"},
          {"spline", "complete"},
          {"spline", "ball"},
          {"spline", "glow"}},
         true,
         true,
         make<Tunnel>},
    };
    return programme;
}

const ProgrammeEffect& expectedEffect(const std::string& name)
{
    // The first row whose name matches wins.
    for (const ProgrammeEffect& effect : expectedProgramme())
        if (name == effect.name)
            return effect;
    // The exception makes the calling test fail.
    throw std::runtime_error("no effect " + name + " in the expected programme (tests/demo/dm_programme.cpp)");
}

} // namespace zolvane::test
