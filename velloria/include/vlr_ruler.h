// The editor's time ruler: minor and labelled ticks along the top, the value under the
// pointer beside a pointer line, and two marker lines the owner moves. An inner frame below
// the tick strip holds whatever is added to the ruler. When the ruler is scrolled up out of
// its parent, the strip stays at the top of what shows and the content passes under it.
#pragma once

#include "vlr_frame.h"

namespace zolvane::velloria {

class Ruler : public Frame {
public:
    Ruler();
    ~Ruler() override;
    Control* create() override;
    void load(xml::IteratorConst& element) override;
    // The inner frame fills the ruler below the tick strip.
    void layout() override;
    // Into the inner frame, always appended.
    void addControl(Control* child, int index) override;
    void deleteControl(uint32_t index) override;
    // Tracks the pointer, in pixels from the ruler's left edge.
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    // Value units per pixel, units between labelled ticks, minor intervals per label step;
    // a value that is not a positive number is ignored.
    virtual void setScale(float scale);
    virtual void setLabelStep(float step);
    virtual void setDivisions(float divisions);
    // Pixels from the left edge; drawn only when greater than 0.
    virtual void setMarker1(float x);
    virtual void setMarker2(float x);

    Frame* getInnerFrame() const { return mInner; }
    float getPointer() const { return mPointer; }
    float getScale() const { return mScale; }
    float getLabelStep() const { return mLabelStep; }
    float getDivisions() const { return mDivisions; }
    float getStripHeight() const { return mStripHeight; }
    // How far below the ruler's top the strip is drawn: the part scrolled out of view.
    float getStripTop() const { return mStripTop; }
    float getMarker1() const { return mMarker1; }
    float getMarker2() const { return mMarker2; }

    // Ticks lie at i * step pixels from the left edge while below the width. The indices
    // [first, last) of those within [from, to), the part that can show; none for a step
    // below one pixel, where ticks and labels would run together.
    struct TickRange {
        int first;
        int last;
    };
    static TickRange getTicks(float step, float width, float from, float to);

private:
    float findStripTop();
    // Lays out again when the scroll moved the strip.
    void followScroll();
    // A line one pixel wide from the strip's bottom to the ruler's bottom.
    void drawMarker(float x, const kelmora::Rectf& own, const kelmora::Rectf& clip, int part, int state);

    Frame* mInner; // the only direct child, owned through the child list
    float mScale;
    float mLabelStep;
    float mDivisions;
    float mStripHeight;
    float mStripTop;
    float mPointer;
    float mMarker1;
    float mMarker2;
};

} // namespace zolvane::velloria
