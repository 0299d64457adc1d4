#include "vlr_contextmenu.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dis_displaygl.h"
#include "vlr_render.h"
#include "vlr_xmlutil.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

// Between a menu and one opened beside it, so that their frames do not merge.
constexpr float GAP = 1.0f;

// The left edge of a menu of that width and vertical extent on one side of the first menu of
// the chain (its parent), past every menu of the chain it would lie over there; none when
// that leaves the window.
std::optional<float> besideClearOf(const std::vector<Rectf>& chain, float width, float top, float bottom, bool left,
                                   float room)
{
    const Rectf& parent = chain.front();
    float x = left ? parent.x1 - GAP - width : parent.x2 + GAP;
    // Every step passes one menu for good: x only moves away from the parent.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Rectf& menu : chain) {
            if (!Rectf(x, top, x + width, bottom).overlaps(menu))
                continue;
            x = left ? menu.x1 - GAP - width : menu.x2 + GAP;
            moved = true;
        }
    }
    if (x < 0.0f || x + width > room)
        return std::nullopt;
    return x;
}

} // namespace

Context::Context()
    : mMargin(5.0f), mExtraWidth(20.0f), mItemSpacing(5.0f), mFixedWidth(-1.0f), mHoverItem(-1), mOpenItem(-1)
{
    mType = "context";
    mId = "context";
    mCaption = "context";
    mMaximized = false;
    setColors(PART_BACK, STATE_COLOR, Vector4f(0.0f, 0.0f, 0.0f, 0.8f), Vector4f(0.1f, 0.15f, 0.1f, 0.8f));
    setColors(PART_BACK, STATE_HIGHLIGHT, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Vector4f(1.0f, 1.0f, 1.0f, 0.8f));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_TEXT, STATE_HIGHLIGHT, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), Vector4f(1.0f, 1.0f, 0.7f, 1.0f));
}

Context::~Context() = default;

Control* Context::create()
{
    return new Context();
}

void Context::load(xml::IteratorConst& element)
{
    Control::load(element);
    xml::IteratorConst item = element.getChildren("item");
    while (++item) {
        if (!isElement(&*item))
            continue;
        Context* added = addItem(item->getAttribute("caption"), "");
        added->load(item);
    }
}

bool Context::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event);
}

Rectf Context::getRow(int index)
{
    const Rectf area = getArea();
    const float top = area.y1 + mMargin + static_cast<float>(index) * (mItemSpacing + ROW_HEIGHT);
    return Rectf(area.x1, top, area.x2, top + ROW_HEIGHT);
}

bool Context::covers(Vector2f p)
{
    // p in the coordinates of this menu's parent; the open sub-menus lie over this menu.
    if (getArea().contains(p))
        return true;
    Context* open = getOpenSubMenu();
    if (open == nullptr)
        return false;
    // The way along the open row into its sub-menu, which may lie past the menus of the
    // chain: the pointer crossing them there is on its way, not choosing their rows.
    const Rectf row = getRow(mOpenItem);
    const Rectf sub = open->getArea() + topLeft(getArea());
    if (Rectf(std::min(row.x1, sub.x1), row.y1, std::max(row.x2, sub.x2), row.y2).contains(p))
        return true;
    return open->covers(p - topLeft(getArea()));
}

Rectf Context::getWorkspaceArea()
{
    const Vector2f at = getWorkspacePosition();
    const Rectf area = getArea();
    return Rectf(at.x, at.y, at.x + area.getWidth(), at.y + area.getHeight());
}

std::vector<Rectf> Context::getChainAreas()
{
    std::vector<Rectf> areas{getWorkspaceArea()};
    for (Control* up = mParent; up != nullptr && up->getType() == "context"; up = up->getParent()) {
        auto* menu = dynamic_cast<Context*>(up);
        if (menu == nullptr)
            break;
        areas.push_back(menu->getWorkspaceArea());
    }
    return areas;
}

bool Context::liesOverItsMenus()
{
    auto* menu = dynamic_cast<Context*>(mParent);
    if (menu == nullptr || mParent->getType() != "context")
        return false;
    const Rectf own = getWorkspaceArea();
    const std::vector<Rectf> chain = menu->getChainAreas();
    return std::any_of(chain.begin(), chain.end(), [&](const Rectf& other) { return own.overlaps(other); });
}

Context* Context::getOpenSubMenu()
{
    if (mOpenItem < 0 || mOpenItem >= static_cast<int>(mChild.size()))
        return nullptr;
    return dynamic_cast<Context*>(mChild[mOpenItem]);
}

int Context::handleEvent(Event& event)
{
    int result = 0;
    const int count = static_cast<int>(mChild.size());
    // An open sub-menu is drawn over this menu: where it lies, the pointer is its own, so that
    // crossing into it over this menu's rows does not open another one.
    Context* open = getOpenSubMenu();
    const bool overSubMenu = open != nullptr && open->covers(event.position - topLeft(getArea()));

    if (event.name == "mousemove" && !overSubMenu) {
        mHoverItem = -1;
        for (int i = 0; i < count; ++i) {
            if (!getRow(i).contains(event.position))
                continue;
            mHoverItem = i;
            Context* item = dynamic_cast<Context*>(mChild[i]);
            if (i == mOpenItem || !item || item->getType() != "context")
                continue;
            mOpenItem = -1;
            if (item->getNumChildren() != 0) {
                mOpenItem = i;
                if (!item->getParent())
                    item->setParent(this);
                openSubMenu(*item, static_cast<float>(i) * (mItemSpacing + ROW_HEIGHT), event.absolutePosition);
            }
        }
    }

    if (mOpenItem >= 0 && mOpenItem < count) {
        // The row that owns the open sub-menu stays highlighted.
        mHoverItem = mOpenItem;
        Event local(event);
        local.position -= topLeft(getArea());
        const int subResult = mChild[mOpenItem]->handleEvent(local);
        if (subResult != 0)
            return subResult;
    }

    if (event.name == "mouseup" && event.button == 0 && mHoverItem >= 0 && mHoverItem < count) {
        Event choice;
        choice.name = "context";
        choice.command = mChild[mHoverItem]->getCaption();
        Control* parent = mParent;
        chooseItem(choice);
        if (parent)
            parent->closePopup();
        result = 1;
    }

    if (event.name == "mousedown" && mHoverItem == -1 && mParent)
        mParent->closePopup();

    return result;
}

Vector2f Context::getWorkspacePosition()
{
    // A sub-menu's area is kept in its menu's coordinates, a pop-up's in the workspace's.
    Vector2f position = getPosition();
    if (mParent && mParent->getType() == "context") {
        if (Context* menu = dynamic_cast<Context*>(mParent))
            position += menu->getWorkspacePosition();
    }
    return position;
}

void Context::openSubMenu(Context& item, float rowTop, Vector2f pointer)
{
    // In the style's menu colours, as the workspace styles the pop-up it shows.
    item.applyStyle();
    const Vector2f origin = getWorkspacePosition();
    const float width = getArea().getWidth();
    // Sized, and kept inside the window's height, level with the row.
    item.setPosition(Vector2f(width + GAP, rowTop));
    item.fitToItems(origin);
    const float subWidth = item.getArea().getWidth();
    const float top = item.getArea().y1;
    display::DisplayGL* display = getDisplay();
    const float room = display ? static_cast<float>(display->getWindowMode().width) : 0.0f;
    if (!(room > 0.0f))
        return;

    // Beside this menu, clear of every menu of the chain, so that it hides none of their
    // rows: on the side the chain cascades to (the right for the first sub-menu), else on the
    // other.
    const std::vector<Rectf> chain = getChainAreas();
    const float screenTop = origin.y + top;
    const float screenBottom = screenTop + item.getArea().getHeight();
    bool left = mOpensLeft;
    std::optional<float> clear = besideClearOf(chain, subWidth, screenTop, screenBottom, left, room);
    if (!clear) {
        left = !left;
        clear = besideClearOf(chain, subWidth, screenTop, screenBottom, left, room);
    }
    // Otherwise next to this menu where it fits there, over one of the menus above it.
    const float rightOf = origin.x + width + GAP;
    const float leftOf = origin.x - GAP - subWidth;
    const bool fitsRight = rightOf + subWidth <= room;
    const bool fitsLeft = leftOf >= 0.0f;
    float x;
    if (clear) {
        item.mOpensLeft = left;
        x = *clear;
    } else if (fitsRight || fitsLeft) {
        item.mOpensLeft = fitsLeft && (mOpensLeft || !fitsRight);
        x = item.mOpensLeft ? leftOf : rightOf;
    } else {
        // No room beside it (a window about as narrow as the two menus): against the edge
        // with more room, over part of this menu, where it does not lie under the pointer
        // if either edge allows that, so the pointer can still reach the rest of this menu.
        item.mOpensLeft = origin.x > room - (origin.x + width);
        const auto underPointer = [&](float left) { return pointer.x >= left && pointer.x < left + subWidth; };
        const float atLeft = 0.0f;
        const float atRight = std::max(0.0f, room - subWidth);
        if (underPointer(item.mOpensLeft ? atLeft : atRight) && !underPointer(item.mOpensLeft ? atRight : atLeft))
            item.mOpensLeft = !item.mOpensLeft;
        x = item.mOpensLeft ? atLeft : atRight;
    }
    item.setPosition(Vector2f(x - origin.x, top));
    item.fitToItems(origin);
}

void Context::draw(Rectf own, Rectf parent, Rectf clip)
{
    Render* render = getRender();
    if (!render)
        return;
    useColors(PART_BACK, STATE_COLOR);
    render->fillRect(own, 0);
    useColors(PART_BACK, STATE_BORDER);
    render->drawFrame(own);

    const float rowStep = mItemSpacing + ROW_HEIGHT;
    for (int i = 0; i < static_cast<int>(mChild.size()); ++i) {
        Control* item = mChild[i];
        const float rowTop = own.y1 + mMargin + static_cast<float>(i) * rowStep;
        if (i == mHoverItem) {
            useColors(PART_BACK, STATE_HIGHLIGHT);
            render->fillRect(Rectf(own.x1 + mMargin, rowTop, own.x2 - mMargin, rowTop + ROW_HEIGHT), 0);
        }
        std::string caption = item->getCaption();
        Vector4f color = getColors(PART_TEXT, STATE_COLOR).first;
        if (caption == mSelectedCaption)
            color = getColors(PART_TEXT, STATE_HIGHLIGHT).second;
        if (i == mHoverItem)
            color = getColors(PART_TEXT, STATE_HIGHLIGHT).first;
        render->setColors(color, Render::NONE);
        render->setTextAlign(0);

        const float room = own.getWidth() - 2.0f * mMargin;
        while (!caption.empty() && render->getTextWidth(caption) > room)
            caption.pop_back();
        const float textY = rowTop + 5.0f;
        render->drawText(caption, own.x1 + mMargin, textY);

        if (item->getNumChildren() != 0)
            render->drawText(">", own.x2 - 2.0f * mMargin - render->getTextWidth(">"), textY);
    }

    // The open sub-menu after every row: it lies over this menu where a narrow window puts it
    // there, and then hides that part's rows instead of mixing its captions with them.
    Context* open = getOpenSubMenu();
    if (open == nullptr || open->getNumChildren() == 0)
        return;
    const Rectf menu = getArea() + topLeft(parent);
    const Rectf sub = open->getArea() + topLeft(menu);
    Rectf subClip = clip;
    subClip.intersect(sub);
    if (open->liesOverItsMenus()) {
        ColorPair back = open->getColors(PART_BACK, STATE_COLOR);
        back.first.w = back.second.w = 1.0f;
        render->setColors(back.first, back.second);
        render->fillRect(sub, 0);
    }
    open->draw(sub, menu, subClip);
}

void Context::clearItems()
{
    mHoverItem = -1;
    mOpenItem = -1;
    mSelectedCaption.clear();
    deleteAllControls();
}

Context* Context::addItem(std::string caption, std::string id)
{
    Context* item = new Context();
    item->setCaption(caption);
    item->setId(id);
    addControl(item, -1);
    return item;
}

void Context::setItemCaption(std::string caption, int index)
{
    if (index < 0)
        index = mHoverItem < 0 ? 0 : mHoverItem;
    if (index >= static_cast<int>(mChild.size()))
        return;
    mChild[index]->setCaption(caption);
}

int Context::selectItem(std::string caption)
{
    for (size_t i = 0; i < mChild.size(); ++i) {
        if (mChild[i]->getCaption() == caption) {
            mSelectedCaption = caption;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Context::setFixedWidth(float width)
{
    mFixedWidth = width;
}

void Context::fitToItems(Vector2f offset)
{
    setMaximized(false);
    Render* render = getRender();
    float widest = 0.0f;
    for (Control* item : mChild) {
        const float width = render ? render->getTextWidth(item->getCaption()) : 0.0f;
        if (width > widest)
            widest = width;
    }
    const float count = static_cast<float>(mChild.size());
    const float itemsHeight = count * (mItemSpacing + ROW_HEIGHT) - mItemSpacing;
    Rectf r = getArea();
    r.x2 = r.x1 + 2.0f * mMargin + widest + mExtraWidth;
    r.y2 = r.y1 + 2.0f * mMargin + itemsHeight;
    if (mFixedWidth > 0.0f)
        r.x2 = r.x1 + mFixedWidth;
    if (display::DisplayGL* display = getDisplay()) {
        const display::WindowMode mode = display->getWindowMode();
        const float windowWidth = static_cast<float>(mode.width);
        const float windowHeight = static_cast<float>(mode.height);
        const Rectf onScreen = r + offset;
        // A menu taller than the window starts above its top; one wider than the window starts
        // at its left edge, where its captions begin.
        if (onScreen.y2 > windowHeight)
            r -= Vector2f(0.0f, onScreen.y2 - windowHeight);
        if (windowWidth > 0.0f) {
            if (onScreen.x2 > windowWidth)
                r -= Vector2f(onScreen.x2 - windowWidth, 0.0f);
            const float left = r.x1 + offset.x;
            if (left < 0.0f)
                r += Vector2f(-left, 0.0f);
        }
    }
    setArea(r.x1, r.y1, r.x2, r.y2);
    mOpenItem = -1;
    mHoverItem = -1;
}

void Context::chooseItem(Event event)
{
    Event choice(event);
    choice.command = mCaption + "." + choice.command;
    if (!mParent)
        return;
    if (mParent->getType() == "context") {
        if (Context* menu = dynamic_cast<Context*>(mParent)) {
            menu->chooseItem(choice);
            return;
        }
    }
    mParent->handleEvent(choice);
    mParent->sendCommand(this, choice.command);
}

} // namespace zolvane::velloria
