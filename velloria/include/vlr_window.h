// A movable, titled panel: a caption bar 22 pixels high above a client frame that holds the
// window's content. The window keeps itself inside its parent when moved, and a window of a
// workspace follows the workspace's size as its anchors say.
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

// How a workspace's window follows its room along one axis when the room changes size.
enum class Anchor {
    NEARER, // keeps its distance to the nearer edge of the two (the default)
    START,  // keeps its distance to the left (top) edge
    END,    // keeps its distance to the right (bottom) edge
    BOTH,   // keeps its distance to both edges: it stretches
};

class Window : public Flow {
public:
    Window();
    ~Window() override;
    Control* create() override;
    // "caption" sets the title when not empty; "class" (else "window") styles the window
    // and its caption bar, "windowframe" the client frame. In a workspace: "anchor" names
    // the edges it keeps to ("left", "right", "top", "bottom", apart by spaces), "maxwidth"
    // and "maxheight" the share of the room it takes at most ("30%"). A bad value is warned
    // of and leaves the window as without it.
    void load(xml::IteratorConst& element) override;
    // The client frame first, then the caption bar; the window itself is not restyled.
    void setStyle(const std::string& name) override;
    // The caption bar's title.
    std::string getCaption() override;
    void setCaption(const std::string& caption) override;
    // In a workspace this is where the layout or the author (by the scrollbars' corner) puts
    // the window, in the room the workspace has now; it is then fitted to it (fitRoom).
    void setArea(float x1, float y1, float x2, float y2) override;
    // Clamped into the parent's area; a window larger than its parent goes to 0. In a
    // workspace the window keeps its size and is placed there anew.
    void setPosition(kelmora::Vector2f p) override;
    // The room the layout placed the window in, when that was another than its parent has.
    void setPlacedRoom(kelmora::Vector2f room);
    // The window's area for the workspace's present size, from where it was last placed: by
    // its anchors on each axis, at most as large as its shares of the room and the room
    // itself, and inside. A room without area moves nothing.
    void fitRoom();
    void setAnchors(Anchor horizontal, Anchor vertical);
    // The layout named anchors for it.
    bool hasAnchors() const { return mAnchored; }
    Anchor getHorizontalAnchor() const { return mAnchorX; }
    Anchor getVerticalAnchor() const { return mAnchorY; }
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
    // The parent is a workspace, whose room the window follows.
    bool followsRoom();
    void loadPlacement(xml::IteratorConst& element);

    Caption* mCaptionBar;      // owned through the child list
    WindowFrame* mClientFrame; // owned through the child list
    Anchor mAnchorX = Anchor::NEARER;
    Anchor mAnchorY = Anchor::NEARER;
    bool mAnchored = false;
    // Percent of the room's width and height it takes at most; 0 for the whole room.
    float mMaxWidthPercent = 0.0f;
    float mMaxHeightPercent = 0.0f;
    // Where it was last placed, as it was shown then, and the parent's size then; its size
    // before any room made it smaller.
    kelmora::Rectf mPlaced;
    kelmora::Vector2f mPlacedIn;
    kelmora::Vector2f mNaturalSize;
};

} // namespace zolvane::velloria
