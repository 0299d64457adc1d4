// Joystick state as the engine and the editor read it, behind an interface so that tests can
// feed scripted states and nothing outside the display names the windowing library.
#pragma once

namespace zolvane::display {

class JoystickSource {
public:
    static constexpr int kMaxJoysticks = 16;
    static constexpr int kMaxButtons = 28;
    static constexpr int kMaxAxes = 28;

    virtual ~JoystickSource() = default;

    virtual bool isPresent(int joystick) const = 0;
    // Copies at most `count` button states (1 pressed, 0 released) or axis positions (-1 to 1)
    // of the device and zeroes the rest of the array; returns how many the device has.
    virtual int getButtons(int joystick, unsigned char* buttons, int count) const = 0;
    virtual int getAxes(int joystick, float* axes, int count) const = 0;
};

// A source with no joystick at all.
class NoJoystick : public JoystickSource {
public:
    bool isPresent(int) const override { return false; }
    int getButtons(int joystick, unsigned char* buttons, int count) const override;
    int getAxes(int joystick, float* axes, int count) const override;
};

// The first present joystick from 0 to kMaxJoysticks - 1, or -1 when there is none.
int findFirstJoystick(const JoystickSource& source);

} // namespace zolvane::display
