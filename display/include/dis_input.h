// Small pieces of the frame loop and the input handling that need no window.
#pragma once

namespace zolvane::display {

struct WindowMode;

// Left-button double clicks: a second press within 0.8 seconds of a single click.
class ClickTracker {
public:
    static constexpr float kDoubleClickTime = 0.8f;

    // A left press at time now; true when it completes a double click.
    bool press(float now);
    // Pointer motion cancels a pending double click.
    void cancel() { mLastClick = -1.0f; }
    float getLastClick() const { return mLastClick; }

private:
    float mLastClick = -1.0f; // -1: none pending
};

// Seconds per frame for the paced loop modes: 1/fps in modes 2 and 4. An unusable rate
// (zero, negative, not finite) gives no cap in mode 2 and 60 frames in mode 4, with a warning.
float getFramePeriod(const WindowMode& mode);

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The drawn area centred in the window; false when it fills the window.
bool getLetterbox(const WindowMode& mode, Viewport* viewport);

} // namespace zolvane::display
