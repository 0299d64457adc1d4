// The title bar of a window: shows a title, drags its parent along, and toggles the parent
// between maximized and normal on a double click.
#pragma once

#include <string>

#include "vlr_control.h"

namespace zolvane::velloria {

class Caption : public Control {
public:
    Caption();
    ~Caption() override;
    Control* create() override;
    void load(xml::IteratorConst& element) override;
    // Keeps the pointer while it drags its parent.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    // What the bar shows (not the control's caption).
    virtual void setTitle(const std::string& text);

    const std::string& getTitle() const { return mTitle; }
    bool isMoving() const { return mMoving; }

protected:
    bool mMoving;
    kelmora::Vector2f mAnchor; // where the drag started, in local coordinates
    std::string mTitle;
};

} // namespace zolvane::velloria
