// GLFW 3 orders its special keys, modifiers and keypad differently from GLFW 2: one table
// by name keeps the display's GLFW 2 numbering. GLFW 3 also numbers printable keys by their
// place on a US keyboard, where GLFW 2 gave the character the layout puts on the key: the
// layout's name of the key brings that character back.
#include "dis_display_glfw.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "dis_keys.h"

namespace zolvane::display {

namespace {

struct KeyPair {
    int glfw;
    int glfw2;
};

const KeyPair kSpecialKeys[] = {
    {GLFW_KEY_ESCAPE, GLFW2_KEY_ESC},
    {GLFW_KEY_F1, GLFW2_KEY_F1},
    {GLFW_KEY_F2, GLFW2_KEY_F1 + 1},
    {GLFW_KEY_F3, GLFW2_KEY_F1 + 2},
    {GLFW_KEY_F4, GLFW2_KEY_F1 + 3},
    {GLFW_KEY_F5, GLFW2_KEY_F1 + 4},
    {GLFW_KEY_F6, GLFW2_KEY_F1 + 5},
    {GLFW_KEY_F7, GLFW2_KEY_F1 + 6},
    {GLFW_KEY_F8, GLFW2_KEY_F1 + 7},
    {GLFW_KEY_F9, GLFW2_KEY_F1 + 8},
    {GLFW_KEY_F10, GLFW2_KEY_F1 + 9},
    {GLFW_KEY_F11, GLFW2_KEY_F1 + 10},
    {GLFW_KEY_F12, GLFW2_KEY_F1 + 11},
    {GLFW_KEY_F13, GLFW2_KEY_F1 + 12},
    {GLFW_KEY_F14, GLFW2_KEY_F1 + 13},
    {GLFW_KEY_F15, GLFW2_KEY_F1 + 14},
    {GLFW_KEY_F16, GLFW2_KEY_F1 + 15},
    {GLFW_KEY_F17, GLFW2_KEY_F1 + 16},
    {GLFW_KEY_F18, GLFW2_KEY_F1 + 17},
    {GLFW_KEY_F19, GLFW2_KEY_F1 + 18},
    {GLFW_KEY_F20, GLFW2_KEY_F1 + 19},
    {GLFW_KEY_F21, GLFW2_KEY_F1 + 20},
    {GLFW_KEY_F22, GLFW2_KEY_F1 + 21},
    {GLFW_KEY_F23, GLFW2_KEY_F1 + 22},
    {GLFW_KEY_F24, GLFW2_KEY_F1 + 23},
    {GLFW_KEY_F25, GLFW2_KEY_F25},
    {GLFW_KEY_UP, GLFW2_KEY_UP},
    {GLFW_KEY_DOWN, GLFW2_KEY_DOWN},
    {GLFW_KEY_LEFT, GLFW2_KEY_LEFT},
    {GLFW_KEY_RIGHT, GLFW2_KEY_RIGHT},
    {GLFW_KEY_LEFT_SHIFT, GLFW2_KEY_LSHIFT},
    {GLFW_KEY_RIGHT_SHIFT, GLFW2_KEY_RSHIFT},
    {GLFW_KEY_LEFT_CONTROL, GLFW2_KEY_LCTRL},
    {GLFW_KEY_RIGHT_CONTROL, GLFW2_KEY_RCTRL},
    {GLFW_KEY_LEFT_ALT, GLFW2_KEY_LALT},
    {GLFW_KEY_RIGHT_ALT, GLFW2_KEY_RALT},
    {GLFW_KEY_TAB, GLFW2_KEY_TAB},
    {GLFW_KEY_ENTER, GLFW2_KEY_ENTER},
    {GLFW_KEY_BACKSPACE, GLFW2_KEY_BACKSPACE},
    {GLFW_KEY_INSERT, GLFW2_KEY_INSERT},
    {GLFW_KEY_DELETE, GLFW2_KEY_DEL},
    {GLFW_KEY_PAGE_UP, GLFW2_KEY_PAGEUP},
    {GLFW_KEY_PAGE_DOWN, GLFW2_KEY_PAGEDOWN},
    {GLFW_KEY_HOME, GLFW2_KEY_HOME},
    {GLFW_KEY_END, GLFW2_KEY_END},
    {GLFW_KEY_KP_0, GLFW2_KEY_KP_0},
    {GLFW_KEY_KP_1, GLFW2_KEY_KP_0 + 1},
    {GLFW_KEY_KP_2, GLFW2_KEY_KP_0 + 2},
    {GLFW_KEY_KP_3, GLFW2_KEY_KP_0 + 3},
    {GLFW_KEY_KP_4, GLFW2_KEY_KP_0 + 4},
    {GLFW_KEY_KP_5, GLFW2_KEY_KP_0 + 5},
    {GLFW_KEY_KP_6, GLFW2_KEY_KP_0 + 6},
    {GLFW_KEY_KP_7, GLFW2_KEY_KP_0 + 7},
    {GLFW_KEY_KP_8, GLFW2_KEY_KP_0 + 8},
    {GLFW_KEY_KP_9, GLFW2_KEY_KP_9},
    {GLFW_KEY_KP_DIVIDE, GLFW2_KEY_KP_DIVIDE},
    {GLFW_KEY_KP_MULTIPLY, GLFW2_KEY_KP_MULTIPLY},
    {GLFW_KEY_KP_SUBTRACT, GLFW2_KEY_KP_SUBTRACT},
    {GLFW_KEY_KP_ADD, GLFW2_KEY_KP_ADD},
    {GLFW_KEY_KP_DECIMAL, GLFW2_KEY_KP_DECIMAL},
    {GLFW_KEY_KP_EQUAL, GLFW2_KEY_KP_EQUAL},
    {GLFW_KEY_KP_ENTER, GLFW2_KEY_KP_ENTER},
    {GLFW_KEY_NUM_LOCK, GLFW2_KEY_KP_NUM_LOCK},
    {GLFW_KEY_CAPS_LOCK, GLFW2_KEY_CAPS_LOCK},
    {GLFW_KEY_SCROLL_LOCK, GLFW2_KEY_SCROLL_LOCK},
    {GLFW_KEY_PAUSE, GLFW2_KEY_PAUSE},
    {GLFW_KEY_LEFT_SUPER, GLFW2_KEY_LSUPER},
    {GLFW_KEY_RIGHT_SUPER, GLFW2_KEY_RSUPER},
    {GLFW_KEY_MENU, GLFW2_KEY_MENU},
};

// One code point from UTF-8 text that holds exactly one; -1 otherwise.
long decodeSingleCodePoint(const unsigned char* text)
{
    if (text[0] < 0x80)
        return text[0] != 0 && text[1] == 0 ? text[0] : -1;
    int length = 0;
    long codePoint = 0;
    if ((text[0] & 0xE0) == 0xC0) {
        length = 2;
        codePoint = text[0] & 0x1F;
    } else if ((text[0] & 0xF0) == 0xE0) {
        length = 3;
        codePoint = text[0] & 0x0F;
    } else if ((text[0] & 0xF8) == 0xF0) {
        length = 4;
        codePoint = text[0] & 0x07;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return -1;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    return text[length] == 0 ? codePoint : -1;
}

// Latin-1 upper case, as GLFW 2 made its key codes; letters without an upper-case form in
// Latin-1 (sharp s, y with diaeresis) stay as they are.
long toUpperLatin1(long c)
{
    if (c >= 'a' && c <= 'z')
        return c - ('a' - 'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

bool isLayoutKey(int glfwKey)
{
    // The keys GLFW names by the layout, the keypad aside (it keeps its own codes). GLFW
    // names no key it does not know.
    return glfwKey >= GLFW_KEY_APOSTROPHE && glfwKey <= GLFW_KEY_WORLD_2;
}

} // namespace

int glfw2KeyFromName(const char* name, int fallback)
{
    if (name == nullptr)
        return fallback;
    const long c = toUpperLatin1(decodeSingleCodePoint(reinterpret_cast<const unsigned char*>(name)));
    // Printable Latin-1 only: the codes 0 to 31 and 127 to 159 are control characters.
    if ((c > 32 && c < 127) || (c >= 160 && c < GLFW2_KEY_SPECIAL))
        return static_cast<int>(c);
    return fallback;
}

int layoutKeyToGlfw2(int glfwKey, int scancode)
{
    const int byPosition = glfwKeyToGlfw2(glfwKey);
    if (!isLayoutKey(glfwKey))
        return byPosition;
    // A key whose layout character the display has no code for keeps its US place.
    return glfw2KeyFromName(glfwGetKeyName(glfwKey, scancode), byPosition);
}

int glfwKeyToGlfw2(int glfwKey)
{
    // Printable keys (and the two non-US keys) carry the same Latin-1 codes in both.
    if (glfwKey >= 0 && glfwKey < GLFW2_KEY_SPECIAL)
        return glfwKey;
    for (const KeyPair& pair : kSpecialKeys)
        if (pair.glfw == glfwKey)
            return pair.glfw2;
    return -1;
}

int glfw2KeyToGlfw(int glfw2Key)
{
    if (glfw2Key >= 0 && glfw2Key < GLFW2_KEY_SPECIAL)
        return glfw2Key;
    for (const KeyPair& pair : kSpecialKeys)
        if (pair.glfw2 == glfw2Key)
            return pair.glfw;
    return -1;
}

} // namespace zolvane::display
