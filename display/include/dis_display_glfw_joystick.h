// The device joystick of the GLFW display (only the display's own files use it).
#pragma once

#include "dis_joystick.h"

namespace zolvane::display {

class GlfwJoystick : public JoystickSource {
public:
    bool isPresent(int joystick) const override;
    int getButtons(int joystick, unsigned char* buttons, int count) const override;
    int getAxes(int joystick, float* axes, int count) const override;
};

} // namespace zolvane::display
