// A movable, titled panel: a caption bar 22 pixels high above a client frame that holds the
// window's content. The window keeps itself inside its parent when moved.
#pragma once

#include <string>

#include "vlr_flow.h"
#include "vlr_frame.h"

namespace zolvane::velloria {

class Caption;

// The client area of a window; magenta until a style colours it.
class WindowFrame : public Frame {
public:
    WindowFrame();
    ~WindowFrame() override;
    Control* create() override;
    // Only met outside a window (a window builds its own): loaded as a plain frame.
    void load(xml::IteratorConst& element) override;
};

class Window : public Flow {
public:
    Window();
    ~Window() override;
    Control* create() override;
    // "caption" sets the title when not empty; "class" (else "window") styles the window
    // and its caption bar, "windowframe" the client frame.
    void load(xml::IteratorConst& element) override;
    // The client frame first, then the caption bar; the window itself is not restyled.
    void setStyle(const std::string& name) override;
    // The caption bar's title.
    std::string getCaption() override;
    void setCaption(const std::string& caption) override;
    // Clamped into the parent's area; a window larger than its parent goes to 0. Where it ends
    // up is where it was placed, in a parent of that size (followRoom).
    void setPosition(kelmora::Vector2f p) override;
    // Its place in a parent now of the size room, until it is placed anew: a window placed
    // nearer the right (bottom) edge than the left (top) one keeps its distance to that edge,
    // the others their distance to the left (top); clamped into the parent as setPosition
    // does, without forgetting the place, so that a parent made smaller and larger again gives
    // it back. A window never placed takes its area as placed in a parent of the size before.
    void followRoom(kelmora::Vector2f before, kelmora::Vector2f room);
    // Content goes into the client frame, always appended.
    void addControl(Control* child, int index) override;
    void deleteControl(uint32_t index) override;
    void deleteAllControls() override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    Caption* getCaptionBar() const { return mCaptionBar; }
    WindowFrame* getClientFrame() const { return mClientFrame; }

private:
    // Clamped into the parent's area.
    void moveInside(kelmora::Vector2f p);

    Caption* mCaptionBar;      // owned through the child list
    WindowFrame* mClientFrame; // owned through the child list
    // Where the layout or the author placed it, and the size of the parent then.
    bool mPlaced = false;
    kelmora::Vector2f mPlacedAt;
    kelmora::Vector2f mPlacedIn;
};

} // namespace zolvane::velloria
