/*
 * Shows a tree of TreeItem nodes below an invisible root, one row for each item whose ancestors
 * are all expanded, and turns mouse presses into expanding, collapsing or selecting. Drawing and
 * event handling walk the tree in the same depth-first order and share mRowCursor, the running sum
 * of row heights, so a press is matched against the rows at the heights where they were drawn.
 * Items own their children, and the view owns its top-level items through mRoot. removeItem clears
 * the selection when it lies in the removed subtree. load builds items from XML and adds them as
 * addItem does.
 */
#include "vlr_treeview.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "vlr_events.h"
#include "vlr_render.h"
#include "vlr_xmlutil.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

// Whether item is node or lies below it.
bool contains(const TreeItem* node, const TreeItem* item)
{
    if (node == item)
        return true;
    // Searches every level depth first, so removeItem clears a selection anywhere in the removed
    // subtree, not only when the removed item itself is selected.
    for (const TreeItem* child : node->children)
        if (contains(child, item))
            return true;
    return false;
}

// One item and, recursively, its "item" children (id and text only).
TreeItem* loadItem(const xml::IteratorConst& element)
{
    const xml::XmlNode* node = &*element;
    auto* item = new TreeItem(node->getAttribute("id"), node->getAttribute("text"));
    xml::IteratorConst child = element.getChildren("item");
    // Each nested element goes through loadItem again, so nesting of any depth is read; nested
    // items never read "size" and keep rowHeight at -1.
    while (++child)
        if (isElement(&*child))
            item->addChild(loadItem(child));
    return item;
}

} // namespace

// Only direct children are deleted here; each child's destructor deletes its own subtree in turn,
// and the set guards only against repeats within this one list.
TreeItem::~TreeItem()
{
    // An item added twice is still deleted once.
    std::set<TreeItem*> seen;
    for (TreeItem* child : children)
        if (seen.insert(child).second)
            delete child;
}

void TreeItem::addChild(TreeItem* child)
{
    // A null child is ignored and never enters the list.
    if (!child)
        return;
    // Every new child starts collapsed, whatever its flag said before, so an added or loaded
    // subtree shows only its top row until it is expanded.
    child->collapsed = true;
    children.push_back(child);
}

TreeView::TreeView() : mSelected(nullptr), mRowCursor(0.0f), mRowCount(0), mPassEnded(false)
{
    mType = "treeview";
    mId = "treeview";
    mMaximized = true;
    // Draw and handleEvent start from the root's children, so the top level shows whatever this
    // flag says; the root's own row is never drawn.
    mRoot.collapsed = false;
    // Of this pair, drawItem uses the first colour for odd rows and the second for even ones.
    setColors(PART_BACK, STATE_COLOR, Vector4f(0, 0, 0, 0.1f), Vector4f(0, 0, 0, 0.3f));
    // Only the first pushed colour is replaced; a selected row always uses it, and the second
    // keeps its default.
    setColors(PART_BACK, STATE_PUSHED, Vector4f(1, 1, 1, 0.8f), getColors(PART_BACK, STATE_PUSHED).second);
    setColors(PART_TEXT, STATE_COLOR, Vector4f(1, 1, 1, 1), Vector4f(0.76f, 0.76f, 0.76f, 1));
    setColors(PART_TEXT, STATE_PUSHED, Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1));
}

TreeView::~TreeView() = default;

Control* TreeView::create()
{
    return new TreeView();
}

void TreeView::load(xml::IteratorConst& element)
{
    Control::load(element);
    xml::IteratorConst child = element.getChildren("item");
    while (++child) {
        const xml::XmlNode* node = &*child;
        if (!isElement(node))
            continue;
        TreeItem* item = loadItem(child);
        // The emptiness test keeps a missing "size" from being parsed, leaving rowHeight at -1
        // (the font height).
        const std::string& size = node->getAttribute("size");
        if (!size.empty()) {
            // Truncated toward zero; a size no int can hold keeps the font height.
            const float height = node->getAttributeFloat("size");
            // Casting a float that int cannot hold is undefined, so the range and finiteness are
            // checked before the cast; "18.7" becomes 18.
            if (std::isfinite(height) && height > -2147483648.0f && height < 2147483648.0f)
                item->rowHeight = static_cast<int>(height);
        }
        addItem(item);
    }
}

void TreeView::setMaximized(bool maximized)
{
    Control::setMaximized(maximized);
}

void TreeView::addItem(TreeItem* item)
{
    mRoot.addChild(item);
}

void TreeView::removeItem(TreeItem* item)
{
    auto& top = mRoot.children;
    // An item that is not a top-level child returns before anything changes, including the
    // selection.
    if (std::find(top.begin(), top.end(), item) == top.end())
        return;
    // Erases every copy of the pointer, in case the item was added more than once.
    top.erase(std::remove(top.begin(), top.end(), item), top.end());
    // The caller may delete it now: the view keeps no pointer into it.
    if (mSelected && contains(item, mSelected))
        mSelected = nullptr;
}

TreeItem* TreeView::getRoot()
{
    return &mRoot;
}

const TreeItem* TreeView::getRoot() const
{
    return &mRoot;
}

TreeItem* TreeView::getSelected()
{
    return mSelected;
}

const TreeItem* TreeView::getSelected() const
{
    return mSelected;
}

float TreeView::getRowHeight(const TreeItem* item)
{
    // Only -1 means the font height; any other value, zero or negative included, is used as given.
    if (item->rowHeight != -1)
        return static_cast<float>(item->rowHeight);
    Render* render = getRender();
    // Without a renderer every font-height row measures 0, so those rows all share the same top.
    return render ? render->getFontHeight() : 0.0f;
}

int TreeView::handleEvent(Event& event)
{
    const int result = Control::handleEvent(event);
    // Both are reset before each pass: row tops count from the first row again, and a selection
    // made by an earlier event must not stop this one.
    mRowCursor = 0.0f;
    mPassEnded = false;
    for (size_t i = 0; i < mRoot.children.size() && !mPassEnded; ++i)
        handleItemEvent(mRoot.children[i], event, 0);
    return result;
}

void TreeView::handleItemEvent(TreeItem* item, Event& event, int depth)
{
    // The height is added even for events other than "mousedown", so the walk keeps the same
    // cursor as drawItem.
    const float h = getRowHeight(item);
    if (event.name == "mousedown") {
        // A row's top is TOP plus the heights of the visible rows before it; with a 16-pixel font
        // the first row spans 3 to 19 and the second 19 to 35.
        const float top = TOP + mRowCursor;
        // The row spans the view's whole width from 0, in coordinates relative to the view, unlike
        // drawItem's absolute ones.
        const Rectf row(0.0f, top, getArea().getWidth(), top + h);
        if (row.contains(event.position)) {
            Render* render = getRender();
            // The marker starts where drawItem draws it: TOP plus 10 pixels per level, so at depth
            // 2 it starts at x 23.
            const float x = TOP + static_cast<float>(depth) * INDENT;
            // A leaf gets a zero-width marker area, since it has no marker.
            const float markerWidth = (!item->children.empty() && render) ? render->getTextWidth(std::string(1, '\xff'))
                                                                          : 0.0f;
            const Rectf marker(x, top, x + markerWidth, top + h);
            // A double click anywhere on the row toggles instead of selecting; toggling a leaf
            // changes nothing drawn, as it has no children to show.
            if (marker.contains(event.position) || event.doubleClick) {
                item->collapsed = !item->collapsed;
            } else {
                mSelected = item;
                // The owner may rebuild the tree in its callback: nothing here is touched
                // afterwards (a press hits one row only).
                mPassEnded = true;
                notify(NOTIFY_TREE);
                return;
            }
        }
    }
    // The cursor advances after the test, so the children's rows start below this one.
    mRowCursor += h;
    // A collapsed item's subtree adds no rows, for hit testing as for drawing.
    if (item->collapsed)
        return;
    for (size_t i = 0; i < item->children.size() && !mPassEnded; ++i)
        handleItemEvent(item->children[i], event, depth + 1);
}

void TreeView::draw(Rectf own, Rectf parent, Rectf clip)
{
    Render* render = getRender();
    if (render) {
        // Both restart each draw, so the alternation begins again with the first visible row.
        mRowCount = 0;
        mRowCursor = 0.0f;
        // Kept for drawItem, which places rows from the absolute area given to this draw.
        mDrawArea = own;
        render->setTextAlign(0);
        for (size_t i = 0; i < mRoot.children.size(); ++i)
            drawItem(mRoot.children[i], 0);
    }
    Control::draw(own, parent, clip);
}

void TreeView::drawItem(TreeItem* item, int depth)
{
    Render* render = getRender();
    if (!render)
        return;
    const Rectf& a = mDrawArea;
    const float h = getRowHeight(item);
    const bool selected = item == mSelected;
    // Absolute row top: the view's top edge, plus TOP, plus the heights of the visible rows above.
    const float top = a.y1 + mRowCursor + TOP;

    const ColorPair& back = getColors(PART_BACK, selected ? STATE_PUSHED : STATE_COLOR);
    // The first visible row (count 0) takes the second colour and the next one the first,
    // alternating; a selected row always takes the first colour of the pushed pair.
    render->setColors(selected || mRowCount % 2 == 1 ? back.first : back.second, Render::NONE);
    render->fillRect(Rectf(a.x1, top, a.x2, top + h), 0);

    // x matches the marker hit area in handleItemEvent; y is half a font height below the row top,
    // whatever rowHeight says.
    const Vector2f p(a.x1 + static_cast<float>(depth) * INDENT + TOP, top + render->getFontHeight() / 2.0f);
    const std::string marker = item->collapsed ? "+" : "-";
    const int state = selected ? STATE_PUSHED : STATE_COLOR;
    // Only items with children draw the marker, in the second colour of the text pair.
    if (!item->children.empty()) {
        render->setColors(getColors(PART_TEXT, state).second, Render::NONE);
        render->drawText(marker, p.x, p.y);
    }
    render->setColors(getColors(PART_TEXT, state).first, Render::NONE);
    // The text is shifted by the marker's width even for a leaf, which draws none, so a leaf's
    // text starts about where the text of a sibling with children does.
    render->drawText(item->text, p.x + render->getTextWidth(marker), p.y);

    // The cursor and row count advance just as in handleItemEvent, so hit testing finds the rows
    // where they were drawn.
    mRowCursor += h;
    ++mRowCount;
    if (item->collapsed)
        return;
    for (size_t i = 0; i < item->children.size(); ++i)
        drawItem(item->children[i], depth + 1);
}

} // namespace zolvane::velloria
