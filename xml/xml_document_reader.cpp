/*
 * Builds an XmlParser tree from a byte buffer in one recursive pass. readDocument reads tags
 * through readTopTag until the first element, folding "xml" declarations into the parser's
 * declaration, and then readContent reads each element's children through readChildTag, recursing
 * into every child that is still open. readTag fills one reusable scratch tag (type, closed flag,
 * name, and attribute slots counted by mAttributeCount) by dispatching on the bytes after '<'.
 * moveInto hands that tag to a tree node before the next read overwrites it. Errors from readTag
 * are rethrown carrying both the current position and the tag's starting position.
 */
#include "xml_document_reader.h"

#include "xml_node.h"
#include "xml_parser.h"
#include "zlv_system.h"

#include <cstring>
#include <memory>

namespace zolvane::xml {

namespace {

// Beyond this many attributes in one tag, names are looked up through a hash map.
constexpr std::size_t kLinearAttributeLookup = 16;

const char kCommentStart[] = "!--";
const char kCDataStart[] = "![CDATA[";
const char kCDataEnd[] = "]]>";

bool startsWith(const XmlReader& reader, const char* text, std::size_t length)
{
    // More bytes must remain than the marker holds.
    return reader.left() > length && std::memcmp(reader.here(), text, length) == 0;
}

// Files written by earlier versions hold each text between apostrophes on a line of its own,
// followed by the indent of the next tag (a text read and written again gained another pair
// each time): that form reads as the text it was written from. A text that would not read
// back as itself when written as it is (empty, or starting with white space) is kept.
bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// For example, "'abc'\n  " trims to the end 6; it starts with a quote, its quote and newline sit
// at 4 and 5, and 'a' is not white space, so it becomes "abc". A doubled "''abc'\n'\n" loses one
// pair per turn of the loop.
void dropOldTextQuotes(std::string& text)
{
    for (;;) {
        std::size_t end = text.size();
        while (end > 0 && text[end - 1] == ' ')
            --end;
        // An end below 4 would leave an empty text, as in "''\n".
        if (end < 4 || text[0] != '\'' || text[end - 1] != '\n' || text[end - 2] != '\'' || isWhite(text[1]))
            return;
        text.erase(end - 2);
        text.erase(0, 1);
    }
}

} // namespace

XmlDocumentReader::XmlDocumentReader(const char* data, std::size_t size)
    : mReader(data, size), mType(XmlTag::TAGTYPE_ELEMENT), mClosed(true), mAttributeCount(0)
{
}

void XmlDocumentReader::readDocument(XmlParser& document)
{
    // A non-empty root name marks an earlier parse; clear() resets it.
    if (!document.getName().empty())
        throw Exception("Parser has already parsed a xml-file, use clear() first!");
    document.mDeclaration.clear();

    bool haveDeclaration = false;
    for (;;) {
        readTopTag();
        if (mType == XmlTag::TAGTYPE_ELEMENT)
            break;
        // Comments, texts, CDATA, "<!" tags and other processing instructions before the root are
        // read and dropped.
        if (mType != XmlTag::TAGTYPE_PROCESSING || mName != "xml")
            continue;
        if (!haveDeclaration) {
            moveInto(document.mDeclaration);
            haveDeclaration = true;
        } else {
            // Later declarations merge into the first: each name replaces the value it already has
            // or is appended.
            for (std::size_t i = 0; i < mAttributeCount; ++i)
                document.mDeclaration.setAttribute(mAttributes[i].first, mAttributes[i].second);
        }
    }
    // A first element such as "<a/>" or "</a>" leaves no content to read.
    if (mClosed)
        throw Exception("Root tag is closed!");
    moveInto(document);
    readContent(document, 1);
}

void XmlDocumentReader::readContent(XmlNode& parent, int depth)
{
    // A fresh cursor over the parent's children inserts from the front, one after the other.
    std::size_t insertAt = 0;
    while (!readChildTag(parent.getName(), depth + 1)) {
        // The node stays owned by the unique_ptr until the insert succeeds. If the insert throws,
        // the node is deleted, and its destructor finds it absent from the parent's list and only
        // drops the link.
        auto child = std::make_unique<XmlNode>(&parent);
        moveInto(*child);
        XmlNode* node = child.get();
        parent.mChildren.insert(parent.mChildren.begin() + static_cast<std::ptrdiff_t>(insertAt), node);
        child.release();
        ++insertAt;
        // Once a child exists, the parent is written with an end tag, as addChild would leave it.
        parent.mClosed = false;
        if (!node->mClosed)
            readContent(*node, depth + 1);
    }
    // So "<a></a>" reads as closed, the same as "<a/>".
    if (parent.mChildren.empty())
        parent.mClosed = true;
}

bool XmlDocumentReader::readChildTag(const std::string& parentName, int childDepth)
{
    // Only readTag runs inside the try, so an error from a deeper readContent is wrapped once, not
    // once per level.
    try {
        readTag();
        // Any closed tag without attributes that carries the parent's name ends it.
        const bool endsParent = mClosed && mAttributeCount == 0 && mName == parentName;
        // Only elements can come back open, because every other kind keeps the closed flag readTag
        // set, so this check also bounds readContent's recursion. The root is depth 1, so the
        // 1001st nested level fails.
        if (!endsParent && mType == XmlTag::TAGTYPE_ELEMENT && childDepth > kMaxDepth)
            throw Exception("Xml: Elements nested deeper than %d levels!", kMaxDepth);
        return endsParent;
    } catch (const Exception& inner) {
        throwWithPosition(inner);
    }
}

void XmlDocumentReader::readTopTag()
{
    try {
        readTag();
    } catch (const Exception& inner) {
        throwWithPosition(inner);
    }
}

void XmlDocumentReader::throwWithPosition(const Exception& inner) const
{
    throw Exception("(error at line %lld, col %lld); %s (when reading tag at %lld:%lld)", mReader.line(),
                    mReader.column(), inner.what(), mReader.tagLine(), mReader.tagColumn());
}

void XmlDocumentReader::readTag()
{
    mType = XmlTag::TAGTYPE_ELEMENT;
    mClosed = true;
    mName.clear();
    mAttributeCount = 0;
    if (!mAttributeIndex.empty())
        mAttributeIndex.clear();

    // The tag start is marked before leading white space is skipped.
    mReader.markTagStart();
    // Leading white space is skipped here, so a text never starts with white space.
    mReader.skipWhiteSpace();
    if (mReader.peek() != '<') {
        mType = XmlTag::TAGTYPE_TEXT;
        mReader.readUntil('<', '<', mName);
        dropOldTextQuotes(mName);
        return;
    }
    mReader.advance();
    const char kind = mReader.peek();
    if (kind == '!') {
        if (startsWith(mReader, kCommentStart, sizeof(kCommentStart) - 1))
            readComment();
        else if (startsWith(mReader, kCDataStart, sizeof(kCDataStart) - 1))
            readCData();
        else
            readSpecialExclaim();
    } else if (kind == '?') {
        readProcessing();
    } else {
        readElement();
    }
}

void XmlDocumentReader::readElement()
{
    mType = XmlTag::TAGTYPE_ELEMENT;
    mClosed = false;
    mReader.skipWhiteSpace();
    if (mReader.peek() == '/') {
        mClosed = true;
        mReader.advance();
        mReader.skipWhiteSpace();
    }
    mReader.readName(BYTE_ELEMENT_NAME, mName);
    for (;;) {
        mReader.skipWhiteSpace();
        const char c = mReader.peek();
        // A '/' before '>' makes the element self-closed; a '/' right after '<' makes it an end
        // tag.
        if (c == '/') {
            mClosed = true;
            mReader.advance();
        } else if (c == '>') {
            break;
        } else {
            readAttribute(true);
        }
    }
    // Consumes the '>'.
    mReader.advance();
}

void XmlDocumentReader::readComment()
{
    mType = XmlTag::TAGTYPE_COMMENT;
    mReader.skip(sizeof(kCommentStart) - 1);
    // The text is taken byte for byte up to the first '-' followed by "->".
    for (;;) {
        const char* start = mReader.here();
        const void* dash = std::memchr(start, '-', mReader.left());
        if (!dash) {
            mName.append(start, mReader.left());
            mReader.consume(mReader.left());
            XmlReader::throwEof();
        }
        const std::size_t run = static_cast<std::size_t>(static_cast<const char*>(dash) - start);
        mName.append(start, run);
        mReader.consume(run);
        mReader.advance(); // the '-'
        if (mReader.peek(0) == '-' && mReader.peek(1) == '>') {
            // "<!---->" gives an empty name and "<!-- a --->" a name ending in '-', and both fail.
            if (mName.empty() || mName.back() == '-')
                throw Exception("Xml: Ill formatted comment!");
            mReader.skip(2);
            return;
        }
        // A '-' not followed by "->" is kept, so "a--b" reads as itself.
        mName += '-';
    }
}

void XmlDocumentReader::readProcessing()
{
    mType = XmlTag::TAGTYPE_PROCESSING;
    mReader.advance();
    mClosed = true;
    mReader.readName(BYTE_TARGET_NAME, mName);
    for (;;) {
        mReader.skipWhiteSpace();
        const char c = mReader.peek();
        if (c == '?')
            break;
        if (c == '>')
            throw Exception("Xml: Ill formed <?xml?> tag, forgot to close it using '?>'?");
        readAttribute(true);
    }
    // The '?' must be followed directly by '>'.
    if (mReader.peek(1) != '>')
        throw Exception("Xml: Ill formed <?xml?> tag");
    mReader.skip(2);
}

void XmlDocumentReader::readSpecialExclaim()
{
    mType = XmlTag::TAGTYPE_SPECIAL_EXCLAIM;
    mReader.advance();
    mClosed = true;
    // Every such tag gets this name; its words are stored as attributes.
    mName = "SPECIAL_EXCLAIM";
    for (;;) {
        mReader.skipWhiteSpace();
        if (mReader.peek() == '>')
            break;
        // With no '=' required, each word read as a name takes the next word or quoted string as
        // its value.
        readAttribute(false);
    }
    mReader.advance();
}

void XmlDocumentReader::readCData()
{
    mType = XmlTag::TAGTYPE_CDATA;
    mReader.skip(sizeof(kCDataStart) - 1);
    // Inside the section nothing is counted; only "]]>" in a row ends it.
    const char* start = mReader.here();
    const std::size_t left = mReader.left();
    const std::size_t endLength = sizeof(kCDataEnd) - 1;
    for (std::size_t i = 0; i + endLength <= left; ++i) {
        if (start[i] == ']' && std::memcmp(start + i, kCDataEnd, endLength) == 0) {
            mName.assign(start, i);
            mReader.takeUncounted(i + endLength);
            return;
        }
    }
    // Unterminated: the name loses the last three bytes taken and the next read meets the end.
    mName.assign(start, left >= endLength ? left - endLength : 0);
    mReader.takeUncounted(left);
}

void XmlDocumentReader::readAttribute(bool requireEquals)
{
    // A slot is added only when all existing slots are in use; otherwise a slot left from an
    // earlier tag is reused.
    if (mAttributeCount == mAttributes.size())
        mAttributes.emplace_back();
    XmlTag::Attribute& attribute = mAttributes[mAttributeCount];
    const std::size_t start = mReader.position();

    mReader.readName(BYTE_ATTRIBUTE_NAME, attribute.first);
    mReader.skipWhiteSpace();
    // advance returns the byte it consumes, so "<a x>" fails here.
    if (requireEquals && mReader.advance() != '=')
        throw Exception("'=' expected!");
    mReader.skipWhiteSpace();
    const char quote = mReader.peek();
    if (quote == '"' || quote == '\'') {
        mReader.advance();
        mReader.readUntil(quote, '\n', attribute.second);
        // A value that stops before its closing quote fails.
        if (mReader.peek() != quote)
            throw Exception("You must close the value using %c", quote);
        mReader.advance();
    } else {
        mReader.readName(BYTE_WORD, attribute.second);
    }
    // Inside "<!" tags a byte that starts no word and no quoted value would never be passed.
    if (mReader.position() == start)
        throw Exception("Xml: Unexpected character 0x%02x in a <! tag!", static_cast<unsigned char>(quote));
    keepAttribute();
}

void XmlDocumentReader::keepAttribute()
{
    XmlTag::Attribute& attribute = mAttributes[mAttributeCount];
    // The first 16 names are compared directly. The 17th read (count 16) builds the hash map.
    if (mAttributeCount < kLinearAttributeLookup) {
        for (std::size_t i = 0; i < mAttributeCount; ++i) {
            if (mAttributes[i].first == attribute.first) {
                // Swapping keeps the first position but the later value, so x="1" x="2" gives
                // x="2". The old value lands in the unused slot, which the next read overwrites
                // because the count stays put.
                mAttributes[i].second.swap(attribute.second);
                return;
            }
        }
    } else {
        // The index is built from the names already kept, once per tag, since readTag empties it.
        if (mAttributeIndex.empty())
            for (std::size_t i = 0; i < mAttributeCount; ++i)
                mAttributeIndex.emplace(mAttributes[i].first, i);
        auto inserted = mAttributeIndex.emplace(attribute.first, mAttributeCount);
        if (!inserted.second) {
            mAttributes[inserted.first->second].second.swap(attribute.second);
            return;
        }
    }
    ++mAttributeCount;
}

void XmlDocumentReader::moveInto(XmlTag& tag)
{
    tag.mType = mType;
    tag.mClosed = mClosed;
    tag.mName = std::move(mName);
    tag.mAttributes.clear();
    tag.mAttributes.reserve(mAttributeCount);
    for (std::size_t i = 0; i < mAttributeCount; ++i)
        tag.mAttributes.push_back(std::move(mAttributes[i]));
    // A moved-from string has unspecified content; clearing it leaves the scratch name empty.
    mName.clear();
}

} // namespace zolvane::xml
