// Reads tags from the byte cursor and builds the document tree.
#pragma once

#include "xml_reader.h"
#include "xml_tag.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace zolvane {
class Exception;
}

namespace zolvane::xml {

class XmlNode;
class XmlParser;

class XmlDocumentReader {
public:
    // Elements nested deeper than this fail instead of exhausting the stack.
    static constexpr int kMaxDepth = 1000;

    XmlDocumentReader(const char* data, std::size_t size);

    void readDocument(XmlParser& document);

private:
    void readContent(XmlNode& parent, int depth);
    // One tag below a parent; true when it ends the parent's content.
    bool readChildTag(const std::string& parentName, int childDepth);
    // One tag before the root.
    void readTopTag();
    [[noreturn]] void throwWithPosition(const Exception& inner) const;

    void readTag();
    void readElement();
    void readComment();
    void readProcessing();
    void readSpecialExclaim();
    void readCData();
    void readAttribute(bool requireEquals);
    // Keeps the attribute just read (at mAttributeCount), replacing an earlier one of its name.
    void keepAttribute();
    // Moves the tag just read into a tag of the tree.
    void moveInto(XmlTag& tag);

    XmlReader mReader;

    // The tag being read. Attribute strings keep their storage from tag to tag.
    XmlTag::TagType mType;
    bool mClosed;
    std::string mName;
    std::vector<XmlTag::Attribute> mAttributes;
    std::size_t mAttributeCount;
    // Name lookup for tags with many attributes, so they do not take quadratic time.
    std::unordered_map<std::string, std::size_t> mAttributeIndex;
};

} // namespace zolvane::xml
