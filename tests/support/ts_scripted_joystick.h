// A joystick whose buttons and axes a test sets frame by frame.
#pragma once

#include "dis_joystick.h"

#include <array>

namespace zolvane::test {

class ScriptedJoystick : public display::JoystickSource {
public:
    // Joystick `index` is present with `buttons` buttons and `axes` axes, all released/centred.
    void plug(int index, int buttons = kMaxButtons, int axes = kMaxAxes);
    void unplug();

    void setButton(int button, bool pressed) { mButtons.at(button) = pressed ? 1 : 0; }
    void setAxis(int axis, float value) { mAxes.at(axis) = value; }
    void releaseAll();

    bool isPresent(int joystick) const override { return joystick == mIndex && mIndex >= 0; }
    int getButtons(int joystick, unsigned char* buttons, int count) const override;
    int getAxes(int joystick, float* axes, int count) const override;

private:
    int mIndex = -1;
    int mButtonCount = 0;
    int mAxisCount = 0;
    std::array<unsigned char, kMaxButtons> mButtons{};
    std::array<float, kMaxAxes> mAxes{};
};

} // namespace zolvane::test
