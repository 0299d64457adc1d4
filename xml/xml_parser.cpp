/*
 * XmlParser is itself the root node of the tree. Parsing hands the bytes to an XmlDocumentReader,
 * which fills this node and its declaration. Writing renders the declaration and tree through
 * appendDocument.
 */
#include "xml_parser.h"

#include "xml_document_reader.h"
#include "xml_writer.h"

#include <ostream>

namespace zolvane::xml {

XmlParser::XmlParser() : XmlNode(nullptr)
{
}

void XmlParser::clear()
{
    XmlNode::clear();
}

void XmlParser::parse(const char* data, std::size_t size)
{
    XmlDocumentReader reader(data, size);
    reader.readDocument(*this);
}

void XmlParser::parse(const std::string& text)
{
    parse(text.data(), text.size());
}

void XmlParser::write(std::ostream& out, const std::string& indent) const
{
    std::string text;
    write(text, indent);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void XmlParser::write(std::string& out, const std::string& indent) const
{
    std::string text;
    text.reserve(out.capacity());
    appendDocument(text, mDeclaration, *this, indent);
    // The text is built in a separate string and swapped in, so out is replaced rather than
    // appended to.
    out.swap(text);
}

} // namespace zolvane::xml
