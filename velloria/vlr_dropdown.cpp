/*
 * Implements the dropdown on a Context menu it owns: the options are the menu's items, mCaption is
 * the shown name and mSelectedIndex the chosen item. A press inside the field opens the menu as a
 * pop-up. The choice comes back as a "context" event whose command ends in the item name; that
 * updates the caption, the index and the menu selection, then notifies. An empty caption means no
 * option has been added yet and keeps the menu from opening.
 */
#include "vlr_dropdown.h"

#include "vlr_events.h"
#include "vlr_render.h"
#include "vlr_xmlutil.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

Dropdown::Dropdown() : mSelectedIndex(0)
{
    mType = "dropdown";
    mId = "dropdown";
    // Left empty so that the first addOption makes its option the shown one.
    mCaption.clear();
    setColors(PART_BACK, STATE_COLOR, Vector4f(0.51f, 0.51f, 0.51f, 1), Vector4f(0.7f, 0.7f, 0.7f, 1));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0, 0, 0, 1), getColors(PART_TEXT, STATE_COLOR).second);
}

Dropdown::~Dropdown()
{
    // The workspace must not keep showing the list, and the list must not reach back into
    // a half-destroyed owner while it goes.
    if (getPopup() == &mMenu)
        closePopup();
    mMenu.setParent(nullptr);
}

Control* Dropdown::create()
{
    return new Dropdown();
}

void Dropdown::load(xml::IteratorConst& element)
{
    Control::load(element);
    xml::IteratorConst option = element.getChildren("option");
    while (++option) {
        const xml::XmlNode* node = &*option;
        if (!isElement(node))
            continue;
        // Clearing the caption lets the following addOption show this option, so a later default
        // overrides an earlier one.
        if (!node->getAttribute("default").empty())
            mCaption.clear();
        addOption(node->getAttribute("name"), node->getAttribute("id"));
    }
}

bool Dropdown::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event);
}

int Dropdown::handleEvent(Event& event)
{
    // Taken before the base handler, which turns event.position into local coordinates; the test
    // below needs parent coordinates, like getArea.
    const Vector2f p = event.position;
    const int result = Control::handleEvent(event);

    if (event.name == "mousedown" && !mCaption.empty() && getArea().contains(p)) {
        const Rectf absolute = getAbsoluteArea();
        // The menu is placed at the field's absolute bottom-left corner.
        mMenu.setPosition(Vector2f(absolute.x1, absolute.y2));
        mMenu.setFixedWidth(getArea().getWidth());
        openPopup(&mMenu);
    }

    if (event.name == "context") {
        // The name is the text after the first dot, or the whole command when there is none:
        // "list.Large" gives "Large".
        const size_t dot = event.command.find('.');
        const std::string name = dot == std::string::npos ? event.command : event.command.substr(dot + 1);
        if (name != mCaption) {
            // There is no break, so the last item with that caption wins; if none matches, the
            // index stays as it was.
            for (uint32_t i = 0; i < mMenu.getNumChildren(); ++i)
                if (mMenu.getChild(i)->getCaption() == name)
                    mSelectedIndex = static_cast<int>(i);
            mCaption = name;
            mMenu.selectItem(mCaption);
            notify(NOTIFY_SELECTION_CHANGED);
        }
    }
    return result;
}

void Dropdown::draw(Rectf own, Rectf, Rectf)
{
    Render* render = getRender();
    if (!render)
        return;
    useColors(PART_BACK, STATE_BORDER);
    render->fillRect(own, 0);
    Rectf inner = own;
    inner.grow(-1.0f);
    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(inner, 0);

    // A square as tall as the field at its right end, inset by 4 on each side.
    Rectf arrow(own.x2 - own.getHeight(), own.y1, own.x2, own.y2);
    arrow.grow(-4.0f);
    render->setColors(getColors(PART_TEXT, STATE_COLOR).first, Render::NONE);
    render->fillEllipse(arrow, 3, 0.0f);

    render->setTextAlign(0);
    render->drawText(mCaption, own.x1 + 2.0f, own.getCenter().y);
}

void Dropdown::clearOptions()
{
    mCaption.clear();
    mMenu.clearItems();
}

void Dropdown::addOption(std::string name, std::string id)
{
    mMenu.addItem(name, id);
    if (mCaption.empty()) {
        mCaption = name;
        mMenu.selectItem(name);
    }
}

void Dropdown::setOptionName(std::string name, int index)
{
    if (index < 0 || index == mSelectedIndex)
        mCaption = name;
    mMenu.setItemCaption(name, index);
}

std::string Dropdown::getSelectedName()
{
    return mCaption;
}

int Dropdown::selectOption(std::string name)
{
    mCaption = name;
    mSelectedIndex = mMenu.selectItem(name);
    return mSelectedIndex;
}

std::string Dropdown::getSelectedId()
{
    Control* option = mSelectedIndex >= 0 ? mMenu.getChild(static_cast<uint32_t>(mSelectedIndex)) : nullptr;
    return option ? option->getId() : std::string();
}

int Dropdown::getSelectedIndex()
{
    return mSelectedIndex;
}

void Dropdown::setSelectedIndex(int index)
{
    mSelectedIndex = index;
}

} // namespace zolvane::velloria
