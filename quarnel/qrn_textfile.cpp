/*
 * Wraps a text in an in-memory file object and parses such a file's bytes as XML. An empty text
 * gives a null data pointer with size zero instead of an allocation.
 */
#include "qrn_textfile.h"

#include <algorithm>

#include "xml_parser.h"

namespace zolvane::quarnel {

am::File makeTextFile(const std::string& name, const std::string& text)
{
    unsigned char* data = nullptr;
    if (!text.empty()) {
        data = new unsigned char[text.size()];
        std::copy(text.begin(), text.end(), data);
    }
    return am::File(new am::FileObject(name, data, static_cast<int32_t>(text.size())));
}

void parseFile(xml::XmlParser& document, const am::File& file)
{
    document.parse(reinterpret_cast<const char*>(file->getData()), static_cast<size_t>(file->getSize()));
}

} // namespace zolvane::quarnel
