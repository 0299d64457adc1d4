// Byte cursor over one document held in memory, counting lines and columns for messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zolvane::xml {

// Byte classes; a name reader takes every byte whose class shares a bit with its mask.
enum ByteClass : uint8_t {
    BYTE_WHITE = 1,          // blank, tab, line feed, carriage return
    BYTE_ELEMENT_NAME = 2,   // letters, digits, ':'
    BYTE_TARGET_NAME = 4,    // letters, digits, '>'
    BYTE_ATTRIBUTE_NAME = 8, // letters, digits, ':', '_', '-'
    BYTE_WORD = 16,          // letters and digits only
};

constexpr uint8_t classOfByte(int c)
{
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    uint8_t result = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        result |= BYTE_WHITE;
    if (word)
        result |= BYTE_ELEMENT_NAME | BYTE_TARGET_NAME | BYTE_ATTRIBUTE_NAME | BYTE_WORD;
    if (c == ':')
        result |= BYTE_ELEMENT_NAME | BYTE_ATTRIBUTE_NAME;
    if (c == '>')
        result |= BYTE_TARGET_NAME;
    if (c == '_' || c == '-')
        result |= BYTE_ATTRIBUTE_NAME;
    return result;
}

struct ByteClassTable {
    uint8_t values[256];
    constexpr ByteClassTable() : values()
    {
        for (int c = 0; c < 256; ++c)
            values[c] = classOfByte(c);
    }
};

inline constexpr ByteClassTable kByteClasses;

class XmlReader {
public:
    XmlReader(const char* data, std::size_t size);

    static uint8_t byteClass(char c) { return kByteClasses.values[static_cast<unsigned char>(c)]; }

    bool atEnd(std::size_t k = 0) const { return k >= mSize - mPosition; }
    char peek(std::size_t k = 0) const
    {
        if (atEnd(k))
            throwEof();
        return mData[mPosition + k];
    }
    // The next byte, without counting it.
    char take()
    {
        if (atEnd())
            throwEof();
        return mData[mPosition++];
    }
    // The next byte, counted.
    char advance()
    {
        char c = take();
        count(c);
        return c;
    }
    void skip(std::size_t n);

    void markTagStart()
    {
        mTagLine = mLine;
        mTagColumn = mColumn;
    }
    // Throws when fewer than minimum blanks, tabs and line feeds were passed.
    void skipWhiteSpace(int minimum);
    // The reader's own form: no minimum, so it never fails.
    void skipWhiteSpace()
    {
        while (mPosition < mSize) {
            const char c = mData[mPosition];
            if (c == ' ') {
                ++mColumn;
            } else if (c == '\n') {
                ++mLine;
                mColumn = 1;
            } else if (c == '\t') {
                mColumn += 4;
            } else if (c != '\r') {
                return;
            }
            ++mPosition;
        }
    }
    // Replaces out with the bytes up to one of the stop bytes or the end: tabs become
    // four blanks, carriage returns are dropped.
    void readUntil(char stopA, char stopB, std::string& out);
    // Replaces out with the run of bytes whose class shares a bit with mask.
    void readName(uint8_t mask, std::string& out);

    // Raw access for the sections that scan ahead (comments, CDATA).
    const char* here() const { return mData + mPosition; }
    std::size_t left() const { return mSize - mPosition; }
    // Passes n bytes, counting them.
    void consume(std::size_t n);
    // Passes n bytes without counting them.
    void takeUncounted(std::size_t n) { mPosition += n; }

    std::size_t position() const { return mPosition; }
    long long line() const { return mLine; }
    long long column() const { return mColumn; }
    long long tagLine() const { return mTagLine; }
    long long tagColumn() const { return mTagColumn; }

    [[noreturn]] static void throwEof();

private:
    void count(char c)
    {
        if (c == '\n') {
            ++mLine;
            mColumn = 1;
        } else if (c == '\t') {
            mColumn += 4;
        } else if (c != '\r') {
            ++mColumn;
        }
    }

    const char* mData;
    std::size_t mSize;
    std::size_t mPosition;
    long long mLine;
    long long mTagLine;
    long long mColumn;
    long long mTagColumn;
};

} // namespace zolvane::xml
