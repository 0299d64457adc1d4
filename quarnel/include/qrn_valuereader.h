// Numbers from the attributes of the author's files (the scripts, the setup), read as the tag's
// own getters read them, with a note of every text that is there but is not a number (an empty
// one among them): such a hand edit reads as 0, and the file that holds it is reported and kept.
#pragma once

#include <string>
#include <vector>

namespace zolvane::xml {
class XmlTag;
}

namespace zolvane::quarnel {

// Whether the whole text (blanks around it aside) reads as a number: strtod's syntax, strtol's
// with base 0 for an integer.
bool readsAsNumber(const std::string& text);
bool readsAsInteger(const std::string& text);
// Notes in one line: the first few, then how many more there are.
std::string describeNotes(const std::vector<std::string>& notes);

class ValueReader {
public:
    // XmlTag::getAttributeFloat and getAttributeInt; a missing attribute is no edit, an empty
    // one is (it reads, and is written back, as 0).
    float getFloat(const xml::XmlTag& tag, const char* name);
    int getInt(const xml::XmlTag& tag, const char* name);
    // The "time" of a track's key, as getFloat; a time that is not a number drops the key.
    float getKeyTime(const xml::XmlTag& key);
    // Anything else the program cannot use, in words.
    void note(const std::string& what);

    const std::vector<std::string>& getNotes() const { return mNotes; }
    std::string describe() const { return describeNotes(mNotes); }
    // The notes so far, and none from now on.
    std::vector<std::string> takeNotes();

private:
    void noteNumber(const xml::XmlTag& tag, const char* name, const char* kind);

    std::vector<std::string> mNotes;
};

} // namespace zolvane::quarnel
