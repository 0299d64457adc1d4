// A scrolled viewport: a vertical bar on the right, a horizontal bar at the bottom, a corner
// where they meet and an inner frame with the content. A handle's fraction of its travel is
// the fraction of the content's overflow scrolled away. Dragging the corner resizes the
// enclosing window when the scrollbars sit directly in a window's client frame.
#pragma once

#include "vlr_control.h"

namespace zolvane::velloria {

// Holds the content; draws nothing of its own.
class ScrollbarsFrame : public Control {
public:
    ScrollbarsFrame();
    ~ScrollbarsFrame() override;
    Control* create() override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
};

class Scrollbars : public Control {
public:
    Scrollbars();
    ~Scrollbars() override;
    Control* create() override;
    // "direction": "horisontal" hides the vertical bar, "vertical" the horizontal one.
    void load(xml::IteratorConst& element) override;
    void layout() override;
    // Content goes into the inner frame, always appended.
    void addControl(Control* child, int index) override;
    void deleteControl(uint32_t index) override;
    void deleteAllControls() override;
    // Keeps the mouse while a handle or the corner is dragged.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    // Clamps the scroll position (to the start on an axis without overflow), places the
    // handles and shifts the content.
    virtual void updateScroll();

    void setVertical(bool shown) { mVerticalShown = shown; }
    void setHorizontal(bool shown) { mHorizontalShown = shown; }
    // Neither clamped nor applied until the next update.
    void setScroll(float x, float y) { mScroll = kelmora::Vector2f(x, y); }

    kelmora::Vector2f getScroll() const { return mScroll; }
    ScrollbarsFrame* getInnerFrame() const { return mInner; }
    // In the widget's local coordinates.
    const kelmora::Rectf& getVerticalBar() const { return mVerticalBar; }
    const kelmora::Rectf& getHorizontalBar() const { return mHorizontalBar; }
    const kelmora::Rectf& getCorner() const { return mCorner; }
    const kelmora::Rectf& getVerticalHandle() const { return mVerticalHandle; }
    const kelmora::Rectf& getHorizontalHandle() const { return mHorizontalHandle; }
    bool isResizing() const { return mResizing; }

private:
    float getHorizontalTravel() const { return mHorizontalBar.getWidth() - mHandleLength; }
    float getVerticalTravel() const { return mVerticalBar.getHeight() - mHandleLength; }
    // The content's extent in the inner frame, unscrolled: at least the frame itself.
    kelmora::Rectf getContentExtent();
    // Handle pixels per content pixel on each axis.
    kelmora::Vector2f getHandleRatio();
    void drawBar(const kelmora::Rectf& bar, const kelmora::Rectf& handle, bool dragging, bool hovered,
                 kelmora::Vector2f origin, int mode);

    bool mVerticalShown;
    bool mHorizontalShown;
    kelmora::Vector2f mScroll; // x: horizontal handle offset, y: vertical handle offset
    float mThickness;
    float mHandleLength;
    bool mDraggingVertical;
    bool mDraggingHorizontal;
    bool mResizing;
    kelmora::Vector2f mSavedFractions;
    kelmora::Rectf mVerticalBar;
    kelmora::Rectf mHorizontalBar;
    kelmora::Rectf mCorner;
    kelmora::Rectf mVerticalHandle;
    kelmora::Rectf mHorizontalHandle;
    ScrollbarsFrame* mInner; // the only direct child, owned through the child list
    kelmora::Vector2f mResizeStartPointer;
    kelmora::Vector2f mResizeStartCorner;
    bool mVerticalHovered;
    bool mHorizontalHovered;
};

} // namespace zolvane::velloria
