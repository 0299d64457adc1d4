/*
 * Checks how Manager loads and saves whole files: header validation and its messages, skipping of
 * unknown top chunks, lookup by name, loads that add to what is held, a round trip of a file using
 * every chunk kind, and robustness against truncated or corrupted input. everythingFile()
 * assembles the reference file from per-kind helpers, and lengthFields() finds its length fields
 * so they can be overwritten. loadHostile() loads each damaged copy and uses countRecords() to
 * require either a throw that leaves nothing held, or a model with no more records than there were
 * bytes.
 */
#include "q3d_bytes.h"
#include "q3d_camera.h"
#include "q3d_curveinstance.h"
#include "q3d_light.h"
#include "q3d_manager.h"
#include "q3d_meshinstance.h"

#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace zolvane;
using namespace zolvane::test;
using q3d::Manager;

namespace {

std::string triangleMesh(const std::string& name)
{
    // Mesh "tri": three vertices, each an index plus three floats; a UV layer "uv" of 96 zero
    // bytes; three positions; a vertex group "bone" giving position 1 weight 0.5; and one submesh
    // whose face chunk lists corners 0, 1, 2.
    return chunk(0x2000, str(name) +
                             chunk(0xFF00, i32(0) + floats({0, 0, 1}) + i32(1) + floats({0, 0, 1}) + i32(2) +
                                               floats({0, 0, 1})) +
                             chunk(0xFF10, str("uv") + std::string(96, '\0')) +
                             chunk(0xFF20, floats({0, 0, 0, 1, 0, 0, 0, 1, 0})) +
                             chunk(0xFF40, str("bone") + i32(1) + f32(0.5f)) +
                             chunk(0x2200, u8(0) + chunk(0xFF30, u8(0) + u32(0) + u32(1) + u32(2))));
}

std::string curveChunk(uint16_t id, uint8_t interpolation, uint8_t extrapolation)
{
    // An interpolation byte and an extrapolation byte, then two keys of six floats each; the modes
    // are parameters, so the file covers several combinations.
    return chunk(id, u8(interpolation) + u8(extrapolation) + floats({-0.5f, 0, 0, 0, 0.5f, 0}) +
                         floats({0.5f, 1, 1, 1, 1.5f, 1}));
}

// One of everything the format holds, as a loader and a writer see it.
std::string everythingFile()
{
    std::string material = chunk(0x6000, str("mat") + implied(0x6101, u8(1)) + implied(0x6111, u8(1)) +
                                             chunk(0x6100, str("attr") + implied(0xF007, floats({1, 2, 3, 4})) +
                                                               chunk(0x7000, str("entry") + chunk(0xF030, str("text")) +
                                                                                 implied(0x7001, u8(3)))));
    std::string strings = chunk(0x4000, str("key") + chunk(0xF020, str("value")));
    // Three transform channels, each a curve followed by a three-float implied default; the camera
    // carries them.
    std::string transforms = chunk(0xFA00, curveChunk(0xFB10, 2, 1) + implied(0xF006, floats({1, 2, 3}))) +
                             chunk(0xFA10, curveChunk(0xFB30, 1, 2) + implied(0xF006, floats({0, 0, 0}))) +
                             chunk(0xFA20, curveChunk(0xFB20, 2, 3) + implied(0xF006, floats({1, 1, 1})));
    // Camera "cam" with one extra animated value, made of a curve and a one-float default.
    std::string camera = chunk(0x5110, str("cam") + chunk(0xFA40, curveChunk(0xFB10, 2, 0) + implied(0xF004, f32(1))) +
                                           transforms);
    std::string light = chunk(0x5140,
                              str("lamp") +
                                  chunk(0xFA30, curveChunk(0xFB00, 1, 1) + implied(0xF007, floats({1, 1, 1, 1}))) +
                                  implied(0x5151, u8(1)));
    std::string instance = chunk(0x5120, str("inst") + str("tri") + chunk(0x6210, u8(0) + str("mat")));
    // Path node "path": a 0 byte, a count of 2 and 72 zero bytes, then an animated value in
    // 0x2910; countRecords counts its points.
    std::string path = chunk(0x2900, str("path") + u8(0) + u32(2) + std::string(72, '\0') +
                                         chunk(0x2910, curveChunk(0xFB10, 1, 0) + implied(0xF004, f32(0))));
    // Rotations are written w first, so (1,0,0,0) is the identity; root has length 2, and child
    // has length 1 at head (0,1,0).
    std::string bones = chunk(0x5190,
                              str("root") + floats({0, 0, 0, 1, 0, 0, 0, 2}) +
                                  chunk(0x5190, str("child") + floats({0, 1, 0, 1, 0, 0, 0, 1})) +
                                  chunk(0xFA50, curveChunk(0xFB00, 2, 2) + implied(0xF007, floats({1, 0, 0, 0}))));
    std::string armature = chunk(0x5180, str("rig") + bones);
    // The scene gets four children: camera, light, the dummy holding instance and path, and the
    // armature.
    std::string scene = chunk(0x5000,
                              str("scene") + camera + light + chunk(0x5130, str("dummy") + instance + path) + armature);
    return sceneFile(triangleMesh("tri") + material + strings + scene);
}

// Offsets of every length field in a file: a known explicit-length id followed by a length
// that fits in what follows it.
std::vector<size_t> lengthFields(const std::string& file)
{
    // Only ids that carry a length field; implied-size ids such as 0xF004, 0xF006 and 0xF007 are
    // left out because their payload follows the id directly.
    static const std::set<uint16_t> ids = {0x1000, 0x2000, 0xFF00, 0xFF10, 0xFF20, 0xFF40, 0x2200, 0xFF30, 0x4000,
                                           0xF020, 0x6000, 0x6100, 0x7000, 0xF030, 0x5000, 0x5110, 0x5120, 0x6210,
                                           0x5130, 0x5140, 0x5150, 0x5160, 0x5180, 0x5190, 0x2900, 0x2910, 0xFA00,
                                           0xFA10, 0xFA20, 0xFA30, 0xFA40, 0xFA50, 0xFB00, 0xFB10, 0xFB20, 0xFB30};
    std::vector<size_t> offsets;
    // i is a candidate length offset, starting at 8, past the 6-byte header and the first 2-byte
    // id. A payload byte pair can match an id by chance, which only adds more cases to corrupt.
    for (size_t i = 8; i + 4 <= file.size(); ++i) {
        uint16_t id = uint8_t(file[i - 2]) | uint16_t(uint8_t(file[i - 1]) << 8);
        uint32_t length = 0;
        std::memcpy(&length, file.data() + i, 4);
        if (ids.count(id) && i + 4 + length <= file.size())
            offsets.push_back(i);
    }
    return offsets;
}

// Element records held by a model, to compare with the bytes they came from.
size_t countRecords(const q3d::SceneNode* node);

size_t countRecords(const q3d::Curve& curve)
{
    return curve.getNumKeys();
}

size_t countRecords(const q3d::SceneNode* node)
{
    // Keys of all nine transform channels, path points, and one per child plus that child's own
    // records.
    size_t count = 0;
    for (int c = 0; c < 3; ++c)
        count += countRecords(node->getLocation().getChannel(c)) + countRecords(node->getRotation().getChannel(c)) +
                 countRecords(node->getScale().getChannel(c));
    if (auto* path = dynamic_cast<const q3d::CurveInstance*>(node))
        count += path->getPoints().size();
    for (int i = 0; i < node->getNumChildren(); ++i)
        count += 1 + countRecords(node->getChild(i));
    return count;
}

size_t countRecords(const Manager& manager)
{
    size_t count = 0;
    for (int i = 0; i < manager.getNumMeshes(); ++i) {
        const q3d::Mesh* mesh = manager.getMesh(i);
        // Every counted element needs bytes of its own in a file, which is why loadHostile
        // compares this total with the byte count.
        count += mesh->getVertices().getNumElements() + mesh->getPositions().getNumElements();
        for (int l = 0; l < mesh->getNumUVLayers(); ++l)
            count += mesh->getUVLayer(l)->getNumElements();
        for (int g = 0; g < mesh->getNumVertexGroups(); ++g)
            count += mesh->getVertexGroup(g)->getWeights().getNumElements();
        for (int s = 0; s < mesh->getNumSubmeshes(); ++s)
            count += 1 + mesh->getSubmesh(s)->getNumFaces();
    }
    for (int i = 0; i < manager.getNumScenes(); ++i)
        count += 1 + countRecords(manager.getScene(i));
    return count;
}

// Loads bytes that may be broken: a load either throws a zolvane::Exception, holding
// nothing, or keeps a model no bigger than the bytes it came from, whose values can be used.
// Returns what went wrong, empty when nothing did. What the loader prints is dropped.
std::string loadHostile(const std::string& bytes)
{
    // The loader prints unknown chunks and curve errors to stdout; capturing keeps that out of the
    // test output across many runs.
    testing::internal::CaptureStdout();
    std::string problem;
    Manager manager;
    try {
        loadInto(manager, bytes);
        if (countRecords(manager) > bytes.size())
            problem = std::to_string(countRecords(manager)) + " records from " + std::to_string(bytes.size()) +
                      " bytes";
        // Evaluating each scene's transform and end time reads the loaded curve data, where a
        // sanitizer would catch an out-of-range access.
        for (int i = 0; i < manager.getNumScenes(); ++i) {
            kelmora::Matrix4f m;
            manager.getScene(i)->getTransform(0.5f, m);
            manager.getScene(i)->getEndTime();
        }
    } catch (const Exception&) {
        // A fresh manager must hold nothing after a throw: the load keeps all or nothing.
        if (manager.getNumMeshes() + manager.getNumScenes() + manager.getNumMaterials() != 0)
            problem = "threw but kept objects";
    }
    testing::internal::GetCapturedStdout();
    return problem;
}

} // namespace

TEST(ManagerTest, WrongHeadersThrowWithTheirVersion)
{
    struct Case {
        std::string bytes;
        const char* message;
    };
    // Version bytes follow the four-letter format, and fewer than 6 bytes read as 0:0 with format
    // "void". A correct header then needs a 0x1000 main chunk; the message names what was found,
    // 0x0 when nothing follows.
    const Case cases[] = {
        {std::string("Q3DF\x01\x02", 6) + chunk(0x1000, ""), "Manager-file is of wrong version (1:2 of format Q3DF)"},
        {std::string("Q3DF\x02\x01", 6), "Manager-file is of wrong version (2:1 of format Q3DF)"},
        {std::string("Q3DX\x01\x01", 6), "Manager-file is of wrong version (1:1 of format Q3DX)"},
        {std::string("Q3DF\x01", 5), "Manager-file is of wrong version (0:0 of format void)"},
        {"", "Manager-file is of wrong version (0:0 of format void)"},
        {header(), "There can only be a main-chunk as the top of the hiarchy! Found 0x0"},
        {header() + chunk(0x2000, str("m")), "There can only be a main-chunk as the top of the hiarchy! Found 0x2000"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Manager manager;
        try {
            loadInto(manager, c.bytes);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Each exception also reaches the log with an "[error][Exception], " prefix.
        EXPECT_TRUE(capture.contains(std::string("[error][Exception], ") + c.message));
    }
}

TEST(ManagerTest, EmptyManagerSavesTheHeaderAlone)
{
    Manager manager;
    std::string saved = saveOf(manager);
    // With nothing loaded, the writer emits the header but no main chunk, so the result cannot be
    // loaded again.
    EXPECT_EQ(saved, header());
    LogCapture capture;
    Manager again;
    EXPECT_THROW(loadInto(again, saved), Exception);
}

TEST(ManagerTest, UnknownTopChunksAreSkippedWithAWarning)
{
    LogCapture capture;
    Manager manager;
    // The 0x3000 chunk is skipped by its length, so the mesh after it still loads.
    loadInto(manager, sceneFile(triangleMesh("a") + chunk(0x3000, "junk") + triangleMesh("b")));
    EXPECT_EQ(manager.getNumMeshes(), 2);
    ASSERT_EQ(capture.lines().size(), 1u);
    // Exactly one warning, starting with the loader's function name and the id and followed by the
    // source location.
    EXPECT_EQ(capture.lines()[0].rfind("[warning][loadChunkMain], Unknown chunk with ID=0x3000\n (q3d_manager.cpp:", 0),
              0u)
        << capture.lines()[0];
}

TEST(ManagerTest, NamesIndexTheLaterObjectAndAbsentOnesGiveNull)
{
    Manager manager;
    loadInto(manager, sceneFile(triangleMesh("same") + triangleMesh("same") + triangleMesh("other")));
    EXPECT_EQ(manager.getNumMeshes(), 3);
    // With duplicate names the later object wins: "same" resolves to index 1, not 0.
    EXPECT_EQ(manager.getMeshIndex("same"), 1);
    EXPECT_EQ(manager.getMesh("same"), manager.getMesh(1));
    EXPECT_EQ(manager.getMesh(-1), nullptr);
    EXPECT_EQ(manager.getMesh(3), nullptr);
    EXPECT_EQ(manager.getMeshIndex("missing"), -1);
    EXPECT_EQ(manager.getMesh("missing"), nullptr);
    EXPECT_EQ(manager.getMaterial("missing"), nullptr);
    EXPECT_EQ(manager.getStringEntry("missing"), nullptr);
    EXPECT_EQ(manager.getStringEntryIndex("missing"), -1);
}

TEST(ManagerTest, LoadingAddsAndAFailedLoadKeepsWhatWasThere)
{
    Manager manager;
    loadInto(manager, sceneFile(triangleMesh("a")));
    // Only the first main chunk of a file is read, and the second sceneFile is trailing bytes. The
    // new mesh is appended after "a", so "b" is index 1.
    loadInto(manager, sceneFile(triangleMesh("b")) + sceneFile(triangleMesh("ignored")));
    EXPECT_EQ(manager.getNumMeshes(), 2);
    EXPECT_EQ(manager.getMeshIndex("b"), 1);
    EXPECT_EQ(manager.getMesh("ignored"), nullptr); // after the main chunk: not read
    {
        LogCapture capture;
        EXPECT_THROW(loadInto(manager, std::string("Q3DF\x01\x03", 6)), Exception);
    }
    // The version error threw before anything was added, so the earlier meshes remain.
    EXPECT_EQ(manager.getNumMeshes(), 2);
    manager.clear();
    EXPECT_EQ(manager.getNumMeshes(), 0);
    EXPECT_EQ(manager.getMesh("a"), nullptr);
}

TEST(ManagerTest, EverythingRoundTripsByteForByteWithoutArmatures)
{
    Manager manager;
    loadInto(manager, everythingFile());
    EXPECT_EQ(manager.getNumMeshes(), 1);
    EXPECT_EQ(manager.getNumMaterials(), 1);
    EXPECT_EQ(manager.getNumStringEntries(), 1);
    ASSERT_EQ(manager.getNumScenes(), 1);
    ASSERT_EQ(manager.getScene("scene")->getNumChildren(), 4);

    // The armature cannot be written; without it the whole model comes back unchanged.
    LogCapture capture;
    void* data = nullptr;
    int size = -1;
    // The armature makes save throw, and the output pointer is left null.
    EXPECT_THROW(manager.save(&data, &size), Exception);
    EXPECT_EQ(data, nullptr);

    Manager plain;
    std::string file = everythingFile();
    // The same file without the armature chunk.
    size_t rig = file.find(str("rig"));
    ASSERT_NE(rig, std::string::npos);
    // The armature chunk starts 6 bytes before its name (2 id bytes and 4 length bytes), so
    // removing it drops 6 + rigLength bytes.
    size_t start = rig - 6;
    uint32_t rigLength = 0;
    std::memcpy(&rigLength, file.data() + start + 2, 4);
    std::string without = file.substr(0, start) + file.substr(start + 6 + rigLength);
    // Patch the lengths of the scene and main chunks.
    auto patch = [&](size_t offset) {
        uint32_t length = 0;
        std::memcpy(&length, without.data() + offset, 4);
        length -= 6 + rigLength;
        std::memcpy(&without[offset], &length, 4);
    };
    // Offset 8 is the main chunk's length, right after the 6-byte header and its 2-byte id; the
    // scene's length field sits 4 bytes before its name. Both chunks enclose the armature, so each
    // shrinks by 6 + rigLength.
    patch(8);
    patch(without.find(str("scene")) - 4);
    loadInto(plain, without);
    // The writer spells out every default, so compare the written form with itself.
    std::string written = saveOf(plain);
    Manager again;
    loadInto(again, written);
    // Writing a reloaded written file must give the same bytes, and the scene is left with three
    // children.
    EXPECT_EQ(saveOf(again), written);
    EXPECT_EQ(again.getScene(0)->getNumChildren(), 3);
    EXPECT_EQ(again.getMaterial("mat")->getAttribute(0)->getEntry(0)->getText(), "text");
}

// Broken files: cut at every byte, or with any length field set to 0, 1 or 0xFFFFFFFF. Each
// loads, drops what broke, or throws; none reads outside the bytes or grows beyond them.
TEST(ManagerTest, TruncatedAndCorruptedFilesStayBounded)
{
    const std::string file = everythingFile();
    LogCapture capture;
    for (size_t cut = 0; cut < file.size(); ++cut) {
        // A string of exactly the cut length, so ASan sees any read past it.
        EXPECT_EQ(loadHostile(file.substr(0, cut)), "") << "cut at " << cut;
        capture.clear();
    }
    const std::vector<size_t> fields = lengthFields(file);
    EXPECT_GE(fields.size(), 35u); // every chunk with a length field
    for (size_t offset : fields) {
        // 0 and 1 cut payloads short or empty, while 0xFFFFFFFF claims far more than the file
        // holds.
        for (uint32_t length : {0u, 1u, 0xFFFFFFFFu}) {
            std::string broken = file;
            std::memcpy(&broken[offset], &length, 4);
            EXPECT_EQ(loadHostile(broken), "") << "length " << length << " at " << offset;
            capture.clear();
        }
    }
}
