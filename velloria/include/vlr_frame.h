// A filled, outlined rectangle that draws its children.
#pragma once

#include "vlr_control.h"

namespace zolvane::velloria {

class Frame : public Control {
public:
    Frame();
    ~Frame() override;
    Control* create() override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
};

} // namespace zolvane::velloria
