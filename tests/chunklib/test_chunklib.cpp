/*
 * Tests a chunked binary format through its writer and reader. WriteBuffer starts with a six-byte
 * header: four tag bytes, then the major and minor version. After that come nested chunks, each a
 * little-endian 16-bit id and a 32-bit length that is patched when the chunk closes. ReadBuffer
 * walks the same bytes back. The helpers build the expected bytes by hand, so writer output can be
 * compared byte for byte and readers can be fed bytes that lie. Flags bit 0 lets ids with an
 * implied size drop the length field, and bit 1 keeps empty chunks.
 */
#include "cl_readbuffer.h"
#include "cl_writebuffer.h"

#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "zlv_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zolvane::chunklib;

namespace {

// Takes the whole buffer, header included, so tests can compare it with EXPECT_EQ or slice off the
// header with substr(6).
std::string bytesOf(const WriteBuffer& writer)
{
    const std::vector<char>& data = writer.data();
    return std::string(data.begin(), data.end());
}

// Header "TEST" 1.0 followed by raw bytes.
std::string block(const std::string& body)
{
    // The explicit length is needed because the minor version 0 is an embedded zero byte. Building
    // from a C string would stop there and give five bytes.
    return std::string("TEST\x01\x00", 6) + body;
}

std::string le16(uint16_t v)
{
    // Least significant byte first, like the writer's id and length fields; 0x2000 gives 0x00,
    // 0x20.
    return std::string{char(v & 0xFF), char(v >> 8)};
}

std::string le32(uint32_t v)
{
    // For example, le32(7) gives 07 00 00 00.
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

std::string chunk(uint16_t id, uint32_t length, const std::string& payload)
{
    // The length is written as given and not derived from the payload, so tests can build chunks
    // whose length field lies.
    return le16(id) + le32(length) + payload;
}

} // namespace

// Only the low nibble counts: 1 gives 1, 2 gives 2, 3 and 4 give 4, 5 gives 8, 6 gives 12 and 7
// gives 16. 0 and 8 to F give 0, whatever the upper twelve bits hold.
TEST(ChunkIdTest, ImpliedSizeComesFromTheLowNibble)
{
    struct Case {
        uint16_t id;
        uint32_t size;
    };
    const Case cases[] = {
        {0x1000, 0},  {0x6101, 1}, {0x0002, 2}, {0xF003, 4}, {0xF004, 4}, {0x0005, 8}, {0xF006, 12},
        {0xF007, 16}, {0x0008, 0}, {0x000F, 0}, {0xFF10, 0}, {0xFB20, 0}, {0x7009, 0}, {0x500E, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getImplicitSize(c.id), c.size) << std::hex << c.id;
        // hasImplicitSize must agree with the size being non-zero for each id in the table.
        EXPECT_EQ(hasImplicitSize(c.id), c.size != 0) << std::hex << c.id;
    }
}

TEST(WriteBufferTest, HeaderTakesFirstFourCharactersAndVersion)
{
    // Longer tags are cut to four characters, and shorter ones are padded with zero bytes.
    WriteBuffer longTag("Q3DFXYZ", 1, 2, 1);
    EXPECT_EQ(bytesOf(longTag), std::string("Q3DF\x01\x02", 6));
    WriteBuffer shortTag("AB", 3, 4, 1);
    EXPECT_EQ(bytesOf(shortTag), std::string("AB\0\0\x03\x04", 6));
}

// With flags bit 0, an implied-size id (0xF004, size 4) writes only its id before the float: 2 + 4
// = 6 bytes. Without the flag, or for ids with no implied size, a 4-byte length follows: 2 + 4 + 4
// = 10, patched to 4.
TEST(WriteBufferTest, LengthFieldDependsOnIdAndFlags)
{
    struct Case {
        uint16_t id;
        uint32_t flags;
        size_t chunkBytes; // whole chunk around one float
    };
    const Case cases[] = {
        {0xF004, 1, 6},  {0xF004, 0, 10}, {0x1000, 1, 10}, {0xFF10, 1, 10},
        {0xFB20, 1, 10}, {0x0008, 1, 10}, {0x000F, 1, 10},
    };
    for (const Case& c : cases) {
        WriteBuffer writer("TEST", 1, 0, c.flags);
        float value = 2.5f;
        writer.openChunk(c.id);
        writer.store(&value);
        writer.closeChunk();
        std::string bytes = bytesOf(writer);
        ASSERT_EQ(bytes.size(), 6 + c.chunkBytes) << std::hex << c.id;
        EXPECT_EQ(bytes.substr(6, 2), le16(c.id));
        if (c.chunkBytes == 10) {
            EXPECT_EQ(bytes.substr(8, 4), le32(4)) << std::hex << c.id;
        }
        float back = 0;
        // The float is the chunk's last four bytes in both header forms.
        std::memcpy(&back, bytes.data() + bytes.size() - 4, 4);
        EXPECT_EQ(back, 2.5f);
    }
}

// With flags 1, a chunk closed with nothing in it is taken out again, leaving only the six header
// bytes. With flags 3 it stays with length 0.
TEST(WriteBufferTest, EmptyChunksVanishUnlessKept)
{
    WriteBuffer dropped("TEST", 1, 0, 1);
    dropped.openChunk(0x2000);
    dropped.closeChunk();
    EXPECT_EQ(dropped.data().size(), 6u);

    WriteBuffer kept("TEST", 1, 0, 3);
    kept.openChunk(0x2000);
    kept.closeChunk();
    EXPECT_EQ(bytesOf(kept).substr(6), chunk(0x2000, 0, ""));

    // A parent holding only empty children becomes empty and goes too.
    WriteBuffer nested("TEST", 1, 0, 1);
    // Closing 0x2200 removes it, which leaves 0x2000 empty and removed on its close, and then
    // 0x1000 the same way.
    nested.openChunk(0x1000);
    nested.openChunk(0x2000);
    nested.openChunk(0x2200);
    nested.closeChunk();
    nested.closeChunk();
    nested.closeChunk();
    EXPECT_EQ(nested.data().size(), 6u);

    // An implied-size chunk is never patched or removed: its id stays.
    WriteBuffer implied("TEST", 1, 0, 1);
    // Only the two id bytes remain: no length was written and none is removed.
    implied.openChunk(0xF004);
    implied.closeChunk();
    EXPECT_EQ(bytesOf(implied).substr(6), le16(0xF004));
}

TEST(WriteBufferTest, NestedLengthsArePatchedAndStrayCloseIsIgnored)
{
    WriteBuffer writer("TEST", 1, 0, 1);
    writer.closeChunk(); // nothing open: no effect
    writer.openChunk(0x1000);
    writer.storeString("ab");
    writer.openChunk(0x2000);
    uint32_t v = 7;
    writer.store(&v);
    writer.closeChunk();
    writer.openChunk(0x6101);
    uint8_t b = 1;
    writer.store(&b);
    writer.closeChunk();
    writer.closeChunk();
    writer.closeChunk();
    // The parent's length counts everything after its own six-byte header. That is "ab" and its
    // NUL (3), then 0x2000 with header and value (6 + 4 = 10), then implied-size 0x6101 with id
    // and one byte (2 + 1 = 3), giving 16. The two surplus closes change nothing.
    std::string expected = chunk(0x1000, 3 + 10 + 3,
                                 std::string("ab\0", 3) + chunk(0x2000, 4, le32(7)) + le16(0x6101) + "\x01");
    EXPECT_EQ(bytesOf(writer).substr(6), expected);
}

TEST(WriteBufferTest, StoreDataOverwritesInRangeOnly)
{
    WriteBuffer writer("TEST", 1, 0, 1);
    // Without a position the bytes are appended. A position is an absolute offset from the start
    // of the buffer, header included, so 7 is the second body byte. A write that does not fit
    // entirely is skipped whole, with no partial bytes.
    writer.storeData("abcd", 4);
    writer.storeData("XY", 2, 7);          // inside: bytes 7 and 8
    writer.storeData("ZZ", 2, 9);          // crosses the end: ignored
    writer.storeData("QQ", 2, 0xFFFFFFFE); // would wrap: ignored
    EXPECT_EQ(bytesOf(writer), block("aXYd"));
}

TEST(WriteBufferTest, StoreTypeOutsideTheBlockThrowsAndWritesNothing)
{
    WriteBuffer writer("TEST", 1, 0, 1);
    writer.storeData("abcd", 4);
    const uint32_t value = 0x44434241; // "ABCD"
    writer.storeType(&value, 4, 6);    // the last four bytes: in range
    EXPECT_EQ(bytesOf(writer), block("ABCD"));
    struct Case {
        uint32_t position;
        size_t length;
    };
    // Each case ends past the ten-byte buffer: 7 + 4 = 11, 10 + 1 = 11, 1000 + 4, a position that
    // wraps in 32 bits, and 0 + 11. Unlike storeData, storeType throws and logs.
    const Case cases[] = {{7, 4}, {10, 1}, {1000, 4}, {0xFFFFFFFE, 4}, {0, 11}};
    for (const Case& c : cases) {
        // A fresh capture for each case, so contains() only sees what that call logged.
        zolvane::test::LogCapture capture;
        EXPECT_THROW(writer.storeType(&value, c.length, c.position), zolvane::Exception) << c.position;
        EXPECT_TRUE(capture.contains("WriteBuffer::storeType; ")) << c.position;
        EXPECT_EQ(bytesOf(writer), block("ABCD")) << c.position;
    }
}

TEST(WriteBufferTest, SaveFileWritesTheBlock)
{
    zolvane::test::TempDir dir;
    WriteBuffer writer("TEST", 1, 0, 1);
    writer.storeString("hello");
    // A directory that does not exist makes saveFile return false without creating the file.
    EXPECT_TRUE(writer.saveFile(dir.file("out.bin")));
    EXPECT_EQ(dir.read("out.bin"), block(std::string("hello\0", 6)));
    EXPECT_FALSE(writer.saveFile(dir.file("missing/dir/out.bin")));
    EXPECT_FALSE(dir.exists("missing/dir/out.bin"));
}

// A block shorter than six bytes, or null data whatever the size, reads as format "void", version
// 0.0 and position 0. openChunk then finds nothing.
TEST(ReadBufferTest, HeaderOrVoid)
{
    std::string good = block("");
    ReadBuffer reader(good.data(), good.size(), 1);
    EXPECT_EQ(reader.getFormat(), "TEST");
    EXPECT_EQ(reader.getMajorVersion(), 1);
    EXPECT_EQ(reader.getMinorVersion(), 0);
    EXPECT_EQ(reader.getPosition(), 6u);
    // openChunk returns 0 when no further chunk is there.
    EXPECT_EQ(reader.openChunk(), 0); // six bytes: header, no chunks

    for (uint32_t size : {0u, 1u, 5u}) {
        ReadBuffer shortBlock(good.data(), size, 1);
        EXPECT_EQ(shortBlock.getFormat(), "void") << size;
        EXPECT_EQ(shortBlock.getMajorVersion(), 0);
        EXPECT_EQ(shortBlock.getMinorVersion(), 0);
        EXPECT_EQ(shortBlock.getPosition(), 0u);
    }
    ReadBuffer null(nullptr, 100, 1);
    EXPECT_EQ(null.getFormat(), "void");
    EXPECT_EQ(null.openChunk(), 0);
}

TEST(ReadBufferTest, ReadsWhatTheWriterWrote)
{
    WriteBuffer writer("Q3DF", 1, 1, 1);
    writer.openChunk(0x1000);
    uint8_t u8 = 200;
    int32_t i32 = -5;
    uint32_t u32 = 0xDEADBEEF;
    float f = -1.25f;
    writer.store(&u8);
    writer.store(&i32);
    writer.openChunk(0xF007);
    for (int i = 0; i < 4; ++i)
        writer.store(&f);
    writer.closeChunk();
    writer.openChunk(0x2000);
    writer.store(&u32);
    writer.storeString("name");
    writer.closeChunk();
    writer.closeChunk();
    std::vector<char> data = writer.getData();

    ReadBuffer reader(data.data(), data.size(), 1);
    ASSERT_EQ(reader.openChunk(), 0x1000);
    // Everything after the block header and the outer chunk's own header: 6 + 6 = 12 bytes less
    // than the data.
    EXPECT_EQ(reader.getChunkLength(), data.size() - 12);
    uint8_t r8 = 0;
    int32_t r32 = 0;
    ASSERT_TRUE(reader.load(&r8));
    ASSERT_TRUE(reader.load(&r32));
    EXPECT_EQ(r8, 200);
    EXPECT_EQ(r32, -5);

    ASSERT_EQ(reader.openChunk(), 0xF007);
    // 0xF007 implies 16 bytes (four floats). With flag 1 no length was written, and the reader
    // derives it from the id.
    EXPECT_EQ(reader.getChunkLength(), 16u);
    float rf = 0;
    ASSERT_TRUE(reader.load(&rf));
    EXPECT_EQ(rf, -1.25f);
    reader.closeChunk(); // skips the three unread floats

    ASSERT_EQ(reader.openChunk(), 0x2000);
    uint32_t ru = 0;
    std::string name;
    ASSERT_TRUE(reader.load(&ru));
    ASSERT_TRUE(reader.loadString(&name));
    EXPECT_EQ(ru, 0xDEADBEEF);
    EXPECT_EQ(name, "name");
    reader.closeChunk();
    // Inside 0x1000 after its last child there is nothing to open. The following close leaves
    // 0x1000, and the position reaches the end of the data.
    EXPECT_EQ(reader.openChunk(), 0);
    reader.closeChunk();
    EXPECT_EQ(reader.getPosition(), data.size());
}

TEST(ReadBufferTest, ReadCrossingChunkEndFailsAndChangesNothing)
{
    // The chunk claims its 3 bytes, and four more bytes follow it at top level.
    std::string data = block(chunk(0x2000, 3, "abc") + "\x11\x22\x33\x44");
    ReadBuffer reader(data.data(), data.size(), 1);
    ASSERT_EQ(reader.openChunk(), 0x2000);
    EXPECT_TRUE(reader.canRead(3));
    // canRead is bounded by the open chunk's end, not by the block's.
    EXPECT_FALSE(reader.canRead(4));
    uint32_t value = 99;
    // The load fails before touching anything: the value keeps 99 and the position stays at 12,
    // the six header bytes plus the six-byte chunk header.
    EXPECT_FALSE(reader.load(&value));
    EXPECT_EQ(value, 99u);
    EXPECT_EQ(reader.getPosition(), 12u);
    reader.closeChunk();
    // Closing jumps to the chunk's end: 12 + 3 = 15.
    EXPECT_EQ(reader.getPosition(), 15u);
    // At top level only the block's end counts.
    EXPECT_TRUE(reader.load(&value));
    // Bytes 11 22 33 44 read as a little-endian uint32.
    EXPECT_EQ(value, 0x44332211u);
    EXPECT_FALSE(reader.canRead(1));
    EXPECT_EQ(reader.openChunk(), 0);
}

TEST(ReadBufferTest, LoadStringWithAndWithoutLength)
{
    std::string data = block(std::string("ab\0c", 4));
    {
        ReadBuffer reader(data.data(), data.size(), 1);
        // Without a length, loadString reads up to a NUL and appends to what the string already
        // holds.
        std::string out = "x";
        EXPECT_TRUE(reader.loadString(&out));
        EXPECT_EQ(out, "xab"); // appended to, NUL consumed
        char c = 0;
        ASSERT_TRUE(reader.load(&c));
        EXPECT_EQ(c, 'c');
    }
    {
        ReadBuffer reader(data.data(), data.size(), 1);
        std::string out;
        // With a length, that many bytes are taken as they are, NULs included.
        EXPECT_TRUE(reader.loadString(&out, 4));
        EXPECT_EQ(out, std::string("ab\0c", 4));
    }
    {
        // No NUL before the end: false, what was there is kept and consumed.
        ReadBuffer reader(data.data(), data.size(), 1);
        std::string skip;
        ASSERT_TRUE(reader.loadString(&skip));
        std::string out;
        // Only "c" is left and no NUL follows it.
        EXPECT_FALSE(reader.loadString(&out));
        EXPECT_EQ(out, "c");
        EXPECT_FALSE(reader.canRead(1));
        std::string more;
        ReadBuffer again(data.data(), data.size(), 1);
        // Asking for 5 of the 4 bytes fails, but the 4 are still appended.
        EXPECT_FALSE(again.loadString(&more, 5));
        EXPECT_EQ(more, std::string("ab\0c", 4));
    }
}

TEST(ReadBufferTest, IdWithoutLengthConsumesTheIdOnly)
{
    // A chunk header cut after its id: nothing is opened, the two id bytes are gone.
    std::string data = block(le16(0x2000) + "\x05");
    ReadBuffer reader(data.data(), data.size(), 1);
    // 0x2000 has no implied size, so it needs a length, but only one byte follows. The position is
    // 6 + 2 = 8 and no chunk is open.
    EXPECT_EQ(reader.openChunk(), 0);
    EXPECT_EQ(reader.getPosition(), 8u);
    EXPECT_EQ(reader.getDepth(), 0);

    // Implied sizes are honoured only with flags bit 0.
    std::string implied = block(le16(0xF004) + le32(0x40200000));
    ReadBuffer withFlag(implied.data(), implied.size(), 1);
    EXPECT_EQ(withFlag.openChunk(), 0xF004);
    EXPECT_EQ(withFlag.getChunkLength(), 4u);
    ReadBuffer withoutFlag(implied.data(), implied.size(), 0);
    EXPECT_EQ(withoutFlag.openChunk(), 0xF004);
    // Without bit 0, the four bytes after the id are taken as the length field.
    EXPECT_EQ(withoutFlag.getChunkLength(), 0x40200000u);
}

// Lengths that lie: a walk over the children must end, stay inside the block and the
// parent, and never move backwards, whatever the length fields hold.
TEST(ReadBufferTest, LyingLengthsStayInsideParentAndBlock)
{
    // The child's real payload is 4 bytes. These lengths cover zero, short, running into the next
    // header, and values so large that adding them to the position would overflow.
    const uint32_t lengths[] = {0, 1, 5, 6, 0x7FFFFFFF, 0xFFFFFFF0, 0xFFFFFFFA, 0xFFFFFFFF};
    for (uint32_t childLength : lengths) {
        std::string inner = chunk(0x2000, childLength, "abcd") + chunk(0x3000, 2, "xy");
        std::string data = block(chunk(0x1000, static_cast<uint32_t>(inner.size()), inner) + "tail");
        ReadBuffer reader(data.data(), data.size(), 1);
        ASSERT_EQ(reader.openChunk(), 0x1000);
        // The block header (6), the parent's header (6) and the parent's payload.
        const uint32_t parentEnd = 12 + static_cast<uint32_t>(inner.size());
        int children = 0;
        uint32_t last = reader.getPosition();
        while (uint16_t id = reader.openChunk()) {
            // Bounds the loop so a reader that never stops opening chunks fails instead of
            // hanging; honest lengths give two children.
            ASSERT_LT(++children, 10) << childLength;
            EXPECT_LE(reader.getPosition() + reader.getBytesLeft(), parentEnd) << childLength;
            std::string rest;
            // Reads all the child says it has left, moving the position to where the reader
            // believes the child ends.
            reader.loadString(&rest, reader.getBytesLeft());
            EXPECT_LE(reader.getPosition(), parentEnd);
            (void)id;
            reader.closeChunk();
            EXPECT_GE(reader.getPosition(), last);
            last = reader.getPosition();
        }
        reader.closeChunk();
        // Whatever the children claimed, closing the parent lands on its end, with "tail" still
        // unread.
        EXPECT_EQ(reader.getPosition(), parentEnd) << childLength;
        EXPECT_EQ(reader.getDepth(), 0);
    }
}

TEST(ReadBufferTest, TopLevelLengthBeyondBlockIsClampedToIt)
{
    std::string data = block(chunk(0x1000, 0xFFFFFFF0, "abcdef"));
    ReadBuffer reader(data.data(), data.size(), 1);
    ASSERT_EQ(reader.openChunk(), 0x1000);
    EXPECT_EQ(reader.getChunkLength(), 0xFFFFFFF0u); // as stated
    // getChunkLength reports the stated length, and getBytesLeft is clamped to the 6 payload bytes
    // the block really holds.
    EXPECT_EQ(reader.getBytesLeft(), 6u);            // as really there
    EXPECT_FALSE(reader.canRead(0xFFFFFFFF));
    reader.closeChunk();
    EXPECT_EQ(reader.getPosition(), data.size());
    EXPECT_EQ(reader.openChunk(), 0);
}
