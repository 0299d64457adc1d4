// Materials with their attributes, and the free-standing named strings of a scene file.
#pragma once

#include "q3d_typedef.h"

#include <memory>
#include <string>
#include <vector>

namespace zolvane::q3d {

// A name, a text and one byte inside a material attribute.
class AttributeEntry {
public:
    AttributeEntry();
    ~AttributeEntry();

    void clear();
    // Reads an open 0x7000 chunk.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getText() const { return mText; }
    void setText(const std::string& text) { mText = text; }
    uint8_t getByte() const { return mByte; }
    void setByte(uint8_t value) { mByte = value; }

private:
    std::string mName;
    std::string mText;
    uint8_t mByte = 0;
};

// A named four-float value with entries.
class MaterialAttribute {
public:
    MaterialAttribute();
    ~MaterialAttribute();
    MaterialAttribute(const MaterialAttribute&) = delete;
    MaterialAttribute& operator=(const MaterialAttribute&) = delete;

    // Reads an open 0x6100 chunk.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const kelmora::Vector4f& getValue() const { return mValue; }
    void setValue(const kelmora::Vector4f& value) { mValue = value; }
    int getNumEntries() const { return static_cast<int>(mEntries.size()); }
    const AttributeEntry* getEntry(int index) const { return mEntries[index].get(); }
    AttributeEntry* getEntry(int index) { return mEntries[index].get(); }
    // Takes ownership.
    void addEntry(AttributeEntry* entry) { mEntries.emplace_back(entry); }

private:
    std::string mName;
    kelmora::Vector4f mValue;
    std::vector<std::unique_ptr<AttributeEntry>> mEntries;
};

class Material {
public:
    Material();
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Name empty, flag A false, flag B true, no attributes.
    void clear();
    // Reads an open 0x6000 chunk.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    bool getFlagA() const { return mFlagA; }
    void setFlagA(bool value) { mFlagA = value; }
    bool getFlagB() const { return mFlagB; }
    void setFlagB(bool value) { mFlagB = value; }
    int getNumAttributes() const { return static_cast<int>(mAttributes.size()); }
    const MaterialAttribute* getAttribute(int index) const { return mAttributes[index].get(); }
    MaterialAttribute* getAttribute(int index) { return mAttributes[index].get(); }
    // Takes ownership.
    void addAttribute(MaterialAttribute* attribute) { mAttributes.emplace_back(attribute); }

private:
    std::vector<std::unique_ptr<MaterialAttribute>> mAttributes;
    std::string mName;
    bool mFlagA;
    bool mFlagB;
};

// A named text at the top level of a scene file.
class StringEntry {
public:
    StringEntry();
    ~StringEntry();

    void clear();
    // Reads an open 0x4000 chunk.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getText() const { return mText; }
    void setText(const std::string& text) { mText = text; }

private:
    std::string mName;
    std::string mText;
};

} // namespace zolvane::q3d
