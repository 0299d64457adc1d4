// Text documents as whole-file handles, for the engine's reads and atomic writes.
#pragma once

#include <string>

#include "am_file.h"

namespace zolvane::xml {
class XmlParser;
}

namespace zolvane::quarnel {

// A file of that name holding the text's bytes (no terminating zero).
am::File makeTextFile(const std::string& name, const std::string& text);
// Parses the file's bytes into the document; throws zolvane::Exception for malformed XML.
void parseFile(xml::XmlParser& document, const am::File& file);

} // namespace zolvane::quarnel
