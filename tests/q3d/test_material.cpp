/*
 * Tests how q3d materials, their attributes and entries, and standalone string entries are read
 * from and written to chunk bytes. Each test builds a file with the q3d_bytes helpers, loads it
 * into a Manager with loadInto and checks the getters. Round-trip tests compare saveOf against the
 * input bytes, so any change to child order or to how defaults are written shows up here.
 * Unknown-chunk messages are pinned to stdout or to the log capture, depending on which object
 * skips the chunk.
 */
#include "q3d_bytes.h"
#include "q3d_manager.h"

#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zolvane;
using namespace zolvane::test;
using q3d::Manager;
using q3d::Material;

namespace {

// Serialises one entry on its own and drops the first 6 bytes the writer emits before any chunk,
// leaving only the entry's own chunk to compare.
std::string written(const q3d::StringEntry& entry)
{
    chunklib::WriteBuffer writer("Q3DF", 1, 1, q3d::kChunkFlags);
    entry.writeChunk(writer);
    return std::string(writer.data().begin() + 6, writer.data().end());
}

} // namespace

// Flag A defaults to false and flag B to true when their chunks are missing. 0x6101 sets A and
// 0x6111 sets B, and a stored byte turns a flag on only when it is exactly 1, so 0, 2 and 255 all
// give false.
TEST(MaterialTest, FlagsAreTrueOnlyForTheByteOne)
{
    struct Case {
        std::string children;
        bool flagA, flagB;
    };
    const Case cases[] = {
        {"", false, true},
        {implied(0x6101, u8(1)), true, true},
        {implied(0x6101, u8(2)), false, true},
        {implied(0x6111, u8(0)), false, false},
        {implied(0x6111, u8(1)) + implied(0x6101, u8(1)), true, true},
        {implied(0x6111, u8(255)), false, false},
    };
    for (const Case& c : cases) {
        Manager manager;
        // Each case gets a fresh Manager, so flags from an earlier case cannot leak into the next.
        loadInto(manager, sceneFile(chunk(0x6000, str("mat") + c.children)));
        const Material* material = manager.getMaterial("mat");
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getFlagA(), c.flagA);
        EXPECT_EQ(material->getFlagB(), c.flagB);
    }
    // A flag chunk cut off by its parent's end reads as false.
    Manager cut;
    loadInto(cut, sceneFile(chunk(0x6000, str("m") + u16(0x6111))));
    // The material still loads even though its last child is cut down to the bare 0x6111 id.
    ASSERT_EQ(cut.getNumMaterials(), 1);
    EXPECT_FALSE(cut.getMaterial(0)->getFlagB());
}

TEST(MaterialTest, MaterialWithNameAndFlagsIsFourteenBytes)
{
    Material material;
    material.setName("m");
    chunklib::WriteBuffer writer("Q3DF", 1, 1, q3d::kChunkFlags);
    material.writeChunk(writer);
    std::string bytes(writer.data().begin() + 6, writer.data().end());
    // A material left at its defaults still writes both flag chunks after its name, flag A as 0
    // and flag B as 1.
    EXPECT_EQ(bytes, chunk(0x6000, str("m") + implied(0x6101, u8(0)) + implied(0x6111, u8(1))));
    EXPECT_EQ(bytes.size() - 6 + 6, 14u); // 6 of header, "m\0", 3 per flag chunk
}

TEST(MaterialTest, AttributesAndEntriesRoundTripBitForBit)
{
    // -0.0, NaN and the subnormal 1e-40 are chosen because a float compare would miss a changed
    // sign bit, a changed NaN payload or a flushed subnormal. The memcmp below checks the raw 16
    // bytes instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string attribute = chunk(0x6100,
                                  str("diffuse") + implied(0xF007, floats({0.1f, -0.0f, nan, 1e-40f})) +
                                      chunk(0x7000,
                                            str("tex") + chunk(0xF030, str("wood.png")) + implied(0x7001, u8(7))) +
                                      chunk(0x7000, str("empty") + chunk(0xF030, str("")) + implied(0x7001, u8(0))));
    // saveOf must reproduce this file exactly, so the writer has to keep this order: name, flag A,
    // flag B, attributes, and within each entry the text before the byte.
    std::string file = sceneFile(
        chunk(0x6000, str("mat") + implied(0x6101, u8(1)) + implied(0x6111, u8(0)) + attribute));
    Manager manager;
    loadInto(manager, file);
    const Material* material = manager.getMaterial(0);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getNumAttributes(), 1);
    const q3d::MaterialAttribute* a = material->getAttribute(0);
    EXPECT_EQ(a->getName(), "diffuse");
    kelmora::Vector4f value = a->getValue();
    EXPECT_EQ(std::memcmp(&value, floats({0.1f, -0.0f, nan, 1e-40f}).data(), 16), 0);
    ASSERT_EQ(a->getNumEntries(), 2);
    EXPECT_EQ(a->getEntry(0)->getName(), "tex");
    EXPECT_EQ(a->getEntry(0)->getText(), "wood.png");
    EXPECT_EQ(a->getEntry(0)->getByte(), 7);
    EXPECT_EQ(a->getEntry(1)->getText(), "");
    // The empty text is still written, as its single NUL.
    EXPECT_EQ(saveOf(manager), file);
}

TEST(MaterialTest, StringEntryBytesAndUnknownChildren)
{
    q3d::StringEntry entry;
    entry.setName("a");
    // The expected bytes pin the whole 15-byte serialised form of an entry that has only a name.
    EXPECT_EQ(written(entry), std::string("\x00\x40\x09\x00\x00\x00\x61\x00\x20\xF0\x01\x00\x00\x00\x00", 15));

    std::string file = sceneFile(chunk(0x4000, str("note") + implied(0x1234, "zzzz") + chunk(0xF020, str("hello"))) +
                                 chunk(0x4000, str("note") + chunk(0xF020, str("second"))));
    // Unknown children of a string entry are reported on stdout, not through the log, and are
    // skipped so the later 0xF020 text still reads.
    testing::internal::CaptureStdout();
    Manager manager;
    loadInto(manager, file);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Unknown chunk with ID=0x1234\n");
    // Both entries with the same name are kept, in file order, when accessed by index.
    ASSERT_EQ(manager.getNumStringEntries(), 2);
    EXPECT_EQ(manager.getStringEntry(0)->getText(), "hello");
    EXPECT_EQ(manager.getStringEntry("note")->getText(), "second"); // the later one wins the name
}

TEST(MaterialTest, UnknownChildrenOfMaterialsAttributesAndEntries)
{
    std::string file = sceneFile(
        chunk(0x6000, str("m") + chunk(0x6120, "") +
                          chunk(0x6100, str("at") + chunk(0x4440, "") +
                                            chunk(0x7000, str("e") + chunk(0x5550, "") + chunk(0xF030, str("t"))))));
    // Unknown children of materials and attributes go to the log, while the entry's unknown child
    // goes to stdout. Both log prefixes are matched exactly, up to the source file name, so
    // rewording either message breaks this test.
    LogCapture capture;
    testing::internal::CaptureStdout();
    Manager manager;
    loadInto(manager, file);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Unknown chunk with ID=0x5550\n");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_NE(capture.lines()[0].find("], Material:Unknown chunk with ID=0x6120\n (q3d_material.cpp:"),
              std::string::npos);
    EXPECT_NE(capture.lines()[1].find("], material-attribute: Unknown chunk with ID=0x4440\n (q3d_material.cpp:"),
              std::string::npos);
    // Skipping the unknown 0x5550 still leaves the entry's later text chunk readable.
    EXPECT_EQ(manager.getMaterial(0)->getAttribute(0)->getEntry(0)->getText(), "t");
}
