// Stacks its visible children one after another, each keeping its own height (or width),
// and takes the height of their union.
#pragma once

#include "vlr_control.h"

namespace zolvane::velloria {

class LayoutStack : public Control {
public:
    LayoutStack();
    ~LayoutStack() override;
    Control* create() override;
    void load(xml::IteratorConst& element) override;
    void addControl(Control* child, int index) override;
    void deleteControl(uint32_t index) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    virtual void setVertical();
    virtual void setHorizontal();
    // inOrder: by insertion order (last inserted first unless reversed); else drawing order.
    virtual void restack(bool inOrder);
    virtual void setReverse(bool reverse);

    bool isVertical() const { return mDirection == 1; }
    bool isReverse() const { return mReverse; }

protected:
    int mDirection;
    bool mReverse;
};

} // namespace zolvane::velloria
