// A group box with its caption in the top border; its children live in an inner
// translucent frame.
#pragma once

#include "vlr_control.h"

namespace zolvane::velloria {

class PanelFrame : public Control {
public:
    PanelFrame();
    ~PanelFrame() override;
    Control* create() override;
    void load(xml::IteratorConst& element) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
};

class Panel : public Control {
public:
    Panel();
    ~Panel() override;
    Control* create() override;
    // "caption".
    void load(xml::IteratorConst& element) override;
    // The inner frame fills the panel less the border and the caption line.
    void layout() override;
    // Into the inner frame, always appended.
    void addControl(Control* child, int index) override;
    void deleteControl(uint32_t index) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    PanelFrame* getFrame() const { return mFrame; }

private:
    PanelFrame* mFrame; // the panel's only direct child, owned through the child list
};

} // namespace zolvane::velloria
