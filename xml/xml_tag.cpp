/*
 * XmlTag holds a tag type, a closed flag, a name and an ordered list of name/value pairs. Lookups
 * scan the list linearly. Setters overwrite the first pair with a matching name or append a new
 * one, so the order is kept. Numeric values go through C parsing and formatting. Writing goes
 * through appendTagLine.
 */
#include "xml_tag.h"

#include "xml_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace zolvane::xml {

XmlTag::XmlTag() : mType(TAGTYPE_ELEMENT), mClosed(true)
{
}

XmlTag::XmlTag(const std::string& name) : mType(TAGTYPE_ELEMENT), mClosed(true), mName(name)
{
}

void XmlTag::clear()
{
    mType = TAGTYPE_ELEMENT;
    mClosed = true;
    mName.clear();
    mAttributes.clear();
}

const std::string& XmlTag::getAttribute(const std::string& name) const
{
    // A missing name returns a reference to this one static empty string, so the reference stays
    // valid after the call.
    static const std::string kMissing;
    for (const Attribute& attribute : mAttributes)
        if (attribute.first == name)
            return attribute.second;
    return kMissing;
}

bool XmlTag::hasAttribute(const std::string& name) const
{
    // A name that is present with an empty value counts as absent.
    return !getAttribute(name).empty();
}

int XmlTag::getAttributeInt(const std::string& name) const
{
    // Out-of-range values clamp to the int range instead of wrapping (strtol already clamps
    // to its own long range).
    const long value = std::strtol(getAttribute(name).c_str(), nullptr, 0);
    // Base 0 lets strtol read prefixes: "0x10" gives 16 and "010" gives 8. Text that cannot be
    // parsed, or a missing attribute, gives 0.
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float XmlTag::getAttributeFloat(const std::string& name) const
{
    return static_cast<float>(std::strtod(getAttribute(name).c_str(), nullptr));
}

void XmlTag::setAttribute(const std::string& name, const std::string& value)
{
    for (Attribute& attribute : mAttributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    // New names go at the end, so the written order follows the order in which names were first
    // set.
    mAttributes.emplace_back(name, value);
}

void XmlTag::setAttribute(const std::string& name, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%0d", value);
    setAttribute(name, std::string(text));
}

void XmlTag::setAttribute(const std::string& name, double value)
{
    char text[32];
    // Six significant digits are kept: 3.14159265 becomes "3.14159".
    std::snprintf(text, sizeof(text), "%.6g", value);
    setAttribute(name, std::string(text));
}

void XmlTag::write(std::ostream& out, bool selfClose) const
{
    std::string line;
    appendTagLine(line, *this, selfClose);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

std::ostream& operator<<(std::ostream& out, const XmlTag& tag)
{
    // The stream form always asks for a closed element to self-close.
    tag.write(out, true);
    return out;
}

} // namespace zolvane::xml
