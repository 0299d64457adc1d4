// A push button with a centred caption; as a toggle button each click flips its state.
#pragma once

#include "vlr_control.h"

namespace zolvane::velloria {

class Button : public Control {
public:
    Button();
    ~Button() override;
    Control* create() override;
    // "caption", and "toggled"="true" for a toggle button (the state itself starts off).
    void load(xml::IteratorConst& element) override;
    // A pressed button keeps the pointer so that it sees the release.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    virtual void setToggleMode(bool on);
    virtual bool isToggled();

    bool isPressed() const { return mPressed; }
    bool isToggleMode() const { return mToggleMode; }

protected:
    bool mPressed;
    bool mToggled;
    bool mToggleMode;
};

} // namespace zolvane::velloria
