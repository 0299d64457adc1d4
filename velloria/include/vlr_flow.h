// Lays its children out end to end along one direction, each with a fixed extent in pixels
// or a weighted share of the space the fixed ones leave.
#pragma once

#include <map>

#include "vlr_control.h"

namespace zolvane::velloria {

class Flow : public Control {
public:
    enum { HORIZONTAL = 0, VERTICAL = 1 };

    Flow();
    ~Flow() override;
    Control* create() override;
    // "direction"="horisontal" lays out left to right.
    void load(xml::IteratorConst& element) override;
    // Lays out again every time.
    void applyStyle() override;
    void layout() override;
    // The new child gets 10 pixels.
    void addControl(Control* child, int index) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    virtual void setDirection(int direction);

    void setSize(Control* child, float pixels);
    void setPercent(Control* child, float weight);
    // Positive: pixels; negative: minus a weight. An unknown child reads 0.
    float getSize(Control* child);
    int getDirection() const { return mDirection; }

protected:
    std::map<Control*, float> mSizes;
    int mDirection;
};

} // namespace zolvane::velloria
