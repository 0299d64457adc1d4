/*
 * Translates GLFW 2 key codes into the display's key codes and packs the six modifier key states
 * into a bit mask.
 */
#include "dis_keys.h"

namespace zolvane::display {

int translateKey(int glfw2Key)
{
    if (glfw2Key < 0 || glfw2Key == GLFW2_KEY_SPECIAL || glfw2Key > GLFW2_KEY_KP_ENTER)
        return -1;
    switch (glfw2Key) {
    case GLFW2_KEY_TAB:
        return KEY_TAB;
    case GLFW2_KEY_ENTER:
        return KEY_ENTER;
    case GLFW2_KEY_BACKSPACE:
        return KEY_BACKSPACE;
    default:
        break;
    }
    // Codes from GLFW2_KEY_INSERT on shift by one constant so that GLFW2_KEY_INSERT lands on
    // KEY_INSERT; lower codes pass through unchanged.
    if (glfw2Key >= GLFW2_KEY_INSERT)
        return glfw2Key - (GLFW2_KEY_INSERT - KEY_INSERT);
    return glfw2Key;
}

int getModifiers(const bool* keyStates)
{
    static const int kBits[] = {MOD_LSHIFT, MOD_RSHIFT, MOD_LCTRL, MOD_RCTRL, MOD_LALT, MOD_RALT};
    int modifiers = 0;
    // Relies on KEY_LSHIFT and the five keys after it being laid out in the same order as kBits.
    for (int i = 0; i < 6; ++i)
        if (keyStates[KEY_LSHIFT + i])
            modifiers |= kBits[i];
    return modifiers;
}

} // namespace zolvane::display
