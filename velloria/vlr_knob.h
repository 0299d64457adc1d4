// A round dial with ten tick marks and a triangular pointer, turned by dragging or by the
// wheel. Its position, 0 to 1, glides after a wheel step and follows a drag at once.
#pragma once

#include "vlr_control.h"
#include "vlr_easedvalue.h"

namespace zolvane::velloria {

class Knob : public Control {
public:
    Knob();
    ~Knob() override;
    Control* create() override;
    // "value", clamped to 0..1 (0 when absent).
    void load(xml::IteratorConst& element) override;
    // Keeps the pointer while a press on it is held.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    // Drawn for a square area of the control's width.
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    // The owner reads the position here when told of a change.
    EasedValue& getValue() { return mValue; }
    bool isGrabbed() const { return mGrabbed; }

private:
    float now();

    EasedValue mValue;
    bool mGrabbed;
};

} // namespace zolvane::velloria
