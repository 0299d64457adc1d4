/*
 * Reads and writes materials and string entries. A material holds two flags and a list of
 * attributes; each attribute holds a value and a list of entries, and each entry holds a text and
 * a byte. Loading therefore walks up to three nested levels of child chunks, each level starting
 * with a name string. Every level loops until openChunk returns 0 and closes each child after
 * handling it, and a child that fails to load is dropped without aborting its parent.
 */
#include "q3d_material.h"

#include "zlv_system.h"

#include <cstdio>

namespace zolvane::q3d {

namespace {
constexpr uint16_t kChunkMaterial = 0x6000;
constexpr uint16_t kChunkFlagA = 0x6101;
constexpr uint16_t kChunkFlagB = 0x6111;
constexpr uint16_t kChunkAttribute = 0x6100;
constexpr uint16_t kChunkValue = 0xF007;
constexpr uint16_t kChunkEntry = 0x7000;
constexpr uint16_t kChunkEntryText = 0xF030;
constexpr uint16_t kChunkEntryByte = 0x7001;
constexpr uint16_t kChunkStringEntry = 0x4000;
constexpr uint16_t kChunkStringText = 0xF020;

bool loadFlag(chunklib::ReadBuffer& reader)
{
    uint8_t value = 0;
    loadValue(reader, &value);
    // Any byte other than 1 reads as false.
    return value == 1;
}

void storeFlag(chunklib::WriteBuffer& writer, uint16_t id, bool flag)
{
    writer.openChunk(id);
    storeValue(writer, static_cast<uint8_t>(flag ? 1 : 0));
    writer.closeChunk();
}
} // namespace

AttributeEntry::AttributeEntry()
{
    clear();
}

AttributeEntry::~AttributeEntry() = default;

void AttributeEntry::clear()
{
    mName.clear();
    mText.clear();
    mByte = 0;
}

void AttributeEntry::loadChunk(chunklib::ReadBuffer& reader)
{
    // The name is read first, before any child chunk, in the same order writeChunk stores it.
    reader.loadString(&mName);
    while (uint16_t id = reader.openChunk()) {
        if (id == kChunkEntryByte) {
            uint8_t value = 0;
            loadValue(reader, &value);
            mByte = value;
        } else if (id == kChunkEntryText) {
            reader.loadString(&mText);
        } else {
            // Unknown children are only reported; closeChunk still moves past them.
            std::printf("Unknown chunk with ID=0x%X\n", id);
        }
        reader.closeChunk();
    }
}

void AttributeEntry::writeChunk(chunklib::WriteBuffer& writer) const
{
    // The text and the byte are always written, even when empty or 0, so a round trip keeps both.
    writer.openChunk(kChunkEntry);
    storeValue(writer, mName);
    writer.openChunk(kChunkEntryText);
    storeValue(writer, mText);
    writer.closeChunk();
    writer.openChunk(kChunkEntryByte);
    storeValue(writer, mByte);
    writer.closeChunk();
    writer.closeChunk();
}

MaterialAttribute::MaterialAttribute() = default;

MaterialAttribute::~MaterialAttribute() = default;

void MaterialAttribute::loadChunk(chunklib::ReadBuffer& reader)
{
    reader.loadString(&mName);
    while (uint16_t id = reader.openChunk()) {
        if (id == kChunkEntry) {
            auto entry = std::make_unique<AttributeEntry>();
            // Only a fully loaded entry is handed to addEntry; a failed one is freed by its
            // unique_ptr.
            if (tryLoad(reader, [&] { entry->loadChunk(reader); }))
                addEntry(entry.release());
        } else if (id == kChunkValue) {
            loadValue(reader, &mValue);
        } else {
            ZLV_LOG("warning", "q3d", "material-attribute: Unknown chunk with ID=0x%X\n", id);
        }
        reader.closeChunk();
    }
}

void MaterialAttribute::writeChunk(chunklib::WriteBuffer& writer) const
{
    // The value chunk goes before the entries; on load the two are told apart by id, so their
    // order does not matter.
    writer.openChunk(kChunkAttribute);
    storeValue(writer, mName);
    writer.openChunk(kChunkValue);
    storeValue(writer, mValue);
    writer.closeChunk();
    for (const auto& entry : mEntries)
        entry->writeChunk(writer);
    writer.closeChunk();
}

Material::Material()
{
    clear();
}

Material::~Material()
{
    clear();
}

void Material::clear()
{
    mName.clear();
    mFlagA = false;
    // Flag B defaults to true, so a material with no flag B chunk reads as on, while a missing
    // flag A reads as off.
    mFlagB = true;
    mAttributes.clear();
}

void Material::loadChunk(chunklib::ReadBuffer& reader)
{
    reader.loadString(&mName);
    while (uint16_t id = reader.openChunk()) {
        switch (id) {
        case kChunkFlagA:
            mFlagA = loadFlag(reader);
            break;
        case kChunkFlagB:
            mFlagB = loadFlag(reader);
            break;
        case kChunkAttribute: {
            auto attribute = std::make_unique<MaterialAttribute>();
            if (tryLoad(reader, [&] { attribute->loadChunk(reader); }))
                addAttribute(attribute.release());
            break;
        }
        default:
            ZLV_LOG("warning", "q3d", "Material:Unknown chunk with ID=0x%X\n", id);
            break;
        }
        reader.closeChunk();
    }
}

void Material::writeChunk(chunklib::WriteBuffer& writer) const
{
    writer.openChunk(kChunkMaterial);
    storeValue(writer, mName);
    // Both flags are written every time, defaults included.
    storeFlag(writer, kChunkFlagA, mFlagA);
    storeFlag(writer, kChunkFlagB, mFlagB);
    for (const auto& attribute : mAttributes)
        attribute->writeChunk(writer);
    writer.closeChunk();
}

StringEntry::StringEntry()
{
    clear();
}

StringEntry::~StringEntry() = default;

void StringEntry::clear()
{
    mName.clear();
    mText.clear();
}

void StringEntry::loadChunk(chunklib::ReadBuffer& reader)
{
    reader.loadString(&mName);
    while (uint16_t id = reader.openChunk()) {
        // Only the text child is read; a repeated one overwrites the earlier text.
        if (id == kChunkStringText)
            reader.loadString(&mText);
        else
            std::printf("Unknown chunk with ID=0x%X\n", id);
        reader.closeChunk();
    }
}

void StringEntry::writeChunk(chunklib::WriteBuffer& writer) const
{
    writer.openChunk(kChunkStringEntry);
    storeValue(writer, mName);
    writer.openChunk(kChunkStringText);
    storeValue(writer, mText);
    writer.closeChunk();
    writer.closeChunk();
}

} // namespace zolvane::q3d
