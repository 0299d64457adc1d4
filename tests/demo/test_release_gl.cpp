// Every effect gives back what its set-up made when it is deleted, in the engine's order
// (the list's, Common first), so that a normal exit leaves the display nothing to destroy.
#include <functional>
#include <string>
#include <vector>

#include "dm_effect_gl.h"
#include "zlv_city.h"
#include "zlv_clear.h"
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

namespace {

using zolvane::test::EffectGlTest;

class ReleaseGl : public EffectGlTest {};

TEST_F(ReleaseGl, EveryEffectGivesBackWhatItsSetUpMade)
{
    const struct {
        const char* name;
        std::function<quarnel::Effect*()> make;
    } cases[] = {
        {"Common alone", nullptr},
        {"Clear", [] { return new Clear(); }},
        {"Sky", [] { return new Sky(); }},
        {"Terrain", [] { return new Terrain(); }},
        {"Cube", [] { return new Cube(); }},
        {"City", [] { return new City(); }},
        {"Water", [] { return new Water(); }},
        {"Logo", [] { return new Logo(); }},
        {"Flash", [] { return new Flash(); }},
        {"Zolvane", [] { return new Zolvane(); }},
        {"End", [] { return new End(); }},
        {"Neuro", [] { return new Neuro(); }},
        {"Tunnel", [] { return new Tunnel(); }},
    };
    for (const auto& c : cases) {
        const size_t before = sDisplay->getResources().size();
        addCommon();
        if (c.make)
            add(c.make());
        setupAll();
        // Drawn once, so that every resource has its GL object.
        renderFrame(1.0f);
        EXPECT_GT(sDisplay->getResources().size(), before) << c.name;
        for (quarnel::Effect* effect : effects)
            delete effect;
        effects.clear();
        common = nullptr;
        EXPECT_EQ(sDisplay->getResources().size(), before) << c.name << " leaves resources behind";
    }
}

} // namespace
