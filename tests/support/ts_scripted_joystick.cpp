/*
 * Serves a test-scripted joystick through the JoystickSource queries: plug and unplug decide which
 * index answers and how many inputs it has, the setters fill fixed arrays, and the getters copy
 * those into caller buffers.
 */
#include "ts_scripted_joystick.h"

namespace zolvane::test {

void ScriptedJoystick::plug(int index, int buttons, int axes)
{
    mIndex = index;
    mButtonCount = buttons;
    mAxisCount = axes;
    releaseAll();
}

void ScriptedJoystick::unplug()
{
    // The stored states stay; the next plug clears them.
    mIndex = -1;
    mButtonCount = 0;
    mAxisCount = 0;
}

void ScriptedJoystick::releaseAll()
{
    mButtons.fill(0);
    mAxes.fill(0.0f);
}

int ScriptedJoystick::getButtons(int joystick, unsigned char* buttons, int count) const
{
    const int available = isPresent(joystick) ? mButtonCount : 0;
    // All count slots are written, zero beyond the plugged count or the array size, and the
    // plugged count is returned even when larger than count: 4 buttons queried for 8 returns 4
    // with slots 4 to 7 zero.
    for (int i = 0; i < count; ++i)
        buttons[i] = (i < available && i < kMaxButtons) ? mButtons[i] : 0;
    return available;
}

int ScriptedJoystick::getAxes(int joystick, float* axes, int count) const
{
    const int available = isPresent(joystick) ? mAxisCount : 0;
    for (int i = 0; i < count; ++i)
        axes[i] = (i < available && i < kMaxAxes) ? mAxes[i] : 0.0f;
    return available;
}

} // namespace zolvane::test
