// One XML document: the root node and the "xml" declaration read before it.
#pragma once

#include "xml_node.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace zolvane::xml {

class XmlParser : public XmlNode {
public:
    using Iterator = xml::Iterator;

    XmlParser();

    const XmlTag& getDeclaration() const { return mDeclaration; }

    // Clears the root (tag data and children) so the document can parse again.
    void clear();

    // Reads a whole document from memory; a document parses once until cleared.
    // Throws zolvane::Exception with the position of the failing tag.
    void parse(const char* data, std::size_t size);
    void parse(const std::string& text);

    // Writes the document; indent is repeated once per nesting level.
    void write(std::ostream& out, const std::string& indent) const;
    // Replaces the string's content with the written document.
    void write(std::string& out, const std::string& indent) const;

private:
    friend class XmlDocumentReader;

    XmlTag mDeclaration;
};

} // namespace zolvane::xml
