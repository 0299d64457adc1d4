// A strip of menu titles: a press on a title opens its menu as the workspace's pop-up just
// below it, moving along the strip while a menu is open switches menus, and a chosen entry
// reaches the bar's callbacks as "title.entry".
#pragma once

#include <memory>
#include <vector>

#include "km_rect.h"
#include "vlr_contextmenu.h"
#include "vlr_control.h"

namespace zolvane::velloria {

class MenuBar : public Control {
public:
    MenuBar();
    // Closes the pop-up first when it is one of the bar's menus.
    ~MenuBar() override;
    Control* create() override;
    // Also while a title is hovered.
    bool acceptsEvent(Event& event) override;
    // Positions in the coordinates of the bar's parent.
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    // One more title: its caption is the element's "caption", its entries the element's
    // "item" children (nested for sub-menus).
    virtual void addMenu(xml::IteratorConst& element);

    // Opens the menu of the hovered title just below that title.
    void openMenu(Context* menu);
    size_t getNumMenus() const { return mMenus.size(); }
    Context* getMenu(size_t index) const { return index < mMenus.size() ? mMenus[index].get() : nullptr; }
    // Title k in the frame of area: its text's extent, the area's full height.
    kelmora::Rectf getTitleRect(const kelmora::Rectf& area, size_t index);
    bool isOpen() const { return mOpen; }
    int getHoverItem() const { return mHoverItem; }

private:
    // x of title k relative to the bar's left edge.
    float getTitleOffset(size_t index);
    float getTitleWidth(size_t index);
    // The workspace shows one of this bar's menus.
    bool showsOwnMenu();
    void leaveMenuModeWithoutMenu();

    bool mOpen;
    bool mJustOpened;
    float mMargin;
    float mGap;
    int mHoverItem;
    bool mOverTitle;
    std::vector<std::unique_ptr<Context>> mMenus;
};

} // namespace zolvane::velloria
