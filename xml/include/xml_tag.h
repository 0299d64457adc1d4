// One XML tag as a value: kind, closed flag, name and ordered string attributes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace zolvane::xml {

class XmlDocumentReader;

class XmlTag {
public:
    enum TagType : int32_t {
        TAGTYPE_ELEMENT = 0,         // start, self-closed or end tag; name = element name
        TAGTYPE_COMMENT = 1,         // name = the comment's text
        TAGTYPE_PROCESSING = 2,      // name = target, attributes = pseudo-attributes
        TAGTYPE_SPECIAL_EXCLAIM = 3, // any other "<!" tag; attributes = its words
        TAGTYPE_TEXT = 4,            // name = the character data
        TAGTYPE_CDATA = 5,           // name = the section's content
    };

    using Attribute = std::pair<std::string, std::string>;
    using Attributes = std::vector<Attribute>;

    // An element, closed, with an empty name and no attributes.
    XmlTag();
    explicit XmlTag(const std::string& name);

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    TagType getType() const { return mType; }
    bool isClosed() const { return mClosed; }
    void setClosed(bool closed) { mClosed = closed; }
    const Attributes& getAttributes() const { return mAttributes; }

    // Back to the default tag.
    void clear();

    // The first attribute of that name; a shared empty string when there is none.
    const std::string& getAttribute(const std::string& name) const;
    // A missing attribute and an empty one are the same to every reader.
    bool hasAttribute(const std::string& name) const;
    // strtol with base 0, clamped to the int range; missing or non-numeric gives 0.
    int getAttributeInt(const std::string& name) const;
    // atof narrowed to float; missing or non-numeric gives 0.
    float getAttributeFloat(const std::string& name) const;

    // Replaces the value of an existing attribute in place, else appends the pair.
    void setAttribute(const std::string& name, const std::string& value);
    void setAttribute(const std::string& name, const char* value) { setAttribute(name, std::string(value)); }
    // "%0d".
    void setAttribute(const std::string& name, int value);
    void setAttribute(const std::string& name, unsigned int value) { setAttribute(name, static_cast<int>(value)); }
    // "%.6g"; floats widen to double.
    void setAttribute(const std::string& name, double value);

    // The tag as one line; closed elements are written self-closed only when selfClose is set.
    void write(std::ostream& out, bool selfClose) const;

private:
    friend class XmlDocumentReader;

    TagType mType;
    bool mClosed;
    std::string mName;
    Attributes mAttributes;
};

// Writes the tag with self-closing allowed.
std::ostream& operator<<(std::ostream& out, const XmlTag& tag);

} // namespace zolvane::xml
