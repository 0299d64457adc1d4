// Every effect gives back what its set-up made when it is deleted, in the engine's order
// (the list's, Common first), so that a normal exit leaves the display nothing to destroy.
#include <string>
#include <vector>

#include "dm_effect_gl.h"
#include "dm_programme.h"

namespace {

using zolvane::test::EffectGlTest;

class ReleaseGl : public EffectGlTest {};

TEST_F(ReleaseGl, EveryEffectGivesBackWhatItsSetUpMade)
{
    // Common alone, then each effect of the programme after it.
    std::vector<const zolvane::test::ProgrammeEffect*> cases = {nullptr};
    for (const zolvane::test::ProgrammeEffect& effect : zolvane::test::expectedProgramme())
        if (effect.name != std::string("Common"))
            cases.push_back(&effect);
    for (const zolvane::test::ProgrammeEffect* c : cases) {
        const std::string name = c ? c->name : "Common alone";
        const size_t before = sDisplay->getResources().size();
        addCommon();
        if (c)
            add(c->make());
        setupAll();
        // Drawn once, so that every resource has its GL object.
        renderFrame(1.0f);
        EXPECT_GT(sDisplay->getResources().size(), before) << name;
        for (quarnel::Effect* effect : effects)
            delete effect;
        effects.clear();
        common = nullptr;
        EXPECT_EQ(sDisplay->getResources().size(), before) << name << " leaves resources behind";
    }
}

} // namespace
