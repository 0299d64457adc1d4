// Registers every effect class with the engine and adds one instance of each, in the fixed
// order of the programme, wired to the shared Common blackboard.
#pragma once

#include "zlv_names.h"

namespace zolvane::quarnel {
class Quarnel;
}

class Common;

// Returns the Common instance (null only when its factory is missing).
Common* addProgramme(quarnel::Quarnel& engine);
