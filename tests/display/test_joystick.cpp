/*
 * Tests reading joystick state through a display. A FakeDisplay with no device finds no joystick
 * (-1), reports zero buttons and axes, and zeroes the caller's arrays. A ScriptedJoystick set with
 * setJoystickSource takes the device's place. The counts are then the plugged device's, values
 * beyond them read as zero, and any other index reads as all released. Setting nullptr brings back
 * the no-device state.
 */
#include "dis_joystick.h"
#include "ts_fake_display.h"
#include "ts_scripted_joystick.h"

#include <gtest/gtest.h>

using namespace zolvane;

TEST(JoystickTest, DisplayWithoutDeviceReportsNoneAndZeroesTheArrays)
{
    test::FakeDisplay display;
    const display::JoystickSource& joystick = display.getJoystick();
    EXPECT_EQ(display::findFirstJoystick(joystick), -1);

    // Filled with non-zero values so the zeroing shows.
    unsigned char buttons[4] = {9, 9, 9, 9};
    float axes[3] = {5.0f, 5.0f, 5.0f};
    EXPECT_EQ(joystick.getButtons(0, buttons, 4), 0);
    EXPECT_EQ(joystick.getAxes(0, axes, 3), 0);
    for (unsigned char b : buttons)
        EXPECT_EQ(b, 0);
    for (float a : axes)
        EXPECT_EQ(a, 0.0f);
}

TEST(JoystickTest, ScriptedSourceReplacesTheDeviceAndCopiesOnlyWhatItHas)
{
    test::FakeDisplay display;
    test::ScriptedJoystick scripted;
    // Going by the checks below, this is index 3 with 6 buttons and 4 axes.
    scripted.plug(3, 6, 4);
    scripted.setButton(5, true);
    scripted.setButton(7, true); // beyond the device's six buttons
    scripted.setAxis(1, -0.5f);
    display.setJoystickSource(&scripted);

    const display::JoystickSource& joystick = display.getJoystick();
    EXPECT_EQ(display::findFirstJoystick(joystick), 3);

    unsigned char buttons[display::JoystickSource::kMaxButtons];
    float axes[display::JoystickSource::kMaxAxes];
    // The counts are the device's, not the array sizes passed in.
    EXPECT_EQ(joystick.getButtons(3, buttons, display::JoystickSource::kMaxButtons), 6);
    EXPECT_EQ(joystick.getAxes(3, axes, display::JoystickSource::kMaxAxes), 4);
    EXPECT_EQ(buttons[5], 1);
    // Set, but past the sixth button, so it reads as released.
    EXPECT_EQ(buttons[7], 0);
    EXPECT_EQ(axes[1], -0.5f);
    // Axes past the fourth are zero-filled up to the array's size.
    EXPECT_EQ(axes[20], 0.0f);

    // Another index is absent and reads as all released.
    EXPECT_EQ(joystick.getButtons(0, buttons, 8), 0);
    // The 1 left by the earlier read is cleared.
    EXPECT_EQ(buttons[5], 0);

    display.setJoystickSource(nullptr);
    EXPECT_EQ(display::findFirstJoystick(display.getJoystick()), -1);
}
