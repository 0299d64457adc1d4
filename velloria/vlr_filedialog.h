// A registered control type without behaviour of its own; it is never drawn.
#pragma once

#include "vlr_control.h"

namespace zolvane::velloria {

class FileDialog : public Control {
public:
    FileDialog();
    ~FileDialog() override;
    Control* create() override;
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    // Draws nothing, not even the children.
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
};

} // namespace zolvane::velloria
