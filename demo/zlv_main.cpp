// The demo: one instance of every effect, in the order the engine calls them in each pass.
// The blackboard comes first so that its beat flags are set before anyone reads them.
#include "qrn_quarnel.h"
#include "zlv_memory.h"
#include "zlv_programme.h"

int main()
{
    keepFrameMemory();
    return quarnel::runProgram([](quarnel::Quarnel& engine) { addProgramme(engine); });
}
