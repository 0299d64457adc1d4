// Parses the input; when it parses, writes it and parses the written text again. The second
// read must succeed and give the same tree, texts included; only a nameless element whose
// first attribute name starts like an element name (only "<//x=...>" makes one) reads back
// with the start of that attribute as its name.
#include "xml_parser.h"
#include "zlv_system.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using zolvane::xml::XmlNode;
using zolvane::xml::XmlParser;
using zolvane::xml::XmlTag;

namespace {

[[noreturn]] void fail(const char* what, const std::string& written)
{
    std::fprintf(stderr, "round trip broken: %s\n--- written ---\n%s\n", what, written.c_str());
    std::abort();
}

bool nameShifts(const XmlNode& node)
{
    if (node.getType() != XmlTag::TAGTYPE_ELEMENT || !node.getName().empty() || node.getAttributes().empty())
        return false;
    const std::string& name = node.getAttributes().front().first;
    return !name.empty() && (std::isalnum(static_cast<unsigned char>(name[0])) || name[0] == ':');
}

void compare(const XmlNode& first, const XmlNode& second, const std::string& written)
{
    if (first.getType() != second.getType() || first.isClosed() != second.isClosed())
        fail("kind or closed flag", written);
    if (!nameShifts(first) && first.getAttributes() != second.getAttributes())
        fail("attributes", written);
    if (first.getType() == XmlTag::TAGTYPE_TEXT) {
        if (second.getName() != first.getName())
            fail("text", written);
    } else if (!nameShifts(first) && first.getName() != second.getName()) {
        fail("name", written);
    }
    if (first.getNumChildren() != second.getNumChildren())
        fail("number of children", written);
    for (int i = 0; i < first.getNumChildren(); ++i)
        compare(*first.getChild(i), *second.getChild(i), written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlParser document;
    try {
        document.parse(reinterpret_cast<const char*>(data), size);
    } catch (const zolvane::Exception&) {
        return 0;
    }
    std::string written;
    document.write(written, "\t");

    XmlParser again;
    try {
        again.parse(written);
    } catch (const zolvane::Exception& e) {
        fail(e.what(), written);
    }
    compare(document, again, written);
    if (document.getDeclaration().getAttributes() != again.getDeclaration().getAttributes())
        fail("declaration", written);
    return 0;
}
