#include "xml_node.h"

#include "zlv_system.h"

#include <algorithm>
#include <memory>

namespace zolvane::xml {

XmlNode::XmlNode(XmlNode* parent) : mParent(parent)
{
}

XmlNode::XmlNode(const XmlTag& tag, XmlNode* parent) : XmlTag(tag), mParent(parent)
{
}

XmlNode::~XmlNode()
{
    leaveParent();
    deleteChildren();
}

XmlNode& XmlNode::operator=(const XmlTag& tag)
{
    XmlTag::operator=(tag);
    return *this;
}

void XmlNode::throwNoChild(int index) const
{
    throw Exception("getChild(%d); Index out of range in '%s'", index, getName().c_str());
}

IteratorConst XmlNode::getChildren(const std::string& searchCriteria) const
{
    return IteratorConst(this, searchCriteria);
}

Iterator XmlNode::getChildren(const std::string& searchCriteria)
{
    return Iterator(this, searchCriteria);
}

Iterator XmlNode::addChild(const XmlTag& tag, int position)
{
    if (position < -1 || position > getNumChildren())
        throw Exception("addChild(%d); Position out of range in '%s'", position, getName().c_str());
    auto child = std::make_unique<XmlNode>(tag, this);
    if (position == -1)
        mChildren.push_back(child.get());
    else
        mChildren.insert(mChildren.begin() + position, child.get());
    setClosed(false);
    return Iterator(child.release());
}

int XmlNode::detachChild(XmlNode* child)
{
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end())
        throw Exception("detachChild(%p); No such child in '%s'", static_cast<void*>(child), getName().c_str());
    int index = static_cast<int>(found - mChildren.begin());
    mChildren.erase(found);
    // A detached child no longer points at us, so deleting it later never reaches back here.
    if (child->mParent == this)
        child->mParent = nullptr;
    return index;
}

void XmlNode::clear()
{
    XmlTag::clear();
    leaveParent();
    deleteChildren();
}

void XmlNode::leaveParent() noexcept
{
    if (!mParent)
        return;
    // A node made with a parent but never added is not among its children: only the link goes.
    std::vector<XmlNode*>& siblings = mParent->mChildren;
    auto found = std::find(siblings.begin(), siblings.end(), this);
    if (found != siblings.end())
        siblings.erase(found);
    mParent = nullptr;
}

void XmlNode::deleteChildren() noexcept
{
    for (XmlNode* child : mChildren) {
        // Unlinked first, so the child does not search our list while it dies.
        child->mParent = nullptr;
        delete child;
    }
    mChildren.clear();
}

} // namespace zolvane::xml
