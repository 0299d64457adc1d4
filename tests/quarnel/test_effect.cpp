// The effect base class: its script file (read, written, refused), and its box on the
// timeline: layout, mouse moves and resizes, locking and the menu.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "dis_keys.h"
#include "qrn_camera.h"
#include "qrn_color.h"
#include "qrn_plugin.h"
#include "qrn_spline.h"
#include "qrn_trigger.h"
#include "ts_exception.h"
#include "ts_gui.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "vlr_layoutstack.h"
#include "xml_node.h"
#include "xml_parser.h"

using zolvane::display::MOD_LCTRL;
using zolvane::display::MOD_LSHIFT;
using zolvane::kelmora::Rectf;
using zolvane::quarnel::Effect;
using zolvane::test::exceptionMessage;
using zolvane::test::GuiHarness;
using zolvane::test::LogCapture;
using zolvane::test::rectIs;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::TempDir;

namespace {

// A track that records what the effect asks of it and saves one "key" tag per value.
class ProbeTrack : public zolvane::quarnel::PluginBase, public zolvane::velloria::Control {
public:
    // The height sets the track's row in the box: this default of 30 and the second track's 20
    // give the rows at y 20 to 50 and 50 to 70 that the layout test checks.
    explicit ProbeTrack(float height = 30.0f)
    {
        // This is the type written into each <plugin type="..."> tag on save, as the expected
        // script text in the save test shows.
        PluginBase::mType = "probe";
        setArea(0.0f, 0.0f, 100.0f, height);
    }
    using zolvane::velloria::Control::load;

    // The track is its own control, so the box places this very object among its children.
    zolvane::velloria::Control* getControl() override { return this; }
    // Returns this same object rather than a new one, so no second track is made.
    zolvane::velloria::Control* create() override { return this; }
    // Records the type of each tag routed here, even one that is not "probe". Values are appended,
    // so two tags for the same track add up, as in the routing test.
    void load(const zolvane::xml::IteratorConst& tag) override
    {
        loadedTypes.push_back(tag->getAttribute("type"));
        // The loop tests ++key before each pass and still sees the first key, as the routing
        // test's values show. It ends when no "key" child is left.
        for (zolvane::xml::IteratorConst key = tag.getChildren("key"); ++key;)
            values.push_back(key->getAttribute("value"));
    }
    // Writes one <key value="..."/> per stored value, in order. An empty list leaves the tag
    // without children, and the writer prints it self-closed, as the save test expects for
    // "second".
    void save(const zolvane::xml::Iterator& tag) override
    {
        zolvane::xml::Iterator children = tag.getChildren();
        for (const std::string& value : values) {
            zolvane::xml::XmlTag key("key");
            key.setAttribute("value", value);
            children.insert(key);
        }
    }
    // Records pairs of new width and old width. The tests show an old width of 0 on the first
    // layout, -1 for a plain edge drag and the previous width under Ctrl.
    void resize(float width, float oldWidth) override
    {
        resizes.emplace_back(width, oldWidth);
        const Rectf area = getStoredArea();
        // Keeps the stored left, top and bottom, and sets only the width, so the track spans the
        // box's new width.
        mArea = Rectf(area.x1, area.y1, area.x1 + width, area.y2);
    }
    void update(float time) override { updates.push_back(time); }

    // Every tag type that load was given, in the order they arrived.
    std::vector<std::string> loadedTypes;
    // The values that were loaded, and also what save writes; tests assign to this list to count
    // as an edit.
    std::vector<std::string> values;
    // One pair of new width and old width per resize call.
    std::vector<std::pair<float, float>> resizes;
    // The time of each update call, in order.
    std::vector<float> updates;
};

// An effect with two probe tracks, "first" 30 px high and "second" 20 px high.
class ProbeEffect : public Effect {
public:
    ProbeEffect() : second(20.0f)
    {
        // The order of addPlugin is the tracks' order below the title bar and in the saved script.
        addPlugin("first", &first);
        addPlugin("second", &second);
    }
    ProbeTrack first;
    ProbeTrack second;
};

// Returns a new effect that the caller owns or hands on. The type and name form its script path,
// script/<type>.<name>.xml.
ProbeEffect* makeEffect(const std::string& type, const std::string& name, float start, float end)
{
    auto* effect = new ProbeEffect();
    effect->setEffectType(type);
    effect->setName(name);
    effect->setSpan(start, end);
    return effect;
}

// Each test runs inside its own temporary directory made current, so the relative folder script/
// is made and read there.
struct ScriptFixture : ::testing::Test {
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    // A Cube effect from 0 to 10 s, so its script is script/Cube.Cube.xml.
    std::unique_ptr<ProbeEffect> effect{makeEffect("Cube", "Cube", 0.0f, 10.0f)};
};

using EffectScript = ScriptFixture;

TEST_F(EffectScript, PathFromTypeAndName)
{
    effect->setEffectType("common");
    effect->setName("Common");
    LogCapture capture;
    // With no script on disk, load still builds and logs the path, and it marks the script as
    // read.
    effect->load(nullptr);
    EXPECT_EQ(effect->getScriptPath(), "script/common.Common.xml");
    EXPECT_TRUE(capture.contains("effect::load: filename: script/common.Common.xml"));
    EXPECT_TRUE(effect->isScriptRead());
}

TEST_F(EffectScript, MissingScriptKeepsTheDefaults)
{
    // With no file, the span, the flags and the tracks all stay as they were set before load.
    effect->load(nullptr);
    EXPECT_TRUE(effect->isScriptRead());
    EXPECT_FALSE(effect->isInactive());
    EXPECT_FLOAT_EQ(effect->getEnd(), 10.0f);
    EXPECT_TRUE(effect->first.loadedTypes.empty());
}

TEST_F(EffectScript, OptionsAndTheFirstTimeTag)
{
    struct Case {
        const char* option;
        bool inactive;
        bool locked;
    };
    // These rows show how values are parsed: "0x1" sets inactive and "2" sets locked. A "0" or a
    // "no" sets neither flag, so it stays false on a fresh effect.
    const Case cases[] = {{"inactive=\"0\" locked=\"0\"", false, false},
                          {"inactive=\"0x1\"", true, false},
                          {"inactive=\"no\" locked=\"2\"", false, true}};
    for (const Case& c : cases) {
        // The second <option> and the second <time> hold values that, if read, would show in the
        // flags and the span. The checks show that only the first of each is used.
        dir.write("script/Cube.Cube.xml", std::string("<effect><option ") + c.option +
                                              "/><option inactive=\"1\" locked=\"1\"/>"
                                              "<time start=\"12.5\"/><time start=\"3\" end=\"4\"/></effect>");
        std::unique_ptr<ProbeEffect> fresh(makeEffect("Cube", "Cube", 1.0f, 2.0f));
        fresh->load(nullptr);
        EXPECT_EQ(fresh->isInactive(), c.inactive) << c.option;
        EXPECT_EQ(fresh->isLocked(), c.locked) << c.option;
        EXPECT_FLOAT_EQ(fresh->getStart(), 12.5f);
        EXPECT_FLOAT_EQ(fresh->getEnd(), 0.0f); // a missing attribute reads 0
    }
}

TEST_F(EffectScript, ZeroOptionsLeaveTheFlagsAsTheyWere)
{
    // Each load only sets the flags. A later script with 0 for both leaves the 1s from the first
    // load in place.
    dir.write("script/Cube.Cube.xml", "<effect><option inactive=\"1\" locked=\"1\"/></effect>");
    effect->load(nullptr);
    ASSERT_TRUE(effect->isInactive());
    ASSERT_TRUE(effect->isLocked());
    dir.write("script/Cube.Cube.xml", "<effect><option inactive=\"0\" locked=\"0\"/></effect>");
    effect->load(nullptr);
    EXPECT_TRUE(effect->isInactive());
    EXPECT_TRUE(effect->isLocked());
}

TEST_F(EffectScript, PluginTagsGoToTheTrackOfTheirName)
{
    // Tags are routed by their name, not by their type. "second" takes the tag typed spline,
    // "first" takes both of its tags in file order, and the tag for "nobody" reaches no track.
    dir.write("script/Cube.Cube.xml", "<effect>"
                                      "<plugin type=\"spline\" name=\"second\"><key value=\"s1\"/></plugin>"
                                      "<plugin type=\"probe\" name=\"first\"><key value=\"a\"/></plugin>"
                                      "<plugin type=\"probe\" name=\"nobody\"><key value=\"x\"/></plugin>"
                                      "<plugin type=\"other\" name=\"first\"><key value=\"b\"/></plugin>"
                                      "</effect>");
    effect->load(nullptr);
    EXPECT_EQ(effect->first.loadedTypes, (std::vector<std::string>{"probe", "other"}));
    EXPECT_EQ(effect->first.values, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(effect->second.values, (std::vector<std::string>{"s1"}));
}

TEST_F(EffectScript, UnreadableScriptIsKeptBesideTheNewOne)
{
    // Well-formed XML with a misspelled root: it parses, but it is no <effect> script, so its
    // <time> is not used.
    const std::string authors = "<efect>\n\t<time start=\"5\" end=\"6\"/>\n</efect>\n";
    struct Case {
        const char* what;
        std::vector<const char*> earlierBackups;
        // The first backup name that is free: .bak, then .bak.1, then .bak.2.
        const char* kept;
    } cases[] = {
        {"first time", {}, "script/Cube.Cube.xml.bak"},
        {"a backup of an earlier run is there", {"script/Cube.Cube.xml.bak"}, "script/Cube.Cube.xml.bak.1"},
        {"two are there", {"script/Cube.Cube.xml.bak", "script/Cube.Cube.xml.bak.1"}, "script/Cube.Cube.xml.bak.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("script"));
        dir.write("script/Cube.Cube.xml", authors);
        for (const char* earlier : c.earlierBackups)
            dir.write(earlier, std::string("earlier ") + earlier);
        std::unique_ptr<ProbeEffect> cube(makeEffect("Cube", "Cube", 0.0f, 10.0f));
        LogCapture capture;
        cube->load(nullptr);
        EXPECT_FLOAT_EQ(cube->getStart(), 0.0f);
        // The keeping name is already logged at load. The file itself is only copied aside when an
        // edit is saved.
        EXPECT_TRUE(capture.contains(std::string("the file is kept as ") + c.kept + " (script/Cube.Cube.xml)"));

        // An edit to a track, so that the save has something to write.
        cube->first.values = {"edited"};
        EXPECT_TRUE(cube->save());
        EXPECT_EQ(dir.read(c.kept), authors);
        EXPECT_TRUE(capture.contains(std::string("the unreadable script is kept as ") + c.kept));
        for (const char* earlier : c.earlierBackups)
            EXPECT_EQ(dir.read(earlier), std::string("earlier ") + earlier);
        EXPECT_NE(dir.read("script/Cube.Cube.xml").find("<key value=\"edited\"/>"), std::string::npos);

        // Kept once: a second save, and the next run that reads the new script, keep no more.
        EXPECT_TRUE(cube->save());
        // A fresh effect reads the new script, which is valid now, so it has nothing unreadable to
        // keep.
        std::unique_ptr<ProbeEffect> next(makeEffect("Cube", "Cube", 0.0f, 10.0f));
        next->load(nullptr);
        EXPECT_TRUE(next->save());
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("script"))) {
            (void)entry;
            ++entries;
        }
        // The script, its one new backup and the earlier backups: with two earlier ones, that is 4
        // entries.
        EXPECT_EQ(entries, static_cast<int>(c.earlierBackups.size()) + 2);
    }
}

TEST_F(EffectScript, MalformedScriptThrows)
{
    const std::string text = "<effect><time start=\"5\"></effect>";
    dir.write("script/Cube.Cube.xml", text);
    // Takes the parser's message straight from the parser, so the expected text does not depend on
    // its wording.
    const std::string parserSays = exceptionMessage([&] { zolvane::xml::XmlParser().parse(text); });
    // Makes sure the text really fails to parse; otherwise both sides would compare as equal with
    // no error at all.
    ASSERT_NE(parserSays, "<no exception>");
    EXPECT_EQ(exceptionMessage([&] { effect->load(nullptr); }), "script/Cube.Cube.xml: " + parserSays);
    // The throw leaves the span as it was before load.
    EXPECT_FLOAT_EQ(effect->getStart(), 0.0f);
}

// Pins the exact bytes: tab indents, <option> before <time>, numbers as short as 12.5 and 20, and
// tracks in addPlugin order. A reload followed by a save must give the same bytes again.
TEST_F(EffectScript, SaveWritesTheFormatAndReloadsByteForByte)
{
    std::filesystem::create_directories(dir.file("script"));
    effect->setSpan(12.5f, 20.0f);
    effect->setInactive(true);
    effect->first.values = {"1", "two"};
    LogCapture capture;
    effect->save();
    EXPECT_TRUE(capture.contains("effect::save: filename: script/Cube.Cube.xml"));
    const std::string expected = "<effect>\n"
                                 "\t<option inactive=\"1\" locked=\"0\"/>\n"
                                 "\t<time start=\"12.5\" end=\"20\"/>\n"
                                 "\t<plugin type=\"probe\" name=\"first\">\n"
                                 "\t\t<key value=\"1\"/>\n"
                                 "\t\t<key value=\"two\"/>\n"
                                 "\t</plugin>\n"
                                 "\t<plugin type=\"probe\" name=\"second\"/>\n"
                                 "</effect>\n";
    EXPECT_EQ(dir.read("script/Cube.Cube.xml"), expected);

    std::unique_ptr<ProbeEffect> reloaded(makeEffect("Cube", "Cube", 0.0f, 10.0f));
    reloaded->load(nullptr);
    EXPECT_TRUE(reloaded->isInactive());
    EXPECT_FLOAT_EQ(reloaded->getStart(), 12.5f);
    reloaded->save();
    EXPECT_EQ(dir.read("script/Cube.Cube.xml"), expected);
}

TEST_F(EffectScript, ARunThatChangesNothingWritesNoScriptAndMakesNone)
{
    // Text the program would not write this way ("1.50", a blank line, no newline at the end). It
    // only survives if the save leaves the file alone.
    const std::string authors = "<effect>\n<time start=\"1.50\" end=\"20\"/>\n\n</effect>";
    struct Case {
        const char* what;
        bool folder;
        const char* script; // null: none
    } cases[] = {
        {"no folder", false, nullptr},
        {"no script", true, nullptr},
        {"the author's script", true, authors.c_str()},
    };
    for (const Case& c : cases) {
        for (bool edited : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (edited ? ", edited" : ""));
            std::filesystem::remove_all(dir.file("script"));
            if (c.folder)
                std::filesystem::create_directories(dir.file("script"));
            if (c.script)
                dir.write("script/Cube.Cube.xml", c.script);
            std::unique_ptr<ProbeEffect> cube(makeEffect("Cube", "Cube", 0.0f, 10.0f));
            cube->load(nullptr);
            if (edited)
                cube->first.values = {"edited"};
            LogCapture capture;
            // Without a folder an edit cannot be written; without an edit nothing is missed.
            EXPECT_EQ(cube->save(), c.folder || !edited);
            // The save logs only when it writes.
            EXPECT_EQ(capture.contains("effect::save"), edited);
            if (!edited || !c.folder) {
                // Without an edit, or without a folder, the disk stays as it was found. A missing
                // script reads as empty and is not created.
                EXPECT_EQ(dir.read("script/Cube.Cube.xml"), c.script ? c.script : "");
            }
            EXPECT_EQ(dir.exists("script/Cube.Cube.xml"), c.script != nullptr || (edited && c.folder));
            if (edited && c.folder) {
                // writeScript gives the text the save writes, so the file matches it byte for
                // byte.
                EXPECT_EQ(dir.read("script/Cube.Cube.xml"), cube->writeScript());
            }
        }
    }
}

TEST_F(EffectScript, NoScriptFolderIsLoggedWithThePathAndNothingIsWritten)
{
    LogCapture capture;
    // With no folder, the save fails and does not create one.
    EXPECT_FALSE(effect->save());
    EXPECT_TRUE(capture.contains("script/Cube.Cube.xml"));
    EXPECT_TRUE(capture.contains("no folder 'script'"));
    EXPECT_FALSE(dir.exists("script"));
}

TEST_F(EffectScript, FailedWriteKeepsWhatWasThere)
{
    // A directory in the script's place cannot be replaced by a file.
    dir.write("script/Cube.Cube.xml/keep.txt", "kept");
    LogCapture capture;
    EXPECT_FALSE(effect->save());
    // One line, with the file and the cause.
    EXPECT_TRUE(capture.contains("could not write the file (./script/Cube.Cube.xml): Is a directory"));
    // The failure yields a single line, with no second report of a short write.
    EXPECT_FALSE(capture.contains("Write count differs"));
    EXPECT_EQ(dir.read("script/Cube.Cube.xml/keep.txt"), "kept");

    // Read as a script, it cannot be kept aside either: the save of an edit leaves it alone.
    effect->load(nullptr);
    EXPECT_TRUE(effect->save()); // no edit: nothing to save
    effect->setSpan(3.0f, 4.0f);
    // With an edit, the directory in the script's place cannot be copied aside, so the save stops
    // before writing.
    EXPECT_FALSE(effect->save());
    EXPECT_TRUE(capture.contains(
        "script not written back, the version on disk could not be kept: Is a directory (script/Cube.Cube.xml)"));
    EXPECT_EQ(dir.read("script/Cube.Cube.xml/keep.txt"), "kept");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("script"))) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1); // no temporary file left behind
}

TEST_F(EffectScript, ScriptChangedOnDiskSinceItWasReadIsKeptBesideTheNewOne)
{
    const std::string read = "<effect>\n\t<time start=\"1\" end=\"2\"/>\n</effect>\n";
    const std::string other = "<effect>\n\t<time start=\"5\" end=\"9\"/>\n</effect>\n";
    struct Case {
        const char* what;
        const char* atLoad; // null: no script
        const char* atSave; // null: none now
        bool kept;
    } cases[] = {
        {"unchanged", read.c_str(), read.c_str(), false},
        {"changed by someone else", read.c_str(), other.c_str(), true},
        {"made by someone else", nullptr, other.c_str(), true},
        {"removed by someone else", read.c_str(), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("script"));
        std::filesystem::create_directories(dir.file("script"));
        if (c.atLoad)
            dir.write("script/Cube.Cube.xml", c.atLoad);
        std::unique_ptr<ProbeEffect> cube(makeEffect("Cube", "Cube", 0.0f, 10.0f));
        cube->load(nullptr);
        // Even in the "unchanged" row the file is removed and written again; the same bytes in a
        // new file still count as unchanged, since nothing is kept.
        std::filesystem::remove(dir.file("script/Cube.Cube.xml"));
        if (c.atSave)
            dir.write("script/Cube.Cube.xml", c.atSave);
        // The edit that makes the save write.
        cube->setSpan(3.0f, 4.0f);

        LogCapture capture;
        EXPECT_TRUE(cube->save());
        EXPECT_NE(dir.read("script/Cube.Cube.xml").find("<time start=\"3\" end=\"4\"/>"), std::string::npos);
        EXPECT_EQ(dir.exists("script/Cube.Cube.xml.bak"), c.kept);
        EXPECT_EQ(capture.contains("effect::save; the script changed on disk since it was read: that version is kept "
                                   "as script/Cube.Cube.xml.bak (script/Cube.Cube.xml)"),
                  c.kept);
        if (c.kept) {
            // The backup holds the other writer's version, not the one load read.
            EXPECT_EQ(dir.read("script/Cube.Cube.xml.bak"), c.atSave);
        }
        // What this save wrote is what is on disk now: a second save keeps nothing more.
        EXPECT_TRUE(cube->save());
        EXPECT_FALSE(dir.exists("script/Cube.Cube.xml.bak.1"));
    }
}

TEST_F(EffectScript, BrokenScriptBehindALinkIsKeptWithItsContent)
{
    const std::string authors = "<efect>\n\t<time start=\"5\" end=\"6\"/>\n</efect>\n";
    dir.write("shared/cube.xml", authors);
    std::filesystem::create_directories(dir.file("script"));
    // The link is relative, so it resolves from inside script/ to ../shared/cube.xml.
    std::filesystem::create_symlink("../shared/cube.xml", dir.file("script/Cube.Cube.xml"));
    LogCapture capture;
    effect->load(nullptr);
    effect->first.values = {"edited"};
    // The save writes through the link into the target. The backup holds the target's old content
    // as a plain file.
    EXPECT_TRUE(effect->save());

    // The link still leads where the author put it, to the new script; the backup is a file of
    // its own with what the link's target held.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("script/Cube.Cube.xml")));
    EXPECT_NE(dir.read("shared/cube.xml").find("<key value=\"edited\"/>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("script/Cube.Cube.xml.bak")));
    EXPECT_EQ(dir.read("script/Cube.Cube.xml.bak"), authors);
    EXPECT_TRUE(capture.contains("the unreadable script is kept as script/Cube.Cube.xml.bak (script/Cube.Cube.xml)"));
}

// An effect with one track of each kind, as the demo's effects have them.
class TrackedEffect : public Effect {
public:
    TrackedEffect()
    {
        setEffectType("Cube");
        setName("Cube");
        addPlugin("color", &color);
        addPlugin("value", &value);
        addPlugin("beat", &beat);
        addPlugin("camera", &camera);
    }
    zolvane::quarnel::Color color;
    zolvane::quarnel::Spline value;
    zolvane::quarnel::Trigger beat;
    zolvane::quarnel::Camera camera;
};

TEST_F(EffectScript, HandEditsTheEffectCannotUseAreToldAtLoadAndKeptAtSave)
{
    // Each row is one hand edit, with the line load must log for it, or null when nothing is
    // wrong. Without an edit the author's text stays; with one, the program's text is written and
    // the author's text is kept as .bak.
    struct Case {
        const char* tags;
        const char* told;
    } cases[] = {
        {"<option inactive=\"yes\"/>", "<option inactive=\"yes\"> is not a whole number"},
        {"<time start=\"1:30\" end=\"20\"/>", "<time start=\"1:30\"> is not a number"},
        {"<plugin type=\"color\" name=\"colour\"><key time=\"0.5\" r=\"1\" g=\"0\" b=\"0\"/></plugin>",
         "<plugin name=\"colour\"> is the name of no track"},
        {"<plugin type=\"color\" name=\"color\"><key time=\"0.5\" r=\"1,0\" g=\"0\" b=\"0\"/></plugin>",
         "<key r=\"1,0\"> is not a number in plugin \"color\""},
        {"<plugin type=\"spline\" name=\"value\"><key time=\"x\" value=\"1\"/></plugin>",
         "<key time=\"x\"> is not a number in plugin \"value\""},
        {"<plugin type=\"spline\" name=\"value\"><attributes type=\"smoth\"/></plugin>",
         "<attributes type=\"smoth\"> is none of square, linear and smooth in plugin \"value\""},
        {"<plugin type=\"trigger\" name=\"beat\"><action start=\"1\" repeat=\"three\"/></plugin>",
         "<action repeat=\"three\"> is not a whole number in plugin \"beat\""},
        {"<plugin type=\"camera\" name=\"camera\"><key time=\"0.5\" v3=\"-\"/></plugin>",
         "<key v3=\"-\"> is not a number in plugin \"camera\""},
        {"<time start=\"1\" end=\"2\"/><time start=\"3\" end=\"4\"/>", "a second <time> is not read"},
        {"<!-- the fade is too slow --><time start=\"1\" end=\"2\"/>",
         "a comment \" the fade is too slow \" in <effect> is dropped"},
        {"<plugin type=\"spline\" name=\"value\"><!--x--><key time=\"0\" value=\"1\"/></plugin>",
         "a comment \"x\" in <plugin> is dropped"},
        {"<plugin type=\"spline\" name=\"value\"><key time=\"nan\" value=\"1\"/></plugin>",
         "<key time=\"nan\"> is no time, the key is dropped in plugin \"value\""},
        {"<plugin type=\"color\" name=\"color\"><key time=\"0.5\" r=\"\" g=\"0\" b=\"0\"/></plugin>",
         "<key r=\"\"> is not a number in plugin \"color\""},
        {"<plugin type=\"camera\" name=\"camera\"><key time=\"NAN\"/></plugin>",
         "<key time=\"NAN\"> is no time, the key is dropped in plugin \"camera\""},
        {"<option locked=\"1\"/><time start=\"1\" end=\"2\"/><option inactive=\"1\"/>",
         "a second <option> is not read"},
        // What the program writes itself reads back without a word, "nan" and hex included.
        {"<option inactive=\"0x1\" locked=\"0\"/><time start=\" 2.5 \" end=\"nan\"/>", nullptr},
    };
    for (const Case& c : cases) {
        for (bool edited : {false, true}) {
            SCOPED_TRACE(std::string(c.tags) + (edited ? ", edited" : ", not edited"));
            std::filesystem::remove_all(dir.file("script"));
            const std::string authors = std::string("<effect>\n") + c.tags + "\n</effect>\n";
            dir.write("script/Cube.Cube.xml", authors);
            TrackedEffect cube;
            LogCapture capture;
            cube.load(nullptr);
            // A heading line appears whenever anything cannot be used, and the row's detail
            // follows it with the path.
            EXPECT_EQ(capture.contains("effect::load; the script holds what the effect cannot use"), c.told != nullptr);
            if (c.told) {
                EXPECT_TRUE(capture.contains(std::string(c.told) + " (script/Cube.Cube.xml)"));
                EXPECT_TRUE(
                    capture.contains("if the run changes it, at exit the file is kept as script/Cube.Cube.xml.bak"));
            }

            if (edited)
                cube.setSpan(5.0f, 6.0f);
            EXPECT_TRUE(cube.save());
            // Not edited: the author's text stays as it is, and nothing is kept.
            EXPECT_EQ(dir.read("script/Cube.Cube.xml"), edited ? cube.writeScript() : authors);
            // Something is kept only when the run edited the effect and the script held something
            // that could not be used.
            EXPECT_EQ(dir.exists("script/Cube.Cube.xml.bak"), edited && c.told != nullptr);
            if (edited && c.told) {
                EXPECT_EQ(dir.read("script/Cube.Cube.xml.bak"), authors);
                EXPECT_TRUE(capture.contains("effect::save; the script as it was, with what the program cannot use, is "
                                             "kept as script/Cube.Cube.xml.bak (script/Cube.Cube.xml)"));
            }
        }
    }

    // However much a hand edit broke, the warning stays one line of the first few.
    std::string many = "<effect><plugin type=\"color\" name=\"color\">";
    // Seven bad times, t0 to t6. The warning line reaches t4 and counts the last two as "and 2
    // more", so t5 never appears.
    for (int i = 0; i < 7; ++i)
        many += "<key time=\"t" + std::to_string(i) + "\"/>";
    dir.write("script/Cube.Cube.xml", many + "</plugin></effect>");
    TrackedEffect cube;
    LogCapture capture;
    cube.load(nullptr);
    EXPECT_TRUE(capture.contains("<key time=\"t4\"> is not a number in plugin \"color\"; and 2 more (script/"));
    EXPECT_FALSE(capture.contains("t5"));
}

TEST(EffectTracks, AddPluginNamesTheTrackAndUpdateReachesEveryTrack)
{
    // The capture starts before the constructor, since addPlugin prints from inside it.
    testing::internal::CaptureStdout();
    ProbeEffect effect;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Adding first to list of plugins\n"), std::string::npos);
    EXPECT_EQ(effect.first.getName(), "first");
    EXPECT_EQ(effect.getPlugins().size(), 2u);
    // Every track receives the same time.
    effect.updatePlugins(1.5f);
    EXPECT_EQ(effect.first.updates, std::vector<float>{1.5f});
    EXPECT_EQ(effect.second.updates, std::vector<float>{1.5f});
}

// A box in a timeline stack of a GUI on a fake display.
struct BoxFixture : ::testing::Test {
    // A GUI on a fake display, which the mouse helpers drive.
    GuiHarness gui;
    // Set by addBox.
    ProbeEffect* effect = nullptr;

    BoxFixture()
    {
        // A stack 2000 px wide and 20 px high at the origin, which holds the effect boxes.
        gui.load("<child><layoutstack id=\"effects\"><area x=\"0\" y=\"0\" width=\"2000\" height=\"20\"/>"
                 "</layoutstack></child>");
    }
    void addBox(float start, float end)
    {
        // Overwrites the field, so each test adds a single box.
        effect = makeEffect("test", "Box", start, end);
        auto* stack = gui.find<zolvane::velloria::LayoutStack>("effects");
        stack->addControl(effect, -1);
        effect->createTimelineBox();
        // Laying the box out gives the tracks their first resize, (200, 0) in the layout test.
        stack->restack(true);
    }
    void move(float x, float y, int modifiers = 0) { gui.fake()->sendMouseMove(x, y, modifiers); }
    // Button 1 is the one that opens the context menu in the menu tests.
    void press(float x, float y, int button = 0) { gui.fake()->sendMouseButton(true, button, x, y); }
    void release(float x, float y, int button = 0) { gui.fake()->sendMouseButton(false, button, x, y); }
    // Presses on the title bar at x and drags to toX.
    void drag(float x, float toX, int modifiers = 0)
    {
        // Hovers first, so the box picks its drag mode from where the pointer is before the press.
        move(x, 10.0f);
        press(x, 10.0f);
        // Modifiers go only with the dragging move, which is where Shift slows the drag and Ctrl
        // keeps the key times.
        move(toX, 10.0f, modifiers);
        release(toX, 10.0f);
    }
    // The box's full area, with the tracks below the title bar.
    Rectf area() { return effect->getArea(); }
};

using EffectBox = BoxFixture;

TEST_F(EffectBox, TitleBarOnTopOfTheTracksTenPixelsPerSecond)
{
    addBox(10.0f, 30.0f);
    // At 10 px per second, a box from 10 to 30 s spans x 100 to 300. A title bar of 20 plus tracks
    // of 30 and 20 make it 70 high.
    EXPECT_TRUE(rectIs(area(), 100.0f, 0.0f, 300.0f, 70.0f));
    ASSERT_EQ(effect->getNumChildren(), 3u);
    // The title bar is the third child in order, in box coordinates from 0 to 200 and 0 to 20.
    EXPECT_TRUE(rectIs(effect->getChildInOrder(2)->getArea(), 0.0f, 0.0f, 200.0f, 20.0f));
    EXPECT_EQ(effect->getChildInOrder(2)->getCaption(), "hej");
    EXPECT_TRUE(rectIs(effect->first.getArea(), 0.0f, 20.0f, 200.0f, 50.0f));
    EXPECT_TRUE(rectIs(effect->second.getArea(), 0.0f, 50.0f, 200.0f, 70.0f));
    ASSERT_FALSE(effect->first.resizes.empty());
    EXPECT_FLOAT_EQ(effect->first.resizes.back().first, 200.0f);
    EXPECT_FLOAT_EQ(effect->first.resizes.back().second, 0.0f);
}

TEST_F(EffectBox, HoverPicksTheDragMode)
{
    addBox(10.0f, 30.0f);
    struct Case {
        float x, y;
        int mode;
    };
    // Handles are 10 px at each end of the title bar: x 100 to 109.x is left, 110 is already the
    // middle, 290 to 299 is right. Below the bar (y 30) or past the box there is no mode.
    const Case cases[] = {{200.0f, 10.0f, Effect::DRAG_MOVE}, {100.0f, 10.0f, Effect::DRAG_LEFT},
                          {109.0f, 19.0f, Effect::DRAG_LEFT}, {110.0f, 10.0f, Effect::DRAG_MOVE},
                          {290.0f, 5.0f, Effect::DRAG_RIGHT}, {299.0f, 5.0f, Effect::DRAG_RIGHT},
                          {200.0f, 30.0f, Effect::DRAG_NONE}, {350.0f, 10.0f, Effect::DRAG_NONE}};
    for (const Case& c : cases) {
        move(c.x, c.y);
        EXPECT_EQ(effect->getDragMode(), c.mode) << c.x << "," << c.y;
        // Leaving the box between rows clears the mode from the row before.
        move(600.0f, 600.0f);
    }
}

TEST_F(EffectBox, NarrowBoxesHaveNarrowerHandlesAndAMiddleThatMovesThem)
{
    struct Case {
        float seconds; // the box's length, from 10 s
        float x;       // pointer over the title bar
        int mode;
    };
    // Each handle is at most a third of the box: 17 px (1.7 s) gives handles of 5.67 px.
    const Case cases[] = {
        {1.7f, 100.0f, Effect::DRAG_LEFT},  {1.7f, 105.5f, Effect::DRAG_LEFT},  {1.7f, 105.8f, Effect::DRAG_MOVE},
        {1.7f, 108.5f, Effect::DRAG_MOVE},  {1.7f, 111.2f, Effect::DRAG_MOVE},  {1.7f, 111.5f, Effect::DRAG_RIGHT},
        {1.7f, 116.9f, Effect::DRAG_RIGHT}, {2.0f, 106.5f, Effect::DRAG_LEFT},  {2.0f, 110.0f, Effect::DRAG_MOVE},
        {2.0f, 113.5f, Effect::DRAG_RIGHT}, {0.6f, 101.9f, Effect::DRAG_LEFT},  {0.6f, 103.0f, Effect::DRAG_MOVE},
        {0.6f, 104.1f, Effect::DRAG_RIGHT}, {3.0f, 109.9f, Effect::DRAG_LEFT},  {3.0f, 115.0f, Effect::DRAG_MOVE},
        {3.0f, 120.0f, Effect::DRAG_RIGHT}, {20.0f, 109.9f, Effect::DRAG_LEFT}, {20.0f, 110.0f, Effect::DRAG_MOVE},
    };
    // From 3 s (30 px) on, each handle is a full 10 px. At 0.6 s (6 px) they are 2 px, so 101.9 is
    // left, 103 is the middle and 104.1 is right.
    addBox(10.0f, 30.0f);
    for (const Case& c : cases) {
        const Rectf box = area();
        // Only the area changes, not the span, so the handle widths come from the box's width in
        // pixels.
        effect->setArea(100.0f, box.y1, 100.0f + 10.0f * c.seconds, box.y2);
        move(c.x, 10.0f);
        EXPECT_EQ(effect->getDragMode(), c.mode) << c.seconds << " s at " << c.x;
        move(600.0f, 600.0f);
    }
}

TEST_F(EffectBox, TheMiddleOfANarrowBoxMovesItWhole)
{
    addBox(10.0f, 11.7f); // 17 px, narrower than two handles of 10
    // A 30 px drag from the middle moves the box by 3 s: from 10 and 11.7 to 13 and 14.7.
    drag(108.5f, 138.5f);
    EXPECT_NEAR(effect->getStart(), 13.0f, 1e-4f);
    EXPECT_NEAR(effect->getEnd(), 14.7f, 1e-4f);
    // Its handles still resize it, to the smallest width of 20 px at least.
    drag(101.0f + 30.0f, 91.0f + 30.0f);
    EXPECT_NEAR(effect->getStart(), 12.0f, 1e-4f);
    EXPECT_NEAR(effect->getEnd(), 14.7f, 1e-4f);
}

TEST_F(EffectBox, DraggingTheLeftEdgeStopsAtTheSmallestWidth)
{
    addBox(10.0f, 30.0f);
    // 350 px to the right would take the left edge past the right one. It stops 20 px short of
    // 300, at 280, which is 28 s.
    drag(105.0f, 455.0f);
    EXPECT_TRUE(rectIs(area(), 280.0f, 0.0f, 300.0f, 70.0f));
    EXPECT_FLOAT_EQ(effect->getStart(), 28.0f);
    EXPECT_FLOAT_EQ(effect->getEnd(), 30.0f);
    // Without Ctrl the keys stretch with the box.
    EXPECT_FLOAT_EQ(effect->first.resizes.back().first, 20.0f);
    EXPECT_FLOAT_EQ(effect->first.resizes.back().second, -1.0f);
}

TEST_F(EffectBox, DraggingTheLeftEdgeLeftStopsAtZero)
{
    addBox(10.0f, 30.0f);
    // A 100 px drag to the left takes the left edge from 100 to 0, and the right edge stays at
    // 300.
    drag(105.0f, 5.0f);
    EXPECT_TRUE(rectIs(area(), 0.0f, 0.0f, 300.0f, 70.0f));
}

TEST_F(EffectBox, MovingTheBoxLeftPastZeroKeepsItsWidth)
{
    addBox(10.0f, 30.0f);
    // 150 px to the left would put the start at -50. The box stops at 0 and keeps its 200 px, so
    // it spans 0 to 20 s.
    drag(200.0f, 50.0f);
    EXPECT_TRUE(rectIs(area(), 0.0f, 0.0f, 200.0f, 70.0f));
    EXPECT_FLOAT_EQ(effect->getStart(), 0.0f);
    EXPECT_FLOAT_EQ(effect->getEnd(), 20.0f);
}

TEST_F(EffectBox, DraggingTheRightEdgeStopsAtTheSmallestWidth)
{
    addBox(10.0f, 30.0f);
    // The right edge stops 20 px right of the left edge, at 120. Then 115 lies on the right handle
    // of that 20 px box, and a 300 px drag ends at 420, which is 42 s.
    drag(295.0f, 95.0f);
    EXPECT_TRUE(rectIs(area(), 100.0f, 0.0f, 120.0f, 70.0f));
    drag(115.0f, 415.0f);
    EXPECT_TRUE(rectIs(area(), 100.0f, 0.0f, 420.0f, 70.0f));
    EXPECT_FLOAT_EQ(effect->getEnd(), 42.0f);
}

TEST_F(EffectBox, ShiftMovesTenTimesSlowerAndCtrlKeepsTheKeyTimes)
{
    addBox(10.0f, 30.0f);
    // Shift turns the 10 px move into 1 px, which is 0.1 s, so the box spans 101 to 301.
    drag(200.0f, 210.0f, MOD_LSHIFT);
    EXPECT_TRUE(rectIs(area(), 101.0f, 0.0f, 301.0f, 70.0f));
    EXPECT_FLOAT_EQ(effect->getStart(), 10.1f);

    // With Ctrl the box grows to 300 px, and the track gets the old width 200 in place of the -1
    // that a plain drag passes.
    drag(298.0f, 398.0f, MOD_LCTRL);
    EXPECT_TRUE(rectIs(area(), 101.0f, 0.0f, 401.0f, 70.0f));
    EXPECT_FLOAT_EQ(effect->first.resizes.back().first, 300.0f);
    EXPECT_FLOAT_EQ(effect->first.resizes.back().second, 200.0f);
}

// A box whose track holds real keys, to follow their times through the box's edits.
class KeyedEffect : public Effect {
public:
    KeyedEffect() { addPlugin("fade", &fade); }
    zolvane::quarnel::Spline fade;
};

TEST_F(EffectBox, CtrlDragMovesTheKeysOnceAndLayingTheBoxOutAgainLeavesThem)
{
    auto* keyed = new KeyedEffect();
    keyed->setEffectType("test");
    keyed->setName("Keyed");
    keyed->setSpan(10.0f, 30.0f);
    // Key times are fractions of the box: 0, 0.5 and 1 are 10, 20 and 30 s in the box from 10 to
    // 30 s.
    for (float t : {0.0f, 0.5f, 1.0f})
        keyed->fade.getCurve().addKey(zolvane::quarnel::TrackKey(t, t));
    auto* stack = gui.find<zolvane::velloria::LayoutStack>("effects");
    stack->addControl(keyed, -1);
    keyed->createTimelineBox();
    stack->restack(true);
    auto keyTimes = [&] {
        std::vector<float> times;
        for (int i = 0; i < keyed->fade.getCurve().getNumKeys(); ++i)
            times.push_back(keyed->fade.getCurve().getKey(i).time);
        return times;
    };
    auto expectKeysAtSeconds = [&](const char* after) {
        // 10, 20 and 30 s in a box of 10 s to 40 s.
        const std::vector<float> times = keyTimes();
        ASSERT_EQ(times.size(), 3u) << after;
        EXPECT_NEAR(times[0], 0.0f, 1e-6f) << after;
        EXPECT_NEAR(times[1], 1.0f / 3.0f, 1e-6f) << after;
        EXPECT_NEAR(times[2], 2.0f / 3.0f, 1e-6f) << after;
    };

    // Ctrl widens the box to 10 to 40 s. The keys keep their seconds, so their fractions shrink to
    // 0, 1/3 and 2/3.
    drag(298.0f, 398.0f, MOD_LCTRL);
    ASSERT_TRUE(rectIs(keyed->getArea(), 100.0f, 0.0f, 400.0f, keyed->getArea().y2));
    expectKeysAtSeconds("the Ctrl-drag");

    zolvane::velloria::Event choice;
    choice.name = "context";
    choice.command = "context.lock/unlock";
    // The same command toggles: the first event locks and the second unlocks.
    keyed->handleEvent(choice);
    expectKeysAtSeconds("locking");
    keyed->handleEvent(choice);
    expectKeysAtSeconds("unlocking");
    // A new layout and a hover must not apply the Ctrl-drag's change a second time.
    stack->restack(true);
    move(200.0f, 10.0f);
    move(600.0f, 600.0f);
    expectKeysAtSeconds("laying out and hovering");

    // A drag without Ctrl afterwards stretches the keys with the box, as always.
    drag(398.0f, 248.0f);
    ASSERT_TRUE(rectIs(keyed->getArea(), 100.0f, 0.0f, 250.0f, keyed->getArea().y2));
    expectKeysAtSeconds("a plain drag");
}

TEST_F(EffectBox, DragKeepsGoingWhenThePointerLeavesTheBox)
{
    addBox(10.0f, 30.0f);
    move(200.0f, 10.0f);
    press(200.0f, 10.0f);
    // The box follows only the change in x: +50 px moves it to 150 to 350, whatever y is.
    move(250.0f, 300.0f); // far below the box
    EXPECT_TRUE(rectIs(area(), 150.0f, 0.0f, 350.0f, 70.0f));
    release(250.0f, 300.0f);
    // After the release, moves change nothing and the drag mode is cleared.
    move(260.0f, 300.0f);
    EXPECT_TRUE(rectIs(area(), 150.0f, 0.0f, 350.0f, 70.0f));
    EXPECT_EQ(effect->getDragMode(), Effect::DRAG_NONE);
}

TEST_F(EffectBox, PressBelowTheTitleBarDoesNotDrag)
{
    addBox(10.0f, 30.0f);
    move(200.0f, 10.0f);
    // At y 40 the pointer is over the first track, so no mode is set before the press.
    move(200.0f, 40.0f);
    press(200.0f, 40.0f);
    move(250.0f, 40.0f);
    release(250.0f, 40.0f);
    EXPECT_TRUE(rectIs(area(), 100.0f, 0.0f, 300.0f, 70.0f));
}

TEST_F(EffectBox, LockedBoxShowsOnlyItsTitleBarAndStaysPut)
{
    addBox(10.0f, 30.0f);
    move(200.0f, 10.0f);
    // A right click on the title bar opens the effect's menu as the workspace's popup.
    press(200.0f, 10.0f, 1);
    release(200.0f, 10.0f, 1);
    zolvane::velloria::Context& menu = effect->getContextMenu();
    ASSERT_EQ(gui.workspace().getPopup(), &menu);
    ASSERT_EQ(menu.getNumChildren(), 2u);
    EXPECT_EQ(menu.getChild(0)->getCaption(), "on/off");
    EXPECT_EQ(menu.getChild(1)->getCaption(), "lock/unlock");
    // Compares only the menu's top-left corner, which sits at the click point (200, 10).
    EXPECT_TRUE(rectIs(Rectf(menu.getArea().x1, menu.getArea().y1, menu.getArea().x1, menu.getArea().y1), 200.0f, 10.0f,
                       200.0f, 10.0f));

    // Choose "lock/unlock": the second row.
    const Rectf row = menu.getRow(1);
    move(row.x1 + 5.0f, row.y1 + 5.0f);
    press(row.x1 + 5.0f, row.y1 + 5.0f);
    release(row.x1 + 5.0f, row.y1 + 5.0f);
    EXPECT_TRUE(effect->isLocked());
    EXPECT_EQ(gui.workspace().getPopup(), nullptr);
    // Once locked, the bounds shrink to the 20 px title bar, while the area below keeps its full
    // 70.
    EXPECT_TRUE(rectIs(effect->getBounds(), 100.0f, 0.0f, 300.0f, 20.0f));

    // The pointer is over the left handle, yet there is no mode: a locked box cannot be dragged.
    move(105.0f, 10.0f);
    EXPECT_EQ(effect->getDragMode(), Effect::DRAG_NONE);
    drag(200.0f, 250.0f);
    EXPECT_TRUE(rectIs(area(), 100.0f, 0.0f, 300.0f, 70.0f));
}

TEST_F(EffectBox, MenuSwitchesTheEffectOffAndOn)
{
    addBox(10.0f, 30.0f);
    zolvane::velloria::Event choice;
    choice.name = "context";
    // The command is "context." followed by the row's caption, and each event toggles its flag.
    choice.command = "context.on/off";
    effect->handleEvent(choice);
    EXPECT_TRUE(effect->isInactive());
    effect->handleEvent(choice);
    EXPECT_FALSE(effect->isInactive());

    choice.command = "context.lock/unlock";
    effect->handleEvent(choice);
    EXPECT_TRUE(effect->isLocked());
    effect->handleEvent(choice);
    EXPECT_FALSE(effect->isLocked());
}

TEST_F(EffectBox, RightClickBelowTheTitleBarOpensNoMenu)
{
    addBox(10.0f, 30.0f);
    move(200.0f, 40.0f);
    // Pressing the right button over a track opens no popup.
    press(200.0f, 40.0f, 1);
    EXPECT_EQ(gui.workspace().getPopup(), nullptr);
}

} // namespace
