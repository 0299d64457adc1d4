/*
 * Implements the cursor moves of XmlReader that are not inline: counted skipping, white-space runs
 * with a minimum, and bulk reads of text and names. mPosition walks mData while count keeps mLine
 * and mColumn in step. The bulk scans add a run's length to mColumn in one step, because such a
 * run holds no tab or line feed.
 */
#include "xml_reader.h"

#include "zlv_system.h"

namespace zolvane::xml {

XmlReader::XmlReader(const char* data, std::size_t size)
    : mData(data), mSize(data ? size : 0), mPosition(0), mLine(1), mTagLine(-1), mColumn(1), mTagColumn(-1)
{
}

void XmlReader::throwEof()
{
    throw Exception("EOF");
}

void XmlReader::skip(std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        advance();
}

void XmlReader::consume(std::size_t n)
{
    const char* p = mData + mPosition;
    for (std::size_t i = 0; i < n; ++i)
        count(p[i]);
    mPosition += n;
}

void XmlReader::skipWhiteSpace(int minimum)
{
    int found = 0;
    while (mPosition < mSize) {
        char c = mData[mPosition];
        if (!(byteClass(c) & BYTE_WHITE)) {
            if (found < minimum)
                throw Exception("Not enough spaces!");
            return;
        }
        // Carriage returns are passed but not counted toward the minimum, so "\r\n" counts as one.
        if (c != '\r')
            ++found;
        advance();
    }
    if (found < minimum)
        throw Exception("Eof before enough spaces were found");
}

void XmlReader::readUntil(char stopA, char stopB, std::string& out)
{
    out.clear();
    for (;;) {
        std::size_t start = mPosition;
        while (mPosition < mSize) {
            char c = mData[mPosition];
            // Tabs, line feeds and carriage returns end the fast run so that count can fix the
            // line and column. For example, "a\tb" with stop '<' yields "a    b" and moves the
            // column by 1, then 4, then 1.
            if (c == stopA || c == stopB || c == '\n' || c == '\r' || c == '\t')
                break;
            ++mPosition;
        }
        out.append(mData + start, mPosition - start);
        mColumn += static_cast<long long>(mPosition - start);
        if (mPosition >= mSize)
            return;
        char c = mData[mPosition];
        if (c == stopA || c == stopB)
            return;
        // A carriage return falls through both branches below, so it is passed and dropped from
        // out.
        ++mPosition;
        count(c);
        if (c == '\n')
            out += '\n';
        else if (c == '\t')
            out.append(4, ' ');
    }
}

void XmlReader::readName(uint8_t mask, std::string& out)
{
    std::size_t start = mPosition;
    while (mPosition < mSize && (byteClass(mData[mPosition]) & mask))
        ++mPosition;
    // Name bytes are never tabs or line feeds: each counts one column.
    out.assign(mData + start, mPosition - start);
    mColumn += static_cast<long long>(mPosition - start);
}

} // namespace zolvane::xml
