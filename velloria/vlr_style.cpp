// Colour texts and style elements, looked up through the parents and applied lazily.
#include <cstddef>
#include <string>

#include "vlr_control.h"
#include "vlr_xmlutil.h"

namespace zolvane::velloria {

namespace {

// Value of one hex digit in either case; any other character counts as 0.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The colour table entry a style name such as "back.color" stands for; false for any other.
bool parseColorName(const std::string& name, int& part, int& state)
{
    static const char* const kParts[] = {"back.", "caption.", "text."};
    static const char* const kStates[] = {"border", "color", "highlight", "pushed", "inactive"};
    // Only the first prefix that matches is tried, and p and s are used directly as part and state
    // numbers. If the rest is not a known state, the name is rejected without testing further
    // prefixes.
    for (int p = 0; p < Control::PART_COUNT; ++p) {
        const std::string prefix = kParts[p];
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        for (int s = 0; s < Control::STATE_COUNT; ++s) {
            if (rest == kStates[s]) {
                part = p;
                state = s;
                return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace

kelmora::Vector4f Control::parseColor(const std::string& text)
{
    // Reads pairs of hex digits as red, green, blue and alpha, and missing components keep these
    // defaults. A lone last digit is a high nibble: "ff8" gives red 1, green 128/255 ≈ 0.502, blue
    // 0 and alpha 1.
    float components[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < 4; ++i) {
        if (text.size() < 2 * i + 1)
            break;
        const int high = hexDigit(text[2 * i]);
        const int low = 2 * i + 1 < text.size() ? hexDigit(text[2 * i + 1]) : 0;
        components[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return kelmora::Vector4f(components[0], components[1], components[2], components[3]);
}

void Control::loadStyle(xml::IteratorConst& styleElement)
{
    xml::IteratorConst color = styleElement.getChildren("color");
    while (++color) {
        const xml::XmlNode* node = &*color;
        if (!isElement(node))
            continue;
        const kelmora::Vector4f first = parseColor(node->getAttribute("first"));
        const kelmora::Vector4f second = parseColor(node->getAttribute("second"));
        int part = 0;
        int state = 0;
        // Entries with unknown names are skipped, but their colours are still parsed.
        if (parseColorName(node->getAttribute("name"), part, state))
            setColors(part, state, first, second);
    }
}

xml::IteratorConst Control::getStyle(const std::string& name)
{
    if (!mParent)
        return xml::IteratorConst();
    // The lookup goes up the parent chain, with an empty name replaced by this control's type; a
    // control without a parent yields an empty iterator.
    return mParent->getStyle(name.empty() ? getType() : name);
}

void Control::setStyle(const std::string& name)
{
    xml::IteratorConst style = getStyle(name);
    // Only the first element of that name is used; comments named like it are not styles.
    while (++style) {
        if (isElement(&*style)) {
            loadStyle(style);
            return;
        }
    }
}

void Control::setStyleClass(const std::string& name)
{
    mStyleClass = name;
    // Only marks the style stale; applyStyle loads it on its next call.
    mStyled = false;
}

void Control::applyStyle()
{
    if (mStyled)
        return;
    // Set before loading, so the class is loaded once per setStyleClass call however often
    // applyStyle runs; layout runs after each load.
    mStyled = true;
    setStyle(mStyleClass);
    layout();
}

} // namespace zolvane::velloria
