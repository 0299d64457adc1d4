// A rolling graph of one sampled quantity: the samples of each period are averaged into one
// history entry; the last 2000 entries are drawn from the right edge (newest) to the left,
// scaled to a smoothed maximum. Over the graph it prints the value the pointer's height
// stands for.
#pragma once

#include <vector>

#include "vlr_control.h"

namespace zolvane::velloria {

class Stat : public Control {
public:
    static constexpr int HISTORY_SIZE = 2000;

    Stat();
    ~Stat() override;
    Control* create() override;
    void load(xml::IteratorConst& element) override;
    void setArea(float x1, float y1, float x2, float y2) override;
    // Keeps the pointer while a value is shown, to see the move that leaves.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    virtual void addSample(float x);
    // Seconds of render clock per history entry.
    virtual void setPeriod(float seconds);

    // Entry 0 is the newest period's average.
    float getEntry(int i) const { return mHistory[static_cast<size_t>(i)]; }
    float getScale() const { return mScale; }
    float getMaximum() const { return mMaximum; }
    float getPointerValue() const { return mPointerValue; }
    kelmora::Vector2f getLabelPosition() const { return mLabelPosition; }

private:
    // Closes the current period when the clock has passed its end.
    void update();

    float mPeriod;
    float mNextPeriodStart;
    float mLastTime;
    kelmora::Vector2f mLabelPosition; // screen pixels
    float mPointerValue;              // not above 0: none
    std::vector<float> mHistory;
    float mPeriodSum;
    float mPeriodCount;
    float mScale;   // smoothed maximum: the graph's full height
    float mMaximum; // of the history after the last shift
};

} // namespace zolvane::velloria
