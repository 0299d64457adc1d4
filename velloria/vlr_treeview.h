// A tree of text items, one row per visible item, indented 10 pixels per level, with a "+"
// or "-" before items that have children. Clicking the marker (or double-clicking a row)
// expands or collapses; clicking elsewhere on a row selects and notifies NOTIFY_TREE.
#pragma once

#include <string>
#include <vector>

#include "vlr_control.h"

namespace zolvane::velloria {

// One item; it owns its children.
struct TreeItem {
    TreeItem() = default;
    TreeItem(const std::string& id, const std::string& text) : id(id), text(text) {}
    ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    // Appends a child, collapsed; the item owns it from now on.
    void addChild(TreeItem* child);

    std::string id;
    std::string text;
    bool collapsed = true;
    int rowHeight = -1; // -1: the font height
    std::vector<TreeItem*> children;
};

class TreeView : public Control {
public:
    // Pixels per level of depth, and between the view's top and its first row.
    static constexpr float INDENT = 10.0f;
    static constexpr float TOP = 3.0f;

    TreeView();
    // Deletes every item it still holds.
    ~TreeView() override;
    Control* create() override;
    // The common attributes, then one top-level item per "item" element ("id", "text",
    // "size"), nested "item" elements as children ("id", "text").
    void load(xml::IteratorConst& element) override;
    void setMaximized(bool maximized) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    // Appends a top-level item, collapsed; the view owns it from now on.
    virtual void addItem(TreeItem* item);
    // Takes a top-level item out; the caller owns it again. Anything else changes nothing.
    virtual void removeItem(TreeItem* item);
    virtual TreeItem* getRoot();
    virtual const TreeItem* getRoot() const;
    virtual TreeItem* getSelected();
    virtual const TreeItem* getSelected() const;
    virtual void handleItemEvent(TreeItem* item, Event& event, int depth);
    virtual void drawItem(TreeItem* item, int depth);

private:
    float getRowHeight(const TreeItem* item);

    TreeItem mRoot;
    TreeItem* mSelected;
    float mRowCursor;
    int mRowCount;
    // A selection was notified: the event pass stops.
    bool mPassEnded;
    // The view's absolute area during a draw pass.
    kelmora::Rectf mDrawArea;
};

} // namespace zolvane::velloria
