#include "xml_writer.h"

#include "xml_node.h"
#include "xml_reader.h"
#include "zlv_system.h"

namespace zolvane::xml {

namespace {

// Values are short: a plain loop beats a library call here.
bool contains(const std::string& text, char c)
{
    for (char byte : text)
        if (byte == c)
            return true;
    return false;
}

// Values are written unescaped. One holding a double quote but no apostrophe goes between
// apostrophes, which the reader takes as well, so the file still reads back.
char quoteFor(const std::string& value)
{
    return contains(value, '"') && !contains(value, '\'') ? '\'' : '"';
}

void appendAttributes(std::string& out, const XmlTag::Attributes& attributes)
{
    for (const XmlTag::Attribute& attribute : attributes) {
        const char quote = quoteFor(attribute.second);
        out += ' ';
        out += attribute.first;
        out += '=';
        out += quote;
        out += attribute.second;
        out += quote;
    }
}

bool isWord(const std::string& value)
{
    for (char c : value)
        if (!(XmlReader::byteClass(c) & BYTE_WORD))
            return false;
    return true;
}

// Words stay bare; any other value is quoted, or it would read back as other words or as
// bytes the reader refuses inside "<!" tags. The value of an empty name is quoted, or it would
// read back as a name; an empty value is quoted unless it is the last, or the next word
// would become it.
void appendExclaimWords(std::string& out, const XmlTag::Attributes& attributes)
{
    // "<!--" would start a comment.
    if (!attributes.empty() && attributes.front().first.compare(0, 2, "--") == 0)
        out += ' ';
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const XmlTag::Attribute& attribute = attributes[i];
        if (i > 0)
            out += ' ';
        out += attribute.first;
        out += ' ';
        const bool last = i + 1 == attributes.size();
        if (isWord(attribute.second) && !attribute.first.empty() && (!attribute.second.empty() || last)) {
            out += attribute.second;
        } else {
            const char quote = quoteFor(attribute.second);
            out += quote;
            out += attribute.second;
            out += quote;
        }
    }
}

void appendIndent(std::string& out, const std::string& indent, int depth)
{
    if (indent.size() == 1) {
        out.append(static_cast<std::size_t>(depth), indent[0]);
        return;
    }
    for (int i = 0; i < depth; ++i)
        out += indent;
}

void appendEndTag(std::string& out, const std::string& name)
{
    out += "</";
    out += name;
    out += ">\n";
}

// A closed element without attributes named like its parent would end the parent when read
// back, so it is written as a start tag and an end tag.
bool endsParentWhenSelfClosed(const XmlNode& child, const XmlNode& parent)
{
    return child.getType() == XmlTag::TAGTYPE_ELEMENT && child.isClosed() && child.getAttributes().empty() &&
           child.getName() == parent.getName();
}

void appendChildren(std::string& out, const XmlNode& node, int depth, const std::string& indent)
{
    const int count = node.getNumChildren();
    // A text is written as it is, right before the next tag: the reader skips the white space
    // in front of a text and keeps all up to the next '<', so it reads back the same text.
    bool afterText = false;
    for (int i = 0; i < count; ++i) {
        const XmlNode& child = *node.getChild(i);
        if (!afterText)
            appendIndent(out, indent, depth);
        afterText = child.getType() == XmlTag::TAGTYPE_TEXT;
        if (afterText) {
            out += child.getName();
        } else if (endsParentWhenSelfClosed(child, node)) {
            appendTagLine(out, child, false);
            appendIndent(out, indent, depth);
            appendEndTag(out, child.getName());
        } else {
            appendTagLine(out, child, true);
            if (!child.isClosed())
                appendChildren(out, child, depth + 1, indent);
        }
    }
    if (!afterText)
        appendIndent(out, indent, depth - 1);
    appendEndTag(out, node.getName());
}

} // namespace

void appendTagLine(std::string& out, const XmlTag& tag, bool selfClose)
{
    switch (tag.getType()) {
    case XmlTag::TAGTYPE_ELEMENT:
        out += '<';
        out += tag.getName();
        appendAttributes(out, tag.getAttributes());
        out += tag.isClosed() && selfClose ? "/>\n" : ">\n";
        return;
    case XmlTag::TAGTYPE_COMMENT:
        out += "<!--";
        out += tag.getName();
        out += "-->\n";
        return;
    case XmlTag::TAGTYPE_PROCESSING:
        out += "<?";
        out += tag.getName();
        appendAttributes(out, tag.getAttributes());
        out += "?>\n";
        return;
    case XmlTag::TAGTYPE_SPECIAL_EXCLAIM:
        out += "<!";
        appendExclaimWords(out, tag.getAttributes());
        out += ">\n";
        return;
    case XmlTag::TAGTYPE_TEXT:
        out += tag.getName();
        out += '\n';
        return;
    case XmlTag::TAGTYPE_CDATA:
        // The engine rewrites the author's files from its destructor: this must not throw.
        out += "<![CDATA[";
        out += tag.getName();
        out += "]]>\n";
        return;
    }
    throw Exception("XmlTag::write; Unknown tagtype!");
}

void appendDocument(std::string& out, const XmlTag& declaration, const XmlNode& root, const std::string& indent)
{
    if (declaration.getName() == "xml") {
        appendTagLine(out, declaration, true);
        out += '\n';
    }
    appendTagLine(out, root, false);
    appendChildren(out, root, 1, indent);
}

} // namespace zolvane::xml
