#include "vlr_contextmenu.h"

#include "dis_displaygl.h"
#include "vlr_render.h"
#include "vlr_xmlutil.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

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

int Context::handleEvent(Event& event)
{
    int result = 0;
    const int count = static_cast<int>(mChild.size());

    if (event.name == "mousemove") {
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
                openSubMenu(*item, static_cast<float>(i) * (mItemSpacing + ROW_HEIGHT));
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

void Context::openSubMenu(Context& item, float rowTop)
{
    // Right of this menu, level with the row; where that runs past the window's right edge,
    // left of it. fitToItems keeps it inside the window from there.
    // In the style's menu colours, as the workspace styles the pop-up it shows.
    item.applyStyle();
    const Vector2f origin = getWorkspacePosition();
    const float width = getArea().getWidth();
    item.setPosition(Vector2f(width + 1.0f, rowTop));
    item.fitToItems(origin);
    const float subWidth = item.getArea().getWidth();
    if (item.getArea().x1 < width + 1.0f) {
        item.setPosition(Vector2f(-subWidth - 1.0f, rowTop));
        item.fitToItems(origin);
    }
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

        if (item->getNumChildren() == 0)
            continue;
        render->drawText(">", own.x2 - 2.0f * mMargin - render->getTextWidth(">"), textY);
        if (i != mOpenItem)
            continue;
        const Rectf menu = getArea() + topLeft(parent);
        const Rectf sub = item->getArea() + topLeft(menu);
        Rectf subClip = clip;
        subClip.intersect(sub);
        item->draw(sub, menu, subClip);
    }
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
