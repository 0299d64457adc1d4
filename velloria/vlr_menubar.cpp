/*
 * Draws a row of menu titles and opens each title's context menu as the workspace pop-up below it.
 * Title widths are measured from the caption text on each call, so hit tests, drawing and pop-up
 * placement all recompute the same offsets. mOpen marks menu mode. A press on a title opens its
 * menu and enters menu mode. Moving over another title in menu mode switches to that title's menu.
 * A release ends menu mode, except the release that completes the opening click over a title. The
 * bar owns its menus.
 */
#include "vlr_menubar.h"

#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

MenuBar::MenuBar() : mOpen(false), mJustOpened(false), mMargin(5.0f), mGap(15.0f), mHoverItem(-1), mOverTitle(false)
{
    mType = "menubar";
    mId = "menubar";
    mCaption = "menubar";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1, 1, 1, 1), Vector4f(0.6f, 0.6f, 0.6f, 1));
    setColors(PART_BACK, STATE_BORDER, Vector4f(0.1f, 0.1f, 0.1f, 0.7f), getColors(PART_BACK, STATE_BORDER).second);
    setColors(PART_BACK, STATE_HIGHLIGHT, Vector4f(1, 1, 1, 1), Vector4f(0.4f, 0.4f, 0.4f, 1));
    setColors(PART_BACK, STATE_PUSHED, Vector4f(0, 0, 0, 0.8f), Vector4f(0, 0, 0, 0.8f));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0, 0, 0, 1), getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_TEXT, STATE_HIGHLIGHT, Vector4f(1, 1, 1, 1), getColors(PART_TEXT, STATE_HIGHLIGHT).second);
    setColors(PART_TEXT, STATE_PUSHED, Vector4f(1, 1, 1, 1), getColors(PART_TEXT, STATE_PUSHED).second);
}

MenuBar::~MenuBar()
{
    // The workspace must not keep showing a menu that is about to go.
    if (Context* popup = getPopup()) {
        for (const auto& menu : mMenus) {
            if (menu.get() == popup) {
                closePopup();
                break;
            }
        }
    }
    // The menus are destroyed only here, after the pop-up check that still compares against them.
    mMenus.clear();
}

Control* MenuBar::create()
{
    return new MenuBar();
}

void MenuBar::addMenu(xml::IteratorConst& element)
{
    auto menu = std::make_unique<Context>();
    // The caption is taken from the item element before the menu loads that same element.
    menu->setCaption(element->getAttribute("caption"));
    menu->load(element);
    mMenus.push_back(std::move(menu));
}

float MenuBar::getTitleWidth(size_t index)
{
    Render* render = getRender();
    // Without a render every title is 0 wide, so only the margin and the gaps remain.
    return render ? render->getTextWidth(mMenus[index]->getCaption()) : 0.0f;
}

// Example with titles 30 and 40 wide: title 0 starts at 5, title 1 at 5 + 30 + 15 = 50, and title
// 2 at 50 + 40 + 15 = 105.
float MenuBar::getTitleOffset(size_t index)
{
    float x = mMargin;
    for (size_t k = 0; k < index && k < mMenus.size(); ++k)
        x += getTitleWidth(k) + mGap;
    return x;
}

Rectf MenuBar::getTitleRect(const Rectf& area, size_t index)
{
    // An index past the last menu gives an empty rectangle.
    if (index >= mMenus.size())
        return Rectf();
    const float x = area.x1 + getTitleOffset(index);
    return Rectf(x, area.y1, x + getTitleWidth(index), area.y2);
}

void MenuBar::openMenu(Context* menu)
{
    // The hovered title decides the position, so nothing opens unless a title is hovered.
    if (!menu || mHoverItem < 0)
        return;
    const Rectf absolute = getAbsoluteArea();
    // Left edge of the hovered title, just below the bar's bottom edge, in absolute coordinates.
    menu->setPosition(
        Vector2f(absolute.x1 + getTitleOffset(static_cast<size_t>(mHoverItem)), absolute.y1 + absolute.getHeight()));
    openPopup(menu);
}

void MenuBar::leaveMenuModeWithoutMenu()
{
    // Its menu was closed by someone else (the window changed size, say): out of menu mode,
    // so that the next press opens a menu again. Not on a press or a release: a press beside
    // the menu closes it, and its release ends menu mode as usual.
    if (mOpen && !showsOwnMenu()) {
        mOpen = false;
        mJustOpened = false;
    }
}

// True only when the current pop-up is one of this bar's own menus.
bool MenuBar::showsOwnMenu()
{
    Context* popup = getPopup();
    for (const auto& menu : mMenus)
        if (menu.get() == popup)
            return popup != nullptr;
    return false;
}

bool MenuBar::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || mHoverItem >= 0;
}

int MenuBar::handleEvent(Event& event)
{
    if (event.name == "reset")
        mHoverItem = -1;
    if (event.name == "mousemove")
        leaveMenuModeWithoutMenu();

    // Hover is worked out again on every move; in menu mode, moving onto another title opens that
    // title's menu in place of the current one.
    if (event.name == "mousemove") {
        mHoverItem = -1;
        mOverTitle = false;
        const Rectf area = getArea();
        for (size_t k = 0; k < mMenus.size(); ++k) {
            if (!getTitleRect(area, k).contains(event.position))
                continue;
            mOverTitle = true;
            mHoverItem = static_cast<int>(k);
            if (mOpen)
                openMenu(mMenus[k].get());
        }
    }

    if (mHoverItem != -1 || mOpen) {
        // Example: a press on a title opens its menu; a release still over the title only clears
        // the just-opened flag, so the menu stays open. The next release, or the first one after
        // leaving the title, closes the pop-up and ends menu mode.
        if (event.name == "mouseup" && event.button == 0 && mOpen) {
            if (mJustOpened && mOverTitle) {
                // The release that ends the opening click keeps the menu open.
                mJustOpened = false;
            } else {
                closePopup();
                mHoverItem = -1;
                mOpen = false;
            }
        } else if (event.name == "mousedown" && event.button == 0 && !mOpen && mHoverItem >= 0 &&
                   mHoverItem < static_cast<int>(mMenus.size())) {
            openMenu(mMenus[static_cast<size_t>(mHoverItem)].get());
            mOpen = true;
            mJustOpened = true;
        }
    }

    // While a menu is open the hover flag keeps its value, so the bar goes on accepting the
    // pointer events the workspace routes past the pop-up.
    if (!mOpen)
        Control::handleEvent(event);
    // Always 0, whatever was handled.
    return 0;
}

void MenuBar::draw(Rectf own, Rectf parent, Rectf clip)
{
    // Called here as well, so the bar stops showing the pushed title as soon as its menu is gone,
    // even without pointer movement.
    leaveMenuModeWithoutMenu();
    Render* render = getRender();
    if (!render)
        return;
    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(own, 0);
    render->setColors(getColors(PART_BACK, STATE_BORDER).first, Render::NONE);
    render->setLineWidth(1.0f);
    // A one-pixel line in the border colour along the bar's bottom edge.
    render->drawLine(Vector2f(own.x1, own.y2), Vector2f(own.x2, own.y2));

    render->setTextAlign(0);
    for (size_t k = 0; k < mMenus.size(); ++k) {
        const float x = own.x1 + getTitleOffset(k);
        const float w = getTitleWidth(k);
        // The highlight box reaches 2 pixels past the text on each side.
        const Rectf box(x - 2.0f, own.y1, x + w + 2.0f, own.y2);
        Vector4f text = getColors(PART_TEXT, STATE_COLOR).first;
        if (static_cast<int>(k) == mHoverItem) {
            // Pushed colours in menu mode, highlight colours while only hovering.
            const int state = mOpen ? STATE_PUSHED : STATE_HIGHLIGHT;
            useColors(PART_BACK, state);
            render->fillRect(box, 0);
            text = getColors(PART_TEXT, state).first;
        }
        render->setColors(text, Render::NONE);
        // Text starts at the title's left offset and is centred vertically in the bar.
        render->drawText(mMenus[k]->getCaption(), x, own.y1 + own.getHeight() / 2.0f);
    }
    Control::draw(own, parent, clip);
}

} // namespace zolvane::velloria
