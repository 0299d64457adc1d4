// Key codes and modifier bits of the display's input events.
#pragma once

namespace zolvane::display {

// The display's own key codes: GLFW 2's numbers with the block from Tab onwards moved
// down, so Tab, Enter and Backspace share the control characters' codes.
enum Key {
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_SPACE = 32,
    KEY_ESC = 257,
    KEY_F1 = 258,
    KEY_F25 = 282,
    KEY_UP = 283,
    KEY_DOWN = 284,
    KEY_LEFT = 285,
    KEY_RIGHT = 286,
    KEY_LSHIFT = 287,
    KEY_RSHIFT = 288,
    KEY_LCTRL = 289,
    KEY_RCTRL = 290,
    KEY_LALT = 291,
    KEY_RALT = 292,
    KEY_INSERT = 293,
    KEY_DEL = 294,
    KEY_PAGEUP = 295,
    KEY_PAGEDOWN = 296,
    KEY_HOME = 297,
    KEY_END = 298,
    KEY_KP_0 = 299,
    KEY_KP_9 = 308,
    KEY_KP_DIVIDE = 309,
    KEY_KP_MULTIPLY = 310,
    KEY_KP_SUBTRACT = 311,
    KEY_KP_ADD = 312,
    KEY_KP_DECIMAL = 313,
    KEY_KP_EQUAL = 314,
    KEY_KP_ENTER = 315,
    KEY_COUNT = 316 // size of the key-state table
};

// GLFW 2's key numbering, which the display's codes are derived from.
enum Glfw2Key {
    GLFW2_KEY_SPACE = 32,
    GLFW2_KEY_SPECIAL = 256,
    GLFW2_KEY_ESC = 257,
    GLFW2_KEY_F1 = 258,
    GLFW2_KEY_F25 = 282,
    GLFW2_KEY_UP = 283,
    GLFW2_KEY_DOWN = 284,
    GLFW2_KEY_LEFT = 285,
    GLFW2_KEY_RIGHT = 286,
    GLFW2_KEY_LSHIFT = 287,
    GLFW2_KEY_RSHIFT = 288,
    GLFW2_KEY_LCTRL = 289,
    GLFW2_KEY_RCTRL = 290,
    GLFW2_KEY_LALT = 291,
    GLFW2_KEY_RALT = 292,
    GLFW2_KEY_TAB = 293,
    GLFW2_KEY_ENTER = 294,
    GLFW2_KEY_BACKSPACE = 295,
    GLFW2_KEY_INSERT = 296,
    GLFW2_KEY_DEL = 297,
    GLFW2_KEY_PAGEUP = 298,
    GLFW2_KEY_PAGEDOWN = 299,
    GLFW2_KEY_HOME = 300,
    GLFW2_KEY_END = 301,
    GLFW2_KEY_KP_0 = 302,
    GLFW2_KEY_KP_9 = 311,
    GLFW2_KEY_KP_DIVIDE = 312,
    GLFW2_KEY_KP_MULTIPLY = 313,
    GLFW2_KEY_KP_SUBTRACT = 314,
    GLFW2_KEY_KP_ADD = 315,
    GLFW2_KEY_KP_DECIMAL = 316,
    GLFW2_KEY_KP_EQUAL = 317,
    GLFW2_KEY_KP_ENTER = 318,
    GLFW2_KEY_KP_NUM_LOCK = 319,
    GLFW2_KEY_CAPS_LOCK = 320,
    GLFW2_KEY_SCROLL_LOCK = 321,
    GLFW2_KEY_PAUSE = 322,
    GLFW2_KEY_LSUPER = 323,
    GLFW2_KEY_RSUPER = 324,
    GLFW2_KEY_MENU = 325
};

// Bits of display::Event::modifiers.
enum Modifier {
    MOD_LSHIFT = 1,
    MOD_RSHIFT = 2,
    MOD_LCTRL = 64,
    MOD_RCTRL = 128,
    MOD_LALT = 256,
    MOD_RALT = 512,
    MOD_SHIFT = MOD_LSHIFT | MOD_RSHIFT,
    MOD_CTRL = MOD_LCTRL | MOD_RCTRL,
    MOD_ALT = MOD_LALT | MOD_RALT
};

// GLFW 2 key code to display key code; -1 when the key has none (its event is dropped).
int translateKey(int glfw2Key);

// The modifier bits held in a key-state table of KEY_COUNT entries.
int getModifiers(const bool* keyStates);

} // namespace zolvane::display
