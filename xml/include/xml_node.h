// A tree node: its tag data, the children it owns and a link to its parent.
#pragma once

#include "xml_iterator.h"
#include "xml_tag.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zolvane::xml {

class XmlNode : public XmlTag {
public:
    // Neither constructor adds the node to the parent's children; addChild does.
    explicit XmlNode(XmlNode* parent = nullptr);
    XmlNode(const XmlTag& tag, XmlNode* parent);
    // Leaves the parent (if it holds this node) and deletes the subtree.
    ~XmlNode();

    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    // Replaces the tag data only.
    XmlNode& operator=(const XmlTag& tag);

    int getNumChildren() const { return static_cast<int>(mChildren.size()); }
    // index must lie in 0 .. getNumChildren() - 1; any other throws.
    const XmlNode* getChild(int index) const
    {
        if (index < 0 || index >= getNumChildren())
            throwNoChild(index);
        return mChildren[static_cast<std::size_t>(index)];
    }
    XmlNode* getChild(int index)
    {
        if (index < 0 || index >= getNumChildren())
            throwNoChild(index);
        return mChildren[static_cast<std::size_t>(index)];
    }

    IteratorConst getChildren(const std::string& searchCriteria = std::string()) const;
    Iterator getChildren(const std::string& searchCriteria = std::string());

    // Inserts a copy of the tag before the child at position (-1 or the count appends) and
    // returns a cursor over the new child's children. This node is no longer closed.
    Iterator addChild(const XmlTag& tag, int position = -1);
    // Removes the child without deleting it and returns the index it had.
    int detachChild(XmlNode* child);

    XmlNode* getParent() { return mParent; }
    const XmlNode* getParent() const { return mParent; }
    void setParent(XmlNode* parent) { mParent = parent; }

    // Default tag data, out of the parent, no children.
    void clear();

private:
    friend class XmlDocumentReader;

    [[noreturn]] void throwNoChild(int index) const;
    // Drops the link to the parent; a parent that does not hold this node is left alone.
    void leaveParent() noexcept;
    void deleteChildren() noexcept;

    std::vector<XmlNode*> mChildren;
    XmlNode* mParent;
};

} // namespace zolvane::xml
