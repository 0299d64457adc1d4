/*
 * Child cursors over an XmlNode. Each cursor holds the parent, an index, before-first and at-end
 * flags, and a name filter. operator++ moves the index to the next matching child. operator->
 * checks the flags and then looks the child up in the parent by index, so children added or
 * removed between steps change what the cursor reaches. Iterator gives write access by casting
 * away const and inserts through XmlNode::addChild, moving its index onto the new child.
 */
#include "xml_iterator.h"

#include "xml_node.h"
#include "zlv_system.h"

#include <ostream>

namespace zolvane::xml {

IteratorConst::IteratorConst() : IteratorConst(nullptr)
{
}

IteratorConst::IteratorConst(const XmlNode* parent, const std::string& searchCriteria)
    : mParent(parent), mIndex(-1), mAtEnd(false), mBeforeFirst(true), mSearchCriteria(searchCriteria)
{
}

bool IteratorConst::operator++()
{
    if (mAtEnd)
        throw Exception("IteratorConst::operator++; Called after last tag!");
    mBeforeFirst = false;
    // A default cursor has no parent and ends on its first step.
    const int size = mParent ? mParent->getNumChildren() : 0;
    if (mIndex + 1 >= size) {
        // Putting the index past the last child makes insert append.
        mIndex = size;
        mAtEnd = true;
        return false;
    }
    if (mSearchCriteria.empty()) {
        ++mIndex;
        return true;
    }
    for (int i = mIndex + 1; i < size; ++i) {
        if (mParent->getChild(i)->getName() == mSearchCriteria) {
            mIndex = i;
            return true;
        }
    }
    // No match leaves mIndex on the last match, so a later insert goes right after that match.
    mAtEnd = true;
    return false;
}

const XmlNode* IteratorConst::current() const
{
    // Children removed since the last step can leave the index out of range.
    if (!mParent || mIndex < 0 || mIndex >= mParent->getNumChildren())
        return nullptr;
    return mParent->getChild(mIndex);
}

const XmlNode* IteratorConst::operator->() const
{
    if (mBeforeFirst)
        throw Exception("IteratorConst::operator->; Can't access before first element!");
    const XmlNode* child = mAtEnd ? nullptr : current();
    if (!child)
        throw Exception("IteratorConst::operator->; Can't access after last element!");
    return child;
}

IteratorConst IteratorConst::getChildren(const std::string& searchCriteria) const
{
    return IteratorConst(operator->(), searchCriteria);
}

Iterator::Iterator() : IteratorConst()
{
}

Iterator::Iterator(XmlNode* parent, const std::string& searchCriteria) : IteratorConst(parent, searchCriteria)
{
}

XmlNode* Iterator::operator->() const
{
    if (mBeforeFirst)
        throw Exception("XmlParser::Iterator::operator->; Can't access before first element, try operator++ first!");
    const XmlNode* child = mAtEnd ? nullptr : current();
    if (!child)
        throw Exception(
            "XmlParser::Iterator::operator->; Can't access after last element, no Tags matching searchCriteria?");
    // An Iterator is only ever built over a writable parent.
    return const_cast<XmlNode*>(child);
}

XmlNode* Iterator::getParent() const
{
    return const_cast<XmlNode*>(mParent);
}

Iterator Iterator::getChildren(const std::string& searchCriteria) const
{
    return Iterator(operator->(), searchCriteria);
}

Iterator Iterator::insert(const XmlTag& tag)
{
    XmlNode* parent = getParent();
    if (!parent)
        throw Exception("XmlParser::Iterator::insert; No parent node!");
    // After the end, or after children were removed, the new child goes last.
    const int size = parent->getNumChildren();
    // Before the first step mIndex is -1, so the new child goes first. On child 2 of 5 it goes to
    // 3; after the end (index 5) it goes to 5, the last place.
    int position = mIndex + 1;
    if (position > size)
        position = size;
    Iterator children = parent->addChild(tag, position);
    mIndex = position;
    mBeforeFirst = false;
    // Stepping resumes from the new child.
    mAtEnd = false;
    return children;
}

void Iterator::setParentTag(const XmlTag& tag)
{
    XmlNode* parent = getParent();
    if (!parent)
        throw Exception("XmlParser::Iterator::setParentTag; No parent node!");
    *parent = tag;
}

std::ostream& operator<<(std::ostream& out, const IteratorConst& cursor)
{
    // Throws like operator-> before the first step or after the end.
    cursor->write(out, true);
    return out;
}

} // namespace zolvane::xml
