// The joystick of the GLFW display.
#include "dis_display_glfw_joystick.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace zolvane::display {

namespace {

// Joystick indexes are zero-based offsets from GLFW_JOYSTICK_1; anything outside 0 to
// kMaxJoysticks - 1 is turned away before GLFW is asked.
bool validJoystick(int joystick)
{
    return joystick >= 0 && joystick < JoystickSource::kMaxJoysticks;
}

} // namespace

bool GlfwJoystick::isPresent(int joystick) const
{
    return validJoystick(joystick) && glfwJoystickPresent(GLFW_JOYSTICK_1 + joystick) == GLFW_TRUE;
}

int GlfwJoystick::getButtons(int joystick, unsigned char* buttons, int count) const
{
    int available = 0;
    const unsigned char* state = validJoystick(joystick)
                                     ? glfwGetJoystickButtons(GLFW_JOYSTICK_1 + joystick, &available)
                                     : nullptr;
    if (state == nullptr)
        available = 0;
    // All count entries of the buffer are written, with 0 past what the device reports, and the
    // device's own count is returned even when larger: with count 8 and a 12-button pad, 8 are
    // written and 12 returned. A negative count writes nothing.
    const int copied = std::min(std::max(count, 0), available);
    for (int i = 0; i < count; ++i)
        buttons[i] = i < copied && state[i] == GLFW_PRESS ? 1 : 0;
    return available;
}

int GlfwJoystick::getAxes(int joystick, float* axes, int count) const
{
    int available = 0;
    const float* state = validJoystick(joystick) ? glfwGetJoystickAxes(GLFW_JOYSTICK_1 + joystick, &available)
                                                 : nullptr;
    if (state == nullptr)
        available = 0;
    const int copied = std::min(std::max(count, 0), available);
    for (int i = 0; i < count; ++i) {
        // The engine's axes count positive up/forward on the odd (vertical) axes, the older
        // convention; GLFW 3 reports them positive down.
        const float value = i < copied ? state[i] : 0.0f;
        // Odd indexes 1, 3, 5 and so on are negated, so a stick pushed up that GLFW reads as -1
        // comes out as +1.
        axes[i] = (i % 2 == 1) ? -value : value;
    }
    return available;
}

} // namespace zolvane::display
