/*
 * Builds a tab view as a flow of two children: a TabCaption strip 20 units tall above a TabFrame
 * body given 100 percent, with the strip reading the body's children as its pages. Pages added to
 * the view go into the body. Each TabFrame loads hidden and maximized, and the view's load shows
 * the body and its first page. The strip computes each tab's span from caption widths and tracks
 * the hovered tab on mousemove. On mousedown it hides the shown page, shows the hovered one and
 * makes it the body's active child.
 */
#include "vlr_tabview.h"

#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

// Room around a tab's title.
constexpr float kTabPadding = 10.0f;

} // namespace

TabFrame::TabFrame()
{
    mType = "tabframe";
    mId = "tabframe";
    mCaption = "tabframe";
    const Vector4f red(1.0f, 0.0f, 0.0f, 1.0f);
    setColors(PART_BACK, STATE_COLOR, red, Vector4f(red.x * 0.1f, red.y * 0.1f, red.z * 0.1f, 1.0f));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0.5f, 0.5f, 0.5f, 1.0f), getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_TEXT, STATE_HIGHLIGHT, Vector4f(1.0f, 1.0f, 1.0f, 1.0f),
              getColors(PART_TEXT, STATE_HIGHLIGHT).second);
    setColors(PART_CAPTION, STATE_COLOR, Vector4f(0.0f, 0.0f, 0.0f, 0.99f), Vector4f(0.2f, 0.2f, 0.2f, 0.99f));
    setColors(PART_CAPTION, STATE_HIGHLIGHT, Vector4f(0.4f, 0.4f, 0.4f, 1.0f), Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
}

TabFrame::~TabFrame() = default;

Control* TabFrame::create()
{
    return new TabFrame();
}

void TabFrame::load(xml::IteratorConst& element)
{
    Control::load(element);
    // Every page fills the body and starts hidden; TabView::load or a tab press shows it.
    setMaximized(true);
    setVisible(false);
    // The caption becomes the tab title that the strip measures and draws.
    mCaption = element->getAttribute("caption");
}

void TabFrame::setVisible(bool visible)
{
    Control::setVisible(visible);
}

// mSelected and mHovered start at 0, matching the first page that TabView::load shows.
TabCaption::TabCaption() : mPages(nullptr), mSelected(0), mHovered(0)
{
    mType = "tabcaption";
    mId = "tabcaption";
    mCaption = "tabcaption";
    const Vector4f white(1.0f, 1.0f, 1.0f, 1.0f);
    setColors(PART_TEXT, STATE_COLOR, white, getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_TEXT, STATE_HIGHLIGHT, white, getColors(PART_TEXT, STATE_HIGHLIGHT).second);
    const Vector4f dark(0.2f, 0.2f, 0.2f, 1.0f);
    setColors(PART_BACK, STATE_HIGHLIGHT, dark, dark);
    const Vector4f grey(0.5f, 0.5f, 0.5f, 1.0f);
    setColors(PART_BACK, STATE_PUSHED, grey, grey);
    setColors(PART_BACK, STATE_BORDER, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), getColors(PART_BACK, STATE_BORDER).second);
}

TabCaption::~TabCaption() = default;

Control* TabCaption::create()
{
    return new TabCaption();
}

void TabCaption::load(xml::IteratorConst&)
{
}

bool TabCaption::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event);
}

void TabCaption::setPages(Control* pages)
{
    mPages = pages;
}

int TabCaption::getNumTabs()
{
    return mPages ? static_cast<int>(mPages->getNumChildren()) : 0;
}

Control* TabCaption::getPage(int i)
{
    // Negative indices and a missing page control give null.
    return mPages && i >= 0 ? mPages->getChildInOrder(static_cast<uint32_t>(i)) : nullptr;
}

void TabCaption::getTabEdges(int i, float& left, float& right)
{
    Render* render = getRender();
    left = 0.0f;
    right = 0.0f;
    // Tabs are laid end to end from 0, each as wide as its title plus kTabPadding, so the edges
    // are summed over tabs 0 to i. Titles 30 and 50 wide give tab 1 the span 40 to 100; if a page
    // is missing, the edges of the last tab found remain.
    for (int k = 0; k <= i; ++k) {
        Control* page = getPage(k);
        if (!page)
            break;
        left = right;
        right = left + (render ? render->getTextWidth(page->getCaption()) : 0.0f) + kTabPadding;
    }
}

int TabCaption::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    if (event.name == "reset") {
        mHovered = mSelected;
    } else if (event.name == "mousemove") {
        // Only the x position is tested, and a pointer beyond every tab leaves the hover on the
        // selected tab.
        mHovered = mSelected;
        const int count = getNumTabs();
        for (int i = 0; i < count; ++i) {
            float left = 0.0f;
            float right = 0.0f;
            getTabEdges(i, left, right);
            // A pointer exactly on a boundary is over neither tab.
            if (event.position.x > left && event.position.x < right)
                mHovered = i;
        }
    } else if (event.name == "mousedown") {
        // Pressing the selected tab, or pressing while no other tab is hovered, changes nothing.
        if (mHovered != mSelected) {
            // A page that was deleted since is skipped.
            if (Control* shown = getPage(mSelected))
                shown->setVisible(false);
            mSelected = mHovered;
            if (Control* page = getPage(mSelected)) {
                page->setVisible(true);
                // The body's active child is kept equal to the shown page.
                mPages->setActiveChild(page);
            }
        }
    }
    return result;
}

void TabCaption::draw(Rectf own, Rectf, Rectf)
{
    Render* render = getRender();
    if (!render)
        return;
    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(own, 0);
    render->setTextAlign(2);
    const int count = getNumTabs();
    for (int i = 0; i < count; ++i) {
        const std::string title = getPage(i)->getCaption();
        float left = 0.0f;
        float right = 0.0f;
        getTabEdges(i, left, right);
        const Rectf tab(own.x1 + left, own.y1, own.x1 + right, own.y2);
        // Selected takes precedence over hovered, so while mHovered equals mSelected only the
        // selected tab stands out.
        const int state = i == mSelected ? STATE_PUSHED : i == mHovered ? STATE_HIGHLIGHT : STATE_INACTIVE;
        useColors(PART_BACK, state);
        render->fillRect(tab, 0);
        render->setColors(getColors(PART_BACK, STATE_BORDER).first, Render::NONE);
        render->drawFrame(tab);
        render->setColors(getColors(PART_TEXT, state).first, Render::NONE);
        const Vector2f centre = tab.getCenter();
        render->drawText(title, centre.x, centre.y);
    }
}

// Both children are allocated here and handed to Flow, which holds them in its child list.
TabView::TabView() : mStrip(new TabCaption()), mBody(new TabFrame())
{
    mType = "tabview";
    mId = "tabview";
    mCaption = "tabview";
    // Added in this order, the strip comes first in the flow and the body second.
    Flow::addControl(mStrip, -1);
    Flow::addControl(mBody, -1);
    setSize(mStrip, 20.0f);
    setPercent(mBody, 100.0f);
    mStrip->setPages(mBody);
}

TabView::~TabView() = default;

Control* TabView::create()
{
    return new TabView();
}

void TabView::load(xml::IteratorConst& element)
{
    Control::load(element);
    // The body is itself a TabFrame, whose own load would hide it, so it is made visible here
    // together with the first page, the one mSelected 0 points at.
    mBody->setVisible(true);
    if (Control* first = mBody->getChildInOrder(0))
        first->setVisible(true);
}

void TabView::setStyle(const std::string& name)
{
    mBody->setStyle(name);
    mStrip->setStyle(name);
}

void TabView::addControl(Control* child, int index)
{
    // Pages go to the body rather than the flow, so the strip's tab list follows them.
    mBody->addControl(child, index);
}

void TabView::deleteControl(uint32_t index)
{
    mBody->deleteControl(index);
}

} // namespace zolvane::velloria
