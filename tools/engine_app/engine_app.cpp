// Runs the engine with one test effect from the working directory's setup file.
#include "engine_test_effect.h"
#include "qrn_quarnel.h"

int main()
{
    zolvane::quarnel::Quarnel engine;
    engine.setup(-1.0f);
    engine.registerEffect<zolvane::test::EngineTestEffect>("test");
    engine.addEffect("test", "Bars");
    engine.run();
    return 0;
}
