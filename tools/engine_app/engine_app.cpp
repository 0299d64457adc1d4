// Runs the engine with one test effect from the working directory's setup file.
#include "engine_test_effect.h"
#include "qrn_quarnel.h"

int main()
{
    return zolvane::quarnel::runProgram([](zolvane::quarnel::Quarnel& engine) {
        engine.registerEffect<zolvane::test::EngineTestEffect>("test");
        engine.addEffect("test", "Bars");
    });
}
