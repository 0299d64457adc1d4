// Shows one of several pages at a time under a row of tabs. Every page is a tab frame whose
// caption is its tab title; pressing a tab shows its page and hides the one shown before.
#pragma once

#include "vlr_flow.h"
#include "vlr_frame.h"

namespace zolvane::velloria {

// One page; loaded hidden and filling the tab view's body.
class TabFrame : public Frame {
public:
    TabFrame();
    ~TabFrame() override;
    Control* create() override;
    // "caption" is the tab title.
    void load(xml::IteratorConst& element) override;
    void setVisible(bool visible) override;
};

// The strip of tabs, one per page of the control it is given, laid end to end.
class TabCaption : public Control {
public:
    TabCaption();
    ~TabCaption() override;
    Control* create() override;
    // Reads nothing: no attributes, no children.
    void load(xml::IteratorConst& element) override;
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    // The control whose children, in insertion order, are the pages (not owned).
    virtual void setPages(Control* pages);

    int getSelectedTab() const { return mSelected; }
    int getHoveredTab() const { return mHovered; }
    // Local left and right edges of tab i.
    void getTabEdges(int i, float& left, float& right);

private:
    int getNumTabs();
    Control* getPage(int i);

    Control* mPages;
    int mSelected;
    int mHovered; // the selected tab when the pointer is over none
};

class TabView : public Flow {
public:
    TabView();
    ~TabView() override;
    Control* create() override;
    // The common attributes and the pages; the first page is shown.
    void load(xml::IteratorConst& element) override;
    // The body first, then the tab strip.
    void setStyle(const std::string& name) override;
    // Pages go into the body.
    void addControl(Control* child, int index) override;
    void deleteControl(uint32_t index) override;

    TabCaption* getStrip() const { return mStrip; }
    TabFrame* getBody() const { return mBody; }

private:
    TabCaption* mStrip; // owned through the child list
    TabFrame* mBody;    // owned through the child list
};

} // namespace zolvane::velloria
