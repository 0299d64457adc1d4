// A window-style menu: a vertical flow holding a menu bar 20 pixels high and, below it, a
// frame that takes the rest and receives every control added to the menu.
#pragma once

#include "vlr_flow.h"
#include "vlr_frame.h"
#include "vlr_menubar.h"

namespace zolvane::velloria {

// The client area of a menu.
class MenuFrame : public Frame {
public:
    MenuFrame();
    ~MenuFrame() override;
    Control* create() override;
};

class Menu : public Flow {
public:
    Menu();
    ~Menu() override;
    Control* create() override;
    // The common attributes; the frame's style class ("class", else the tag); one title per
    // "item" element.
    void load(xml::IteratorConst& element) override;
    // Into the frame; the index is ignored.
    void addControl(Control* child, int index) override;
    void deleteControl(uint32_t index) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    MenuBar* getMenuBar() const { return mMenuBar; }
    MenuFrame* getMenuFrame() const { return mMenuFrame; }

private:
    MenuBar* mMenuBar;
    MenuFrame* mMenuFrame;
};

} // namespace zolvane::velloria
