// A thin track with a rectangular handle, vertical or horizontal. Its position, 0 to 1, glides
// to the place a click or the wheel gives it and follows a drag at once; a range maps the
// position to a value.
#pragma once

#include "vlr_control.h"
#include "vlr_easedvalue.h"

namespace zolvane::velloria {

class Slider : public Control {
public:
    enum { HORIZONTAL = 0, VERTICAL = 1 };

    Slider();
    ~Slider() override;
    Control* create() override;
    // "size", "min", "max", "percent" and "direction"="horisontal"; no glide in the
    // event-driven loop mode, where nothing would redraw it.
    void load(xml::IteratorConst& element) override;
    // Keeps the pointer while dragging or while over the handle.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    virtual void setDirection(int direction);
    // Half the handle's length along the track.
    virtual float getSize();
    virtual void setSize(float size);
    // final: where the glide ends; otherwise where it is now.
    virtual float getPercent(bool final);
    // Not clamped.
    virtual void setPercent(float fraction, bool immediate);
    virtual float getMin();
    virtual void setMin(float value);
    virtual float getMax();
    virtual void setMax(float value);
    virtual float getValue(bool final);
    // A value that maps to no finite position (an empty range) is ignored.
    virtual void setValue(float value, bool immediate);

    int getDirection() const { return mDirection; }
    bool isGrabbed() const { return mGrabbed; }
    bool isHandleHovered() const { return mHandleHover != 0.0f; }
    // The drawn handle in local coordinates.
    kelmora::Rectf getHandleRect();

private:
    float now();
    // Length of the track: the area's width or height.
    float getTrackLength();
    // The handle with the given margin added at both ends along the track.
    kelmora::Rectf handleRect(float margin);

    int mDirection;
    bool mGrabbed;
    float mSize;
    float mHandleHover;
    float mMin;
    float mMax;
    EasedValue mValue;
};

} // namespace zolvane::velloria
