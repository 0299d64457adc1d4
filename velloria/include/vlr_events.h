// An input event routed down the control tree: the display's event plus a name and the
// fields of its kind. The routing rewrites the position in place, one level at a time.
#pragma once

#include <string>

#include "dis_events.h"
#include "km_vector2.h"

namespace zolvane::velloria {

class Event : public display::Event {
public:
    Event() = default;
    Event(const Event& other) = default;
    Event& operator=(const Event& other) = default;
    // Copies the display's common part; everything else as the default event.
    explicit Event(const display::Event& event);
    virtual ~Event();

    int button = 0;             // "mousedown", "mouseup": 0 left, 1 right, 2 middle
    int key = 0;                // "keydown", "keyup": display key code
    int character = 0;          // "keychardown", "keycharup"
    kelmora::Vector2f movement; // "mousemove": previous minus new position
    float wheelDelta = 0.0f;    // "mousewheel"
    std::string name;
    bool doubleClick = false;           // "mousedown"
    kelmora::Vector2f absolutePosition; // workspace coordinates, never rewritten
    std::string command;                // "context"

    bool isKey() const { return name == "keydown" || name == "keyup" || name == "keychardown" || name == "keycharup"; }
};

} // namespace zolvane::velloria
