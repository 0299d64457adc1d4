// The control types that layout files create by tag: one process-wide list of prototypes,
// kept alive while any registry instance exists (a static one lives for the whole program).
#pragma once

#include <string>

namespace zolvane::velloria {

class Control;

class ControlRegistry {
public:
    ControlRegistry();
    // The last instance deletes every prototype.
    ~ControlRegistry();
    ControlRegistry(const ControlRegistry&) = delete;
    ControlRegistry& operator=(const ControlRegistry&) = delete;

    // The list owns the prototype.
    void registerControl(Control* prototype);
    // One prototype of every type, in the fixed registration order.
    void registerStandardTypes();

    // A new default instance of the first prototype whose type is the tag; null when none.
    static Control* createControl(const std::string& tag);
    static size_t getNumPrototypes();
    static int getNumInstances();
};

} // namespace zolvane::velloria
