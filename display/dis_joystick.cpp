/*
 * Provides a joystick source that reports no buttons or axes, and a scan for the first joystick
 * present.
 */
#include "dis_joystick.h"

namespace zolvane::display {

int NoJoystick::getButtons(int, unsigned char* buttons, int count) const
{
    for (int i = 0; i < count; ++i)
        buttons[i] = 0;
    return 0;
}

int NoJoystick::getAxes(int, float* axes, int count) const
{
    for (int i = 0; i < count; ++i)
        axes[i] = 0.0f;
    return 0;
}

int findFirstJoystick(const JoystickSource& source)
{
    // Checks indices 0 to kMaxJoysticks - 1 in order and returns -1 when none is present.
    for (int j = 0; j < JoystickSource::kMaxJoysticks; ++j)
        if (source.isPresent(j))
            return j;
    return -1;
}

} // namespace zolvane::display
