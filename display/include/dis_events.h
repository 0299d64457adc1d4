// Input event records that the display fills and hands to its listeners.
#pragma once

#include <cstdint>

#include "dis_keys.h"
#include "km_vector2.h"
#include "km_vector3.h"

namespace zolvane::display {

struct Event {
    kelmora::Vector2f position;         // window pixels, origin at the top-left corner
    kelmora::Vector2f relativePosition; // position / window size
    float wheel = 0.0f;                 // absolute wheel position
    int32_t modifiers = 0;              // MOD_* bits

    bool isShiftDown() const { return (modifiers & MOD_SHIFT) != 0; }
    bool isCtrlDown() const { return (modifiers & MOD_CTRL) != 0; }
    bool isAltDown() const { return (modifiers & MOD_ALT) != 0; }
};

struct KeyEvent : Event {
    int32_t key = 0; // display key code
};

struct CharEvent : Event {
    int32_t character = 0; // Unicode code point
};

struct MouseButtonEvent : Event {
    int32_t button = 0; // 0 left, 1 right, 2 middle
    bool doubleClick = false;
};

struct MouseMoveEvent : Event {
    kelmora::Vector2f movement; // previous position minus the new one
    float wheelDelta = 0.0f;    // new wheel position minus the previous one
};

} // namespace zolvane::display
