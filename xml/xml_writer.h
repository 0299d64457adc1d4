// Text form of tags and documents, appended to a string.
#pragma once

#include <string>

namespace zolvane::xml {

class XmlNode;
class XmlTag;

// One tag and its line end.
void appendTagLine(std::string& out, const XmlTag& tag, bool selfClose);
// The declaration (when it is named "xml"), the root as a start tag and the tree below it.
void appendDocument(std::string& out, const XmlTag& declaration, const XmlNode& root, const std::string& indent);

} // namespace zolvane::xml
