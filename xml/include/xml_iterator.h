// Cursors over the children of one node. A cursor starts before the first child and
// steps with operator++; it owns nothing and dies with the node it walks.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace zolvane::xml {

class XmlNode;
class XmlTag;

// Read-only cursor; a default one (no parent) finds nothing.
class IteratorConst {
public:
    IteratorConst();
    explicit IteratorConst(const XmlNode* parent, const std::string& searchCriteria = std::string());

    // Steps to the next child whose name equals the criteria (any child when empty);
    // false at the end. Stepping again after the end throws.
    bool operator++();
    // The current child; both throw before the first step and after the end.
    const XmlNode* operator->() const;
    const XmlNode& operator*() const { return *operator->(); }

    const XmlNode* getParent() const { return mParent; }
    // A cursor over the current child's children.
    IteratorConst getChildren(const std::string& searchCriteria = std::string()) const;

protected:
    // The current child without the state checks, or null when there is none.
    const XmlNode* current() const;

    const XmlNode* mParent;
    int32_t mIndex;
    bool mAtEnd;
    bool mBeforeFirst;
    std::string mSearchCriteria;
};

// Writable cursor (XmlParser::Iterator): write access to the children and the parent, and insertion.
class Iterator : public IteratorConst {
public:
    Iterator();
    explicit Iterator(XmlNode* parent, const std::string& searchCriteria = std::string());

    XmlNode* operator->() const;
    XmlNode& operator*() const { return *operator->(); }
    XmlNode* getParent() const;
    Iterator getChildren(const std::string& searchCriteria = std::string()) const;

    // Inserts a copy of the tag right after the current child (first when the cursor has not
    // stepped yet), makes it the current child and returns a cursor over its children.
    Iterator insert(const XmlTag& tag);
    // Replaces the parent's tag data; its children stay.
    void setParentTag(const XmlTag& tag);
};

// Writes the cursor's current child as one tag line.
std::ostream& operator<<(std::ostream& out, const IteratorConst& cursor);

} // namespace zolvane::xml
