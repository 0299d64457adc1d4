/*
 * Checks XML attribute text before it is converted to a float or an int, and keeps a note for each
 * value that is present but empty or not wholly numeric. The tag's own converted value is still
 * returned either way. getFloat and getInt test the text with readsAsNumber or readsAsInteger and
 * record a failure through noteNumber into mNotes. getKeyTime also notes a time that comes back
 * NaN. takeNotes hands the gathered notes over and clears them, and describeNotes joins at most
 * kNotesTold of them into one log line.
 */
#include "qrn_valuereader.h"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "xml_tag.h"

namespace zolvane::quarnel {

namespace {

// A line of the log stays readable however many values a hand edit broke.
constexpr std::size_t kNotesTold = 5;

// Skips trailing whitespace and succeeds only at the terminator, so "3.5 " passes and "3.5x"
// fails.
bool onlyBlanksFrom(const char* end)
{
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    return *end == '\0';
}

// hasAttribute takes an empty value for a missing one; a save would write it as 0.
bool isEmpty(const xml::XmlTag& tag, const char* name)
{
    // Only the first attribute with this name decides; a missing attribute gives false, so it is
    // never noted as empty.
    for (const xml::XmlTag::Attribute& attribute : tag.getAttributes())
        if (attribute.first == name)
            return attribute.second.empty();
    return false;
}

} // namespace

// strtod consumes the longest numeric prefix; for "" or "abc" it leaves end at start, which fails
// the first test.
bool readsAsNumber(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    std::strtod(start, &end);
    return end != start && onlyBlanksFrom(end);
}

bool readsAsInteger(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // Base 0 accepts decimal, "0x" hex and leading-zero octal, so "08" stops after the "0" and
    // fails the blank check.
    std::strtol(start, &end, 0);
    return end != start && onlyBlanksFrom(end);
}

float ValueReader::getFloat(const xml::XmlTag& tag, const char* name)
{
    // A missing attribute is not noted; only empty or unparsable text is, and the conversion below
    // runs regardless.
    if (isEmpty(tag, name) || (tag.hasAttribute(name) && !readsAsNumber(tag.getAttribute(name))))
        noteNumber(tag, name, "a number");
    return tag.getAttributeFloat(name);
}

float ValueReader::getKeyTime(const xml::XmlTag& key)
{
    const float time = getFloat(key, "time");
    // A NaN time is noted here and still returned, so the caller can test it with isnan.
    if (std::isnan(time))
        note("<" + key.getName() + " time=\"" + key.getAttribute("time") + "\"> is no time, the key is dropped");
    return time;
}

int ValueReader::getInt(const xml::XmlTag& tag, const char* name)
{
    if (isEmpty(tag, name) || (tag.hasAttribute(name) && !readsAsInteger(tag.getAttribute(name))))
        noteNumber(tag, name, "a whole number");
    return tag.getAttributeInt(name);
}

void ValueReader::note(const std::string& what)
{
    mNotes.push_back(what);
}

void ValueReader::noteNumber(const xml::XmlTag& tag, const char* name, const char* kind)
{
    note("<" + tag.getName() + " " + name + "=\"" + tag.getAttribute(name) + "\"> is not " + kind);
}

std::string describeNotes(const std::vector<std::string>& notes)
{
    std::string text;
    // With 7 notes and kNotesTold at 5, the first five are joined by "; " and then "; and 2 more"
    // is appended.
    for (std::size_t i = 0; i < notes.size() && i < kNotesTold; ++i)
        text += (i > 0 ? "; " : "") + notes[i];
    if (notes.size() > kNotesTold)
        text += "; and " + std::to_string(notes.size() - kNotesTold) + " more";
    return text;
}

std::vector<std::string> ValueReader::takeNotes()
{
    // exchange returns the gathered notes and leaves mNotes empty, so each note is handed out
    // once.
    return std::exchange(mNotes, {});
}

} // namespace zolvane::quarnel
