// The demo: one instance of every effect, in the order the engine calls them in each pass.
// The blackboard comes first so that its beat flags are set before anyone reads them.
#include "qrn_quarnel.h"
#include "zlv_programme.h"

int main()
{
    quarnel::Quarnel engine;
    engine.setup(-1.0f);
    addProgramme(engine);
    engine.run();
    return 0;
}
