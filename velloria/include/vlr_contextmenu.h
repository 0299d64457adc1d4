// The pop-up menu: a vertical list of text items, each itself a menu that may carry a
// sub-menu. A choice goes to the owner of the topmost menu as a dotted command text made of
// the captions on the way down.
#pragma once

#include <string>
#include <vector>

#include "vlr_control.h"
#include "vlr_events.h"

namespace zolvane::velloria {

class Context : public Control {
public:
    // Every item row is this high.
    static constexpr float ROW_HEIGHT = 10.0f;

    Context();
    ~Context() override;
    Control* create() override;
    // The common attributes, then one item per "item" element, nested for sub-menus.
    void load(xml::IteratorConst& element) override;
    bool acceptsEvent(Event& event) override;
    // Positions in the coordinates of the menu's parent (workspace coordinates for a pop-up).
    int handleEvent(Event& event) override;
    // Rows, not children: the base draw is not used.
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    virtual void clearItems();
    // The menu owns the new item.
    virtual Context* addItem(std::string caption, std::string id);
    // A negative index stands for the hovered item (0 when none).
    virtual void setItemCaption(std::string caption, int index);
    // The first item with the caption, -1 when none; a match is drawn as selected.
    virtual int selectItem(std::string caption);
    virtual void setFixedWidth(float width);
    // Sizes the menu to its items and keeps it inside the window (its bottom and both sides);
    // offset is the workspace position of the origin the menu's area is expressed in.
    virtual void fitToItems(kelmora::Vector2f offset);
    // Prefixes this menu's caption and passes the choice up to the owner.
    virtual void chooseItem(Event event);

    int getHoverItem() const { return mHoverItem; }
    int getOpenItem() const { return mOpenItem; }
    const std::string& getSelectedCaption() const { return mSelectedCaption; }
    // Row i in the coordinates of getArea.
    kelmora::Rectf getRow(int index);
    // The top-left corner in workspace coordinates, also for a sub-menu of a sub-menu.
    kelmora::Vector2f getWorkspacePosition();
    // The area in workspace coordinates.
    kelmora::Rectf getWorkspaceArea();
    // The workspace areas of this menu and of the menus it was opened from, this one first.
    std::vector<kelmora::Rectf> getChainAreas();
    // It overlaps one of the menus it was opened from.
    bool liesOverItsMenus();
    // The item whose sub-menu is open, null when none is.
    Context* getOpenSubMenu();
    // The point (in the parent's coordinates) lies on this menu, on one of its open sub-menus
    // or on the way along an open row into its sub-menu.
    bool covers(kelmora::Vector2f p);
    // The menu opened left of the menu it belongs to; its own sub-menus go on that way.
    bool opensLeft() const { return mOpensLeft; }

protected:
    // Places the item's sub-menu level with the row, inside the window, beside this menu and
    // clear of the menus of its chain where there is room (pointer: workspace position of the
    // pointer that opened it).
    void openSubMenu(Context& item, float rowTop, kelmora::Vector2f pointer);

    float mMargin;
    float mExtraWidth;
    float mItemSpacing;
    float mFixedWidth;
    int mHoverItem;
    int mOpenItem;
    std::string mSelectedCaption;
    bool mOpensLeft = false;
};

} // namespace zolvane::velloria
