/*
 * Builds a menu as a flow whose two parts are made in the constructor: the bar, fixed at 20
 * pixels, and the frame, weighted to take the rest. The menu's own addControl and deleteControl
 * forward to the frame, and children loaded from the layout reach the frame the same way.
 */
#include "vlr_menu.h"

#include <string>

#include "vlr_xmlutil.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector4f;

MenuFrame::MenuFrame()
{
    mType = "menuframe";
    mId = "menuframe";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1, 1, 0, 1), getColors(PART_BACK, STATE_COLOR).second);
}

MenuFrame::~MenuFrame() = default;

Control* MenuFrame::create()
{
    return new MenuFrame();
}

Menu::Menu() : mMenuBar(new MenuBar()), mMenuFrame(new MenuFrame())
{
    mType = "menu";
    mId = "menu";
    mCaption = "menu";
    // Flow::addControl is named directly so that the bar and the frame become the flow's own
    // children instead of going into the frame.
    Flow::addControl(mMenuBar, -1);
    setSize(mMenuBar, 20.0f);
    Flow::addControl(mMenuFrame, -1);
    // Far more weight than anything else: the frame takes all the remaining height.
    setPercent(mMenuFrame, 600.0f);
}

Menu::~Menu() = default;

Control* Menu::create()
{
    return new Menu();
}

void Menu::load(xml::IteratorConst& element)
{
    // Control::load instead of Flow::load, so a "direction" attribute is not read and the menu
    // stays vertical.
    Control::load(element);
    const xml::XmlNode* node = &*element;
    const std::string& styleClass = node->getAttribute("class");
    mMenuFrame->setStyleClass(styleClass.empty() ? node->getName() : styleClass);
    xml::IteratorConst item = element.getChildren("item");
    while (++item)
        if (isElement(&*item))
            mMenuBar->addMenu(item);
}

void Menu::addControl(Control* child, int)
{
    mMenuFrame->addControl(child, -1);
}

// The index counts the frame's children, not the flow's.
void Menu::deleteControl(uint32_t index)
{
    mMenuFrame->deleteControl(index);
}

void Menu::draw(Rectf own, Rectf parent, Rectf clip)
{
    Flow::draw(own, parent, clip);
}

} // namespace zolvane::velloria
