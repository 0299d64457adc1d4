// A grouping box without behaviour of its own.
#pragma once

#include "vlr_control.h"

namespace zolvane::velloria {

class Container : public Control {
public:
    Container();
    ~Container() override;
    Control* create() override;
};

} // namespace zolvane::velloria
