// The setup file: which file is read, every tag with its defaults, the frame writer, the
// write-back of "setup.local.xml" at a normal exit, and a run without a window.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "am_videofile.h"
#include "ts_exception.h"
#include "ts_file_limit.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "ts_time_factor.h"
#include "ts_zip_writer.h"
#include "xml_parser.h"

using zolvane::test::exceptionMessage;
using zolvane::test::LogCapture;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::TempDir;
using zolvane::test::TestEngine;
using zolvane::test::ZipEntry;
using Stage = zolvane::quarnel::Quarnel::Stage;

namespace {

// An engine reading the setup from a fresh working directory.
struct SetupFixture : ::testing::Test {
    // Each test gets a fresh temporary folder. Members are built in declaration order and
    // destroyed in reverse, so the folder exists before the working directory moves into it, and
    // it outlives the move back.
    TempDir dir;
    // Makes the folder the working directory for the whole test, so the relative names "setup.xml"
    // and "setup.local.xml" that the engine opens resolve inside it.
    ScopedWorkingDirectory cwd{dir.path()};

    // Wraps the given children in a <demo> root and writes them to setup.xml, or to the file
    // named. For example, writeSetup("<time start=\"1\"/>\n") writes "<demo>\n<time
    // start=\"1\"/>\n</demo>\n".
    void writeSetup(const std::string& children, const char* file = "setup.xml")
    {
        dir.write(file, std::string("<demo>\n") + children + "</demo>\n");
    }
};

using SetupRead = SetupFixture;

// With neither file present, setup throws one message that names both candidates at once, and the
// engine stays in its first stage.
TEST_F(SetupRead, NeitherFileThrows)
{
    TestEngine engine;
    // exceptionMessage runs the lambda and returns what it threw as text; when nothing is thrown
    // it returns "<no exception>", as the checks further down rely on.
    EXPECT_EQ(exceptionMessage([&] { engine.setup(-1.0f); }), "[Quarnel] Could not load 'setup.[local.]xml'");
    EXPECT_EQ(engine.getStage(), Stage::Constructed);
}

// setup.xml holds text that cannot parse, so reaching SetUp proves it was never opened once
// setup.local.xml existed. The aspect passed to setup is stored as given.
TEST_F(SetupRead, LocalFileWinsAndTheOtherIsNotRead)
{
    writeSetup("<time start=\"1\"/>\n", "setup.local.xml");
    dir.write("setup.xml", "this is no xml <<<");
    TestEngine engine;
    engine.setup(2.0f);
    EXPECT_EQ(engine.getStage(), Stage::SetUp);
    EXPECT_FLOAT_EQ(engine.mStart, 1.0f);
    EXPECT_FLOAT_EQ(engine.mAspect, 2.0f);
}

// A readable file with the wrong root does not throw during setup. Its tags are skipped: the start
// stays 0 and no display is recorded. The stage stays Constructed, and the refusal comes from run,
// which names the file.
TEST_F(SetupRead, RootOtherThanDemoIsIgnoredAndTheRunRefusedNamingIt)
{
    dir.write("setup.xml", "<setup><time start=\"4\"/><display width=\"10\"/></setup>");
    TestEngine engine;
    engine.setup(-1.0f);
    EXPECT_EQ(engine.getStage(), Stage::Constructed);
    EXPECT_FALSE(engine.mHasDisplay);
    EXPECT_FLOAT_EQ(engine.mStart, 0.0f);
    EXPECT_EQ(exceptionMessage([&] { engine.run(); }),
              "Quarnel::run; the setup's root element is not <demo> (setup.xml)");
}

// Each case puts something unreadable at setup.local.xml while a valid setup.xml is present. Setup
// must throw instead of falling back to the other file, and must leave the start unread.
TEST_F(SetupRead, SetupThatIsThereButCannotBeReadIsRefusedNamingIt)
{
    writeSetup("<time start=\"1\"/>\n");
    // A local setup that cannot be read must not leave the demo playing the other one.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {"a directory", [&] { std::filesystem::create_directories(dir.file("setup.local.xml")); },
         "readFile; could not read the file (setup.local.xml): Is a directory"},
        {"a link to itself", [&] { std::filesystem::create_symlink("setup.local.xml", dir.file("setup.local.xml")); },
         "readFile; could not read the file (setup.local.xml): Too many levels of symbolic links"},
        {"a link to nothing", [&] { std::filesystem::create_symlink("gone/setup.xml", dir.file("setup.local.xml")); },
         "readFile; could not read the file (setup.local.xml): The symbolic link leads to no file"},
        {"the other one a directory",
         [&] {
             // The last case has no local file at all, so the regular setup.xml is swapped for a
             // directory and the message names setup.xml.
             std::filesystem::remove(dir.file("setup.xml"));
             std::filesystem::create_directories(dir.file("setup.xml"));
         },
         "readFile; could not read the file (setup.xml): Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left at the local name, whether a directory or a link,
        // so each case starts from setup.xml alone.
        std::filesystem::remove_all(dir.file("setup.local.xml"));
        c.make();
        TestEngine engine;
        EXPECT_EQ(exceptionMessage([&] { engine.setup(-1.0f); }), c.message);
        EXPECT_EQ(engine.getStage(), Stage::Constructed);
        EXPECT_FLOAT_EQ(engine.mStart, 0.0f);
    }
}

// Runs the same author's text as the regular and as the local file, each once untouched and once
// edited. The log must list every value that is not a number. Only the local file, and only when
// edited, is rewritten with a .bak copy.
TEST_F(SetupRead, ValuesThatAreNotNumbersAreToldAndTheLocalFileKept)
{
    // Parsing stops at the first character that is not part of a number: "1:30" reads as 1, and
    // "80O" (ending in a letter) reads as 80.
    const std::string authors = "<demo>\n<time start=\"1:30\"/>\n<display width=\"80O\" height=\"600\"/>\n</demo>\n";
    for (const char* file : {"setup.xml", "setup.local.xml"}) {
        for (bool edited : {false, true}) {
            SCOPED_TRACE(std::string(file) + (edited ? ", edited" : ""));
            // Removes all three names so that each round starts with only the file under test.
            for (const char* name : {"setup.xml", "setup.local.xml", "setup.local.xml.bak"})
                std::filesystem::remove(dir.file(name));
            dir.write(file, authors);
            const bool local = std::string(file) == "setup.local.xml";
            {
                // The engine lives in this block; its destruction at the closing brace is the exit
                // that decides about the write-back checked below.
                TestEngine engine;
                LogCapture capture;
                engine.setup(-1.0f);
                EXPECT_FLOAT_EQ(engine.mStart, 1.0f); // as atof reads it
                EXPECT_EQ(engine.mWidth, 80);
                // The warning adds the .bak clause only for the local file, because that is the
                // only file that can be written back.
                EXPECT_TRUE(capture.contains(
                    std::string("Quarnel::setup; values that are not numbers read as 0") +
                    (local ? ", and if the run changes it, at exit the file is kept as setup.local.xml.bak" : "") +
                    ": <time start=\"1:30\"> is not a number; <display width=\"80O\"> is not a whole number (" + file +
                    ")"));
                // Changing the start makes the exit see a value different from what was read.
                if (edited)
                    engine.mStart = 2.0f;
            }
            // Only the local file is written back, when the run changed it, and its author's
            // version is kept beside it.
            const bool written = local && edited;
            // The .bak holds the author's original bytes, and the rewritten file carries the new
            // start with two decimals, "2.00".
            EXPECT_EQ(dir.exists("setup.local.xml.bak"), written);
            if (written) {
                EXPECT_EQ(dir.read("setup.local.xml.bak"), authors);
                EXPECT_NE(dir.read("setup.local.xml").find("start=\"2.00\""), std::string::npos);
            } else {
                // When nothing is written, the file must still be exactly the author's text.
                EXPECT_EQ(dir.read(file), authors);
            }
        }
    }
}

// The <time> tag is never closed, so parsing fails. The expected message is taken from the same
// parser on the same text, prefixed by the file name, so the test follows the parser's own
// wording.
TEST_F(SetupRead, MalformedFileThrowsTheParsersErrorAfterItsName)
{
    const std::string text = "<demo><time start=\"1\"></demo>";
    dir.write("setup.local.xml", text);
    const std::string parserSays = exceptionMessage([&] { zolvane::xml::XmlParser().parse(text); });
    // If the parser accepted this text, the comparison below would prove nothing, so the test
    // stops here.
    ASSERT_NE(parserSays, "<no exception>");
    TestEngine engine;
    const std::string message = exceptionMessage([&] { engine.setup(-1.0f); });
    EXPECT_EQ(message, "setup.local.xml: " + parserSays);
    EXPECT_NE(message.find("EOF"), std::string::npos) << message;
    EXPECT_EQ(engine.getStage(), Stage::Constructed);
}

// Each case gets its own folder. Sizes must lie in 0 to 16384 inclusive, and dump rates must be
// positive and at most 1000; an empty message means the tags are accepted.
TEST_F(SetupRead, ImpossibleSizesAndRatesAreRefusedNamingTheFile)
{
    struct Case {
        const char* tags;
        const char* message; // empty: accepted
    };
    // A height of 4294967297 is reported whole, so it is not cut to 32 bits. The twenty-digit
    // width is reported as 9223372036854775807, the largest signed 64-bit value. "inf" counts as
    // above 1000, while "nan" fails the positive check. Both 16384 and 1000 sit exactly on the
    // upper bounds and pass.
    const Case cases[] = {
        {"<display width=\"-1\" height=\"720\"/>", "the display width -1 is outside 0 to 16384"},
        {"<display width=\"99999999\" height=\"720\"/>", "the display width 99999999 is outside 0 to 16384"},
        {"<display width=\"640\" height=\"4294967297\"/>", "the display height 4294967297 is outside 0 to 16384"},
        {"<display width=\"99999999999999999999\" height=\"1\"/>",
         "the display width 9223372036854775807 is outside 0 to 16384"},
        {"<display width=\"16385\" height=\"720\"/>", "the display width 16385 is outside 0 to 16384"},
        {"<display width=\"16384\" height=\"16384\"/>", ""},
        // Only the size the last display tag gives counts.
        {"<display width=\"-5\" height=\"-5\"/><display width=\"640\" height=\"480\"/>", ""},
        {"<dump name=\"a.png\" fps=\"2147483648\"/>", "the dump rate '2147483648' is above 1000 frames per second"},
        {"<dump name=\"a.png\" fps=\"1e30\"/>", "the dump rate '1e30' is above 1000 frames per second"},
        {"<dump name=\"a.png\" fps=\"inf\"/>", "the dump rate 'inf' is above 1000 frames per second"},
        {"<dump name=\"a.png\" fps=\"nan\"/>", "the dump rate must be positive ('nan')"},
        {"<dump name=\"a.png\" fps=\"1000\"/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        // A fresh folder and working directory per case, so no file from an earlier case is found.
        TempDir here;
        ScopedWorkingDirectory inHere(here.path());
        here.write("setup.xml", std::string("<demo>") + c.tags + "</demo>");
        TestEngine engine;
        const std::string message = exceptionMessage([&] { engine.setup(-1.0f); });
        // An empty message string marks a case that must set up without throwing.
        if (*c.message == '\0') {
            EXPECT_EQ(message, "<no exception>");
            EXPECT_EQ(engine.getStage(), Stage::SetUp);
        } else {
            // Refusals carry the file name first, then the "Quarnel::setup; " prefix, then the
            // reason.
            EXPECT_EQ(message, std::string("setup.xml: Quarnel::setup; ") + c.message);
            EXPECT_EQ(engine.getStage(), Stage::Constructed);
        }
    }
}

// An empty <demo> gives every default: a length of 500, the OSD shown at location 0 with a 2
// second delay, no writer, sound on and not muted, and no console.
TEST_F(SetupRead, DefaultsWithoutAnyTag)
{
    writeSetup("");
    TestEngine engine;
    engine.setup(-1.0f);
    EXPECT_EQ(engine.getStage(), Stage::SetUp);
    EXPECT_FLOAT_EQ(engine.mStart, 0.0f);
    EXPECT_FLOAT_EQ(engine.mLength, 500.0f);
    EXPECT_FALSE(engine.mLoop);
    EXPECT_EQ(engine.mLoopMode, 0);
    EXPECT_FALSE(engine.mHasDisplay);
    EXPECT_TRUE(engine.mOsdShow);
    EXPECT_EQ(engine.mOsdLocation, 0);
    EXPECT_FLOAT_EQ(engine.mOsdDelay, 2.0f);
    EXPECT_EQ(engine.mWriter, nullptr);
    EXPECT_FALSE(engine.mNoSound);
    EXPECT_FALSE(engine.mMuted);
    EXPECT_FALSE(engine.mConsole);
}

TEST_F(SetupRead, TimeTags)
{
    // The start comes from the last tag. Loop stays on after a later "off". The later tag has no
    // mode and no length, so both drop to 0 rather than keeping the first tag's values or the 500
    // default.
    writeSetup("<time start=\"3.5\" loop=\"on\" mode=\"vsync\" length=\"60\"/>\n"
               "<time start=\"12.25\" loop=\"off\"/>\n");
    TestEngine engine;
    engine.setup(-1.0f);
    EXPECT_FLOAT_EQ(engine.mStart, 12.25f);
    EXPECT_TRUE(engine.mLoop);             // a later "off" does not undo it
    EXPECT_EQ(engine.mLoopMode, 0);        // the later tag has no mode
    EXPECT_FLOAT_EQ(engine.mLength, 0.0f); // nor a length
}

TEST_F(SetupRead, DisplayTags)
{
    // The second tag has no width and no samples, so both end at 0, and the first tag's 0x500 and
    // 4 are lost. Fullscreen stays on, as loop does for time tags, and the title is the last one
    // given.
    writeSetup("<display width=\"0x500\" height=\"720\" samples=\"4\" fullscreen=\"on\" title=\"A\"/>\n"
               "<display height=\"600\" title=\"Demo\"/>\n");
    TestEngine engine;
    engine.setup(-1.0f);
    EXPECT_TRUE(engine.mHasDisplay);
    EXPECT_EQ(engine.mWidth, 0);
    EXPECT_EQ(engine.mHeight, 600);
    EXPECT_EQ(engine.mSamples, 0);
    EXPECT_TRUE(engine.mFullscreen);
    EXPECT_EQ(engine.mTitle, "Demo");

    // A separate folder and engine, so the number parsing can be seen from a single tag.
    TempDir other;
    ScopedWorkingDirectory inOther(other.path());
    other.write("setup.xml", "<demo><display width=\"0x500\" samples=\"010\"/></demo>");
    TestEngine second;
    second.setup(-1.0f);
    // "0x500" parses as hex, giving 1280, and "010" parses as octal, giving 8. With no fullscreen
    // attribute, the flag is off.
    EXPECT_EQ(second.mWidth, 0x500);
    EXPECT_EQ(second.mSamples, 8); // base 0: octal
    EXPECT_FALSE(second.mFullscreen);
}

TEST_F(SetupRead, OsdTags)
{
    // One <osd> tag per case, with the values it should leave.
    struct Case {
        const char* tag;
        bool show;
        int location;
        float delay;
    };
    // Only "on" shows the OSD, so "yes" or no show attribute gives false, even though the default
    // without any tag is true. "middle" maps to 1, "bottom" to 2, and an unknown word such as
    // "left" to 0. A delay of 0 keeps 2.0, while -1 is stored as given.
    const Case cases[] = {
        {"<osd show=\"on\" location=\"bottom\" delay=\"3.5\"/>", true, 2, 3.5f},
        {"<osd location=\"middle\"/>", false, 1, 2.0f},
        {"<osd show=\"yes\" location=\"left\" delay=\"0\"/>", false, 0, 2.0f},
        {"<osd show=\"on\" delay=\"-1\"/>", true, 0, -1.0f},
    };
    for (const Case& c : cases) {
        TempDir here;
        ScopedWorkingDirectory inHere(here.path());
        here.write("setup.xml", std::string("<demo>") + c.tag + "</demo>");
        TestEngine engine;
        engine.setup(-1.0f);
        EXPECT_EQ(engine.mOsdShow, c.show) << c.tag;
        EXPECT_EQ(engine.mOsdLocation, c.location) << c.tag;
        EXPECT_FLOAT_EQ(engine.mOsdDelay, c.delay) << c.tag;
    }
}

TEST_F(SetupRead, MusicAndLogTags)
{
    // mute="on" sets muted but not no-sound. The second <log> has no console attribute and resets
    // the flag the first one set.
    writeSetup("<music filename=\"tune.ogg\" mute=\"on\"/>\n<log console=\"on\"/>\n<log/>\n");
    TestEngine engine;
    engine.setup(-1.0f);
    EXPECT_EQ(engine.mMusicFile, "tune.ogg");
    EXPECT_TRUE(engine.mMuted);
    EXPECT_FALSE(engine.mNoSound);
    EXPECT_FALSE(engine.mConsole); // every log tag sets it

    TempDir other;
    ScopedWorkingDirectory inOther(other.path());
    // mute="nosound" sets no-sound and leaves muted off.
    other.write("setup.xml", "<demo><music mute=\"nosound\"/></demo>");
    TestEngine silent;
    silent.setup(-1.0f);
    EXPECT_TRUE(silent.mNoSound);
    EXPECT_FALSE(silent.mMuted);
}

// A folder archive is added after the working directory, and an archive that does not exist is
// only named in the log. Reads look in the working directory first: only-in-a.txt comes from the
// archive, while shared.txt comes from the working directory.
TEST_F(SetupRead, ArchivesAreAskedAfterTheWorkingDirectory)
{
    dir.write("packs/a/only-in-a.txt", "a");
    dir.write("packs/a/shared.txt", "from a");
    dir.write("shared.txt", "from the working directory");
    writeSetup("<archive path=\"packs/a/\"/>\n<archive path=\"nowhere.rar\"/>\n");
    TestEngine engine;
    LogCapture capture;
    engine.setup(-1.0f);
    EXPECT_TRUE(capture.contains("Quarnel: Adding archive: packs/a/"));
    EXPECT_TRUE(capture.contains("nowhere.rar"));
    // readFile returns a result whose getFile is null when no source had the name.
    zolvane::am::File only = engine.getArchives().readFile("only-in-a.txt").getFile();
    ASSERT_FALSE(only.isNull());
    zolvane::am::File shared = engine.getArchives().readFile("shared.txt").getFile();
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shared->getData()), shared->getSize()),
              "from the working directory");
}

// The rate defaults to 60. 29.97 is kept as a float for the engine, while the writer gets the
// whole part, 29. A dump turns sound off even when a music file is named.
TEST_F(SetupRead, DumpTagMakesTheWriterAndSilencesTheMusic)
{
    struct Case {
        const char* tag;
        float fps;
        int writerFps;
        const char* logged;
    };
    const Case cases[] = {
        {"<dump name=\"frames/shot.png\"/>", 60.0f, 60, "Dumping to 'frames/shot.png' (rate='60.000000'fps)"},
        {"<dump name=\"shot.png\" fps=\"29.97\"/>", 29.97f, 29, "Dumping to 'shot.png' (rate='29.9"},
    };
    for (const Case& c : cases) {
        TempDir here;
        ScopedWorkingDirectory inHere(here.path());
        // Each setup names a music file, so the no-sound flag below can only come from the dump
        // tag.
        here.write("setup.xml", std::string("<demo><music filename=\"tune.ogg\"/>") + c.tag + "</demo>");
        TestEngine engine;
        LogCapture capture;
        engine.setup(-1.0f);
        ASSERT_NE(engine.mWriter, nullptr) << c.tag;
        EXPECT_EQ(engine.mWriter->getInfo().mFps, c.writerFps);
        EXPECT_FLOAT_EQ(engine.mDumpFps, c.fps);
        EXPECT_TRUE(engine.mNoSound);
        // The rate is logged with printf-style float formatting, so only its start is matched for
        // 29.97.
        EXPECT_TRUE(capture.contains(c.logged)) << c.tag;
    }
}

// A missing or empty name falls back to 'untitled'. Names no writer accepts, such as .avi, are
// refused. Rates of 0, negative, or text that reads as 0 are refused as not positive. On any
// refusal no writer is kept and the stage stays Constructed.
TEST_F(SetupRead, DumpNamesWithoutPngAndRatesThatGoNowhereAreRefused)
{
    struct Case {
        const char* tag;
        const char* message;
    };
    const Case cases[] = {
        {"<dump/>", "Could not find something that could write to 'untitled'"},
        {"<dump name=\"\"/>", "Could not find something that could write to 'untitled'"},
        {"<dump name=\"movie.avi\"/>", "Could not find something that could write to 'movie.avi'"},
        {"<dump name=\"a.png\" fps=\"0\"/>", "Quarnel::setup; the dump rate must be positive ('0')"},
        {"<dump name=\"a.png\" fps=\"-25\"/>", "Quarnel::setup; the dump rate must be positive ('-25')"},
        {"<dump name=\"a.png\" fps=\"fast\"/>", "Quarnel::setup; the dump rate must be positive ('fast')"},
    };
    for (const Case& c : cases) {
        TempDir here;
        ScopedWorkingDirectory inHere(here.path());
        here.write("setup.xml", std::string("<demo>") + c.tag + "</demo>");
        TestEngine engine;
        EXPECT_EQ(exceptionMessage([&] { engine.setup(-1.0f); }), std::string("setup.xml: ") + c.message) << c.tag;
        EXPECT_EQ(engine.getStage(), Stage::Constructed) << c.tag;
        EXPECT_EQ(engine.mWriter, nullptr) << c.tag;
    }
}

// Only the first setup reads the file. The second leaves the start at 5 though the file now says
// 9, and only takes the new aspect.
TEST_F(SetupRead, SecondSetupOnlyStoresTheAspect)
{
    writeSetup("<time start=\"5\"/>");
    TestEngine engine;
    engine.setup(-1.0f);
    dir.write("setup.xml", "<demo><time start=\"9\"/></demo>");
    engine.setup(1.5f);
    EXPECT_FLOAT_EQ(engine.mStart, 5.0f);
    EXPECT_FLOAT_EQ(engine.mAspect, 1.5f);
}

using SetupWriteBack = SetupFixture;

TEST_F(SetupWriteBack, LocalFileIsUpdatedAsTheTableSays)
{
    // The local file mixes a declaration, a comment, an archive, two display, two music, an osd
    // and a log tag, so the test shows which tags the write-back touches and which it keeps.
    dir.write("setup.local.xml", "<?xml version=\"1.0\"?>\n"
                                 "<demo>\n"
                                 "\t<!-- mine -->\n"
                                 "\t<archive path=\"./\"/>\n"
                                 "\t<display width=\"640\" height=\"480\" title=\"T\"/>\n"
                                 "\t<display fullscreen=\"on\"/>\n"
                                 "\t<music filename=\"a.ogg\" mute=\"on\"/>\n"
                                 "\t<music mute=\"nosound\"/>\n"
                                 "\t<osd location=\"middle\" show=\"on\"/>\n"
                                 "\t<log/>\n"
                                 "</demo>\n");
    {
        // Setup reads the file, then the run's edits differ from it in start, length, mute, OSD
        // location, fullscreen and console. The engine's destruction writes them back.
        TestEngine engine;
        engine.setup(-1.0f);
        engine.mStart = 12.5f;
        engine.mLength = 180.0f;
        engine.mMuted = false;
        engine.mOsdLocation = 2;
        engine.mOsdDelay = 2.0f;
        engine.mFullscreen = false;
        engine.mConsole = true;
    }
    // The writer puts an empty line after the declaration.
    EXPECT_EQ(dir.read("setup.local.xml"), "<?xml version=\"1.0\"?>\n"
                                           "\n"
                                           "<demo>\n"
                                           "\t<time start=\"12.50\" length=\"180\" loop=\"off\"/>\n"
                                           "\t<!-- mine -->\n"
                                           "\t<archive path=\"./\"/>\n"
                                           "\t<display width=\"640\" height=\"480\" title=\"T\" fullscreen=\"off\"/>\n"
                                           "\t<display fullscreen=\"on\"/>\n"
                                           "\t<music filename=\"a.ogg\" mute=\"off\"/>\n"
                                           "\t<music mute=\"nosound\"/>\n"
                                           "\t<osd location=\"bottom\" show=\"on\" delay=\"2.00\"/>\n"
                                           "\t<log console=\"on\"/>\n"
                                           "</demo>\n");
    // Only the file that was read is rewritten; no regular setup.xml appears.
    EXPECT_FALSE(dir.exists("setup.xml"));
}

TEST_F(SetupWriteBack, EveryMusicOsdAndLogTagIsUpdated)
{
    // Three music, two osd and two log tags, so the test shows that each one of them is rewritten,
    // not just the first.
    dir.write("setup.local.xml", "<demo>\n"
                                 "\t<music filename=\"a.ogg\" mute=\"off\"/>\n"
                                 "\t<osd show=\"off\"/>\n"
                                 "\t<log console=\"off\"/>\n"
                                 "\t<music mute=\"off\"/>\n"
                                 "\t<osd location=\"top\" delay=\"9\"/>\n"
                                 "\t<log/>\n"
                                 "\t<music mute=\"nosound\"/>\n"
                                 "</demo>\n");
    {
        // Muted, shown, middle, a 3.5 second delay and console on all differ from what was read,
        // and start and length are set as well.
        TestEngine engine;
        engine.setup(-1.0f);
        engine.mMuted = true;
        engine.mOsdShow = true;
        engine.mOsdLocation = 1;
        engine.mOsdDelay = 3.5f;
        engine.mConsole = true;
        engine.mStart = 1.0f;
        engine.mLength = 20.0f;
    }
    // Existing attributes are updated in place and missing ones are appended. The second osd keeps
    // location and delay first, then gains show. The music tag with mute="nosound" is left as it
    // was.
    EXPECT_EQ(dir.read("setup.local.xml"), "<demo>\n"
                                           "\t<time start=\"1.00\" length=\"20\" loop=\"off\"/>\n"
                                           "\t<music filename=\"a.ogg\" mute=\"on\"/>\n"
                                           "\t<osd show=\"on\" location=\"middle\" delay=\"3.50\"/>\n"
                                           "\t<log console=\"on\"/>\n"
                                           "\t<music mute=\"on\"/>\n"
                                           "\t<osd location=\"middle\" delay=\"3.50\" show=\"on\"/>\n"
                                           "\t<log console=\"on\"/>\n"
                                           "\t<music mute=\"nosound\"/>\n"
                                           "</demo>\n");
}

// A setup whose root is not "demo", when it is read or when it is to be written back, makes
// the exit write nothing: neither the setup nor any script.
TEST_F(SetupWriteBack, RootOtherThanDemoWritesNothingAtExit)
{
    // The same wrong-root text is either read at setup or only put there before exit, after a
    // correct file was read.
    const std::string other = "<setup>\n\t<time start=\"4\"/>\n\t<display/>\n</setup>\n";
    for (bool replacedDuringTheRun : {false, true}) {
        TempDir here;
        ScopedWorkingDirectory inHere(here.path());
        // script/.keep makes the script folder exist, so a missing recording file below means it
        // was not written, not that its folder was absent.
        here.write("script/.keep", "");
        here.write("setup.local.xml", replacedDuringTheRun ? "<demo><time start=\"4\"/></demo>" : other);
        {
            TestEngine engine;
            engine.setup(-1.0f);
            // Only the correct root reaches SetUp.
            EXPECT_EQ(engine.getStage() == Stage::SetUp, replacedDuringTheRun);
            // A loaded recording and a changed start would each cause a write at exit if the root
            // were <demo>.
            engine.addRecording("Only", 0.0f, 10.0f)->load(nullptr);
            engine.mStart = 30.0f;
            if (replacedDuringTheRun)
                here.write("setup.local.xml", other);
        }
        EXPECT_EQ(here.read("setup.local.xml"), other) << replacedDuringTheRun;
        EXPECT_FALSE(here.exists("script/recording.Only.xml")) << replacedDuringTheRun;
        int entries = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(here.path())) {
            (void)entry;
            ++entries;
        }
        // Besides the unchanged setup, only the script folder and its .keep remain, so nothing
        // else was created.
        EXPECT_EQ(entries, 3) << replacedDuringTheRun; // setup.local.xml, script/, script/.keep
    }
}

TEST_F(SetupWriteBack, ExistingTimeTagKeepsItsPlaceAndMode)
{
    // The first time tag carries a mode and loop; the second gives the start that is read, 7. The
    // length read is 0, because the last tag has none.
    dir.write("setup.local.xml", "<demo>\n\t<display/>\n\t<time mode=\"vsync\" start=\"1\" loop=\"on\"/>\n"
                                 "\t<time start=\"7\"/>\n</demo>\n");
    {
        TestEngine engine;
        engine.setup(-1.0f);
        // 0 differs from the 7 that was read, so the exit writes.
        engine.mStart = 0.0f;
    }
    // The write goes to the first time tag, which keeps its place, mode and loop, takes start 0.00
    // and gains length 0. The second tag is untouched, and the bare <display/> gets
    // fullscreen="off".
    EXPECT_EQ(dir.read("setup.local.xml"),
              "<demo>\n\t<display fullscreen=\"off\"/>\n"
              "\t<time mode=\"vsync\" start=\"0.00\" loop=\"on\" length=\"0\"/>\n\t<time start=\"7\"/>\n</demo>\n");
}

TEST_F(SetupWriteBack, SaveAndReloadGiveTheSameBytes)
{
    // The values are written in the same form the write-back produces, so a rewrite that changes
    // nothing else leaves them byte for byte.
    writeSetup("\t<time start=\"2.00\" length=\"60\" loop=\"on\"/>\n"
               "\t<display width=\"1280\" height=\"720\" fullscreen=\"off\" title=\"Demo\"/>\n"
               "\t<music filename=\"tune.ogg\" mute=\"on\"/>\n"
               "\t<osd show=\"off\" location=\"top\" delay=\"4.50\"/>\n"
               "\t<log console=\"off\"/>\n",
               "setup.local.xml");
    std::string first;
    // Round 0 changes the start and writes; rounds 1 and 2 read that result and change nothing.
    for (int round = 0; round < 3; ++round) {
        {
            TestEngine engine;
            engine.setup(-1.0f);
            // Written once; the runs after it read what it wrote and change nothing.
            if (round == 0)
                engine.mStart = 2.5f;
        }
        if (round == 0)
            first = dir.read("setup.local.xml");
        else
            EXPECT_EQ(dir.read("setup.local.xml"), first) << "round " << round;
    }
    // Only the start moved, to 2.50; length and loop kept their values.
    EXPECT_NE(first.find("<time start=\"2.50\" length=\"60\" loop=\"on\"/>"), std::string::npos) << first;
}

TEST_F(SetupWriteBack, OnlyTheLocalFileIsWritten)
{
    // The regular file is read and the start edited, yet at exit the file stays as it was and no
    // local file is made from it.
    const std::string text = "<demo><time start=\"1\"/></demo>";
    dir.write("setup.xml", text);
    {
        TestEngine engine;
        engine.setup(-1.0f);
        engine.mStart = 30.0f;
    }
    EXPECT_EQ(dir.read("setup.xml"), text);
    EXPECT_FALSE(dir.exists("setup.local.xml"));
}

TEST_F(SetupWriteBack, WrittenAtomicallyWithoutLeftovers)
{
    // After the write, the folder holds only the setup, so no temporary or backup file is left
    // beside it.
    writeSetup("<time start=\"1\"/>", "setup.local.xml");
    {
        TestEngine engine;
        engine.setup(-1.0f);
        engine.mStart = 5.0f;
    }
    EXPECT_NE(dir.read("setup.local.xml").find("start=\"5.00\""), std::string::npos);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// The local file is replaced after setup, either by text that cannot parse or by a wrong root. An
// unedited run does not look at it. An edited run counts it as unsaved and logs why with the file
// name, and in both cases the spoilt text stays.
TEST_F(SetupWriteBack, FileSpoiltDuringTheRunIsLeftAloneAndCounted)
{
    struct Case {
        const char* spoilt;
        const char* logged;
    } cases[] = {
        {"<demo><time", "not written back, it no longer reads"},
        {"<setup><time/></setup>", "its root is no longer <demo>: neither it nor a script is written back"},
    };
    for (const Case& c : cases) {
        for (bool edited : {false, true}) {
            SCOPED_TRACE(std::string(c.spoilt) + (edited ? ", edited" : ""));
            // Written again each round, because the previous round left the spoilt text.
            writeSetup("<time start=\"1\"/>", "setup.local.xml");
            TestEngine engine;
            engine.setup(-1.0f);
            dir.write("setup.local.xml", c.spoilt);
            if (edited)
                engine.mStart = 30.0f;
            LogCapture capture;
            // Not edited, it is not looked at.
            EXPECT_EQ(engine.finish(), edited ? 1 : 0);
            EXPECT_EQ(capture.contains(c.logged), edited);
            EXPECT_EQ(capture.contains("(setup.local.xml)"), edited);
            EXPECT_EQ(dir.read("setup.local.xml"), c.spoilt);
        }
    }
}

// One setup and two recording scripts all fail to write. Each is counted and logged, and what was
// on disk stays: A keeps its old text and B is never created.
TEST_F(SetupWriteBack, FilesThatCannotBeWrittenAreCountedAndKept)
{
    writeSetup("<time start=\"1\"/>", "setup.local.xml");
    // A's script exists beforehand, so the test can check that a failed write leaves the old text
    // in place.
    dir.write("script/recording.A.xml", "<effect>\n\t<time start=\"1\" end=\"2\"/>\n</effect>\n");
    const std::string setupBefore = dir.read("setup.local.xml");
    const std::string scriptBefore = dir.read("script/recording.A.xml");
    TestEngine engine;
    engine.setup(-1.0f);
    engine.mStart = 30.0f;
    // Each recording is loaded and given a span of 3 to 4, so each has something to save.
    for (const char* name : {"A", "B"}) {
        zolvane::quarnel::Effect* effect = engine.addRecording(name, 0.0f, 10.0f);
        effect->load(nullptr);
        effect->setSpan(3.0f, 4.0f);
    }

    // A file size limit of 0 bytes (the disk is full) fails every write, also as root.
    LogCapture capture;
    // The size limit holds only inside the block, so the reads that follow are not affected by it.
    int unsaved;
    {
        zolvane::test::ScopedFileSizeLimit limit(0);
        // Without the limit in place, writes would succeed and the counts below would prove
        // nothing.
        ASSERT_TRUE(limit.isSet());
        unsaved = engine.finish();
    }

    // Three: the setup and both scripts.
    EXPECT_EQ(unsaved, 3);
    // One line per file, with its name and the cause.
    for (const char* file : {"./setup.local.xml", "./script/recording.A.xml", "./script/recording.B.xml"})
        EXPECT_TRUE(capture.contains(std::string("could not write the file (") + file + "): File too large")) << file;
    // "Write count differs" is not in the log.
    EXPECT_FALSE(capture.contains("Write count differs"));
    // A failed write leaves the old bytes, so the writes do not go to the file in place.
    EXPECT_EQ(dir.read("setup.local.xml"), setupBefore);
    EXPECT_EQ(dir.read("script/recording.A.xml"), scriptBefore);
    EXPECT_FALSE(dir.exists("script/recording.B.xml"));
    // Once: the destruction does not try again.
    EXPECT_EQ(engine.finish(), 3);
}

// Another instance changes the local file, or creates it, between setup and exit. Its version is
// then saved as .bak and logged, and this run's edits go into the version now on disk, keeping its
// other tags.
TEST_F(SetupWriteBack, LocalFileChangedOnDiskSinceItWasReadIsKeptBesideTheNewOne)
{
    const std::string other = "<demo>\n\t<time start=\"9.00\"/>\n\t<osd show=\"on\"/>\n</demo>\n";
    struct Case {
        const char* what;
        bool localAtStart;
        bool changed;
    } cases[] = {
        {"unchanged", true, false},
        {"changed by a second instance", true, true},
        {"made by a second instance", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets all three names so that each case builds its own starting state.
        for (const char* name : {"setup.xml", "setup.local.xml", "setup.local.xml.bak"})
            std::filesystem::remove(dir.file(name));
        // The third case starts from setup.xml only, so the local file first appears during the
        // run.
        writeSetup("<time start=\"1.00\"/>\n", c.localAtStart ? "setup.local.xml" : "setup.xml");
        LogCapture capture;
        {
            TestEngine engine;
            engine.setup(-1.0f);
            engine.mStart = 30.0f;
            // This stands in for a second instance writing while this engine runs.
            if (c.changed)
                dir.write("setup.local.xml", other);
        }
        EXPECT_EQ(dir.exists("setup.local.xml.bak"), c.changed);
        EXPECT_EQ(capture.contains("Quarnel::saveSetup; the setup changed on disk since it was read: that version is "
                                   "kept as setup.local.xml.bak (setup.local.xml)"),
                  c.changed);
        // The edits of this run go into the version on disk, the other one's tags kept.
        const std::string written = dir.read("setup.local.xml");
        EXPECT_NE(written.find("start=\"30.00\""), std::string::npos) << written;
        if (c.changed) {
            EXPECT_EQ(dir.read("setup.local.xml.bak"), other);
            // The other version's osd tag survives the merge.
            EXPECT_NE(written.find("<osd show=\"on\""), std::string::npos) << written;
        }
    }
}

// The local file becomes a directory before exit. The setup is counted as unsaved with the cause
// logged, and the directory is left in place, while the recording script is still written.
TEST_F(SetupWriteBack, LocalFileThatCanNoLongerBeReadIsCountedAndLeft)
{
    writeSetup("<time start=\"1\"/>", "setup.local.xml");
    dir.write("script/recording.A.xml", "<effect>\n</effect>\n");
    TestEngine engine;
    engine.setup(-1.0f);
    engine.addRecording("A", 0.0f, 10.0f)->load(nullptr);
    // The recording added above is the only effect, so index 0 is that recording.
    engine.getEffects()[0]->setSpan(3.0f, 4.0f);
    engine.mStart = 30.0f;
    std::filesystem::remove(dir.file("setup.local.xml"));
    std::filesystem::create_directories(dir.file("setup.local.xml/inside"));
    LogCapture capture;
    EXPECT_EQ(engine.finish(), 1);
    EXPECT_TRUE(capture.contains(
        "Quarnel::saveSetup; not written back, it can no longer be read: Is a directory (setup.local.xml)"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("setup.local.xml/inside")));
    // The scripts are still saved.
    EXPECT_NE(dir.read("script/recording.A.xml").find("<option"), std::string::npos);
}

// A run that changed none of the setup's values does not touch the file: the author's own text
// stays byte for byte, and a version another instance or the author put there meanwhile stays
// too, however it reads.
TEST_F(SetupWriteBack, AFileTheRunDidNotChangeIsNotTouched)
{
    // The author's text, whose values the run reads and then sets back unchanged.
    const std::string authors = "<?xml version=\"1.0\"?>\n<demo>\n"
                                "\t<time start=\"0.00\" length=\"61.55\" loop=\"off\" mode=\"vsync\"/>\n"
                                "\t<osd show=\"on\" location=\"bottom\"/>\n</demo>\n";
    struct Case {
        const char* what;
        // An empty string means the file is removed before exit.
        const char* onDisk; // null: as the author wrote it
    } cases[] = {
        {"as the author wrote it", nullptr},
        {"another instance's version", "<demo>\n\t<time start=\"9.00\"/>\n</demo>\n"},
        {"spoilt meanwhile", "<demo><time"},
        {"gone", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("setup.local.xml"));
        dir.write("setup.local.xml", authors);
        TestEngine engine;
        engine.setup(-1.0f);
        // Set again to what it was: no change.
        engine.mStart = 0.0f;
        // A non-empty text overwrites the file, an empty one removes it, and null leaves the
        // author's text.
        if (c.onDisk && *c.onDisk)
            dir.write("setup.local.xml", c.onDisk);
        else if (c.onDisk)
            std::filesystem::remove(dir.file("setup.local.xml"));
        LogCapture capture;
        // Nothing is counted or logged, and whatever is on disk, including no file, stays as it
        // is.
        EXPECT_EQ(engine.finish(), 0);
        EXPECT_FALSE(capture.contains("saveSetup"));
        EXPECT_EQ(dir.exists("setup.local.xml"), !(c.onDisk && !*c.onDisk));
        EXPECT_EQ(dir.read("setup.local.xml"), c.onDisk ? c.onDisk : authors);
        EXPECT_FALSE(dir.exists("setup.local.xml.bak"));
    }
}

using EngineLife = SetupFixture;

// The engine moves on only where its life has the step: the end writes back a setup that was
// read, once, unless a failure before the frame loop abandoned it; once the demo played, or
// the edits were written, it is no longer abandoned.
TEST_F(EngineLife, TheEndWritesBackOnlyWhatTheStagesAllow)
{
    struct Case {
        // Each call is followed by an edit to the start: the first call sets 1, the second 2, and
        // so on. The start found afterwards tells after which call the last saved edit came.
        const char* calls; // s setup, p the frame loop reached, f finish, a abandon
        Stage stage;       // after the calls
        const char* start; // in "setup.local.xml" once the engine is gone; "0" as it was
    };
    // For "sp", setup leaves 1 and playing leaves 2, and the destruction writes 2.00. "spa" writes
    // 3.00, because abandon no longer applies once playing. "sf" writes 1.00: finish saved the
    // edit after setup, and the later edits are not written. "sa", "as" and "saf" write nothing,
    // and "p" or "f" before setup also leave "0".
    const Case cases[] = {
        {"f", Stage::Constructed, "0"},   {"p", Stage::Constructed, "0"},   {"s", Stage::SetUp, "1.00"},
        {"ss", Stage::SetUp, "2.00"},     {"sa", Stage::Abandoned, "0"},    {"as", Stage::Abandoned, "0"},
        {"saf", Stage::Abandoned, "0"},   {"sf", Stage::Finished, "1.00"},  {"sff", Stage::Finished, "1.00"},
        {"sfa", Stage::Finished, "1.00"}, {"sfp", Stage::Finished, "1.00"}, {"sp", Stage::Playing, "2.00"},
        {"spa", Stage::Playing, "3.00"},  {"spf", Stage::Finished, "2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        dir.write("setup.local.xml", "<demo><time start=\"0\"/></demo>\n");
        {
            TestEngine engine;
            float edit = 0.0f;
            // Runs the calls in the order the string lists them.
            for (const char* call = c.calls; *call != '\0'; ++call) {
                if (*call == 's')
                    engine.setup(-1.0f);
                else if (*call == 'p')
                    engine.enterStage(Stage::Playing);
                else if (*call == 'f')
                    engine.finish();
                else
                    engine.abandon();
                // The author's edit after each call: the start written back tells when that was.
                engine.mStart = ++edit;
            }
            EXPECT_EQ(engine.getStage(), c.stage);
            // In these cases the playing flag is set only while the stage is Playing, so "spf"
            // reports false.
            EXPECT_EQ(engine.hasStartedPlaying(), c.stage == Stage::Playing);
        }
        const std::string saved = dir.read("setup.local.xml");
        // This shows which edit was written back, or that the file kept its start="0".
        EXPECT_NE(saved.find(std::string("<time start=\"") + c.start + "\""), std::string::npos) << saved;
    }
}

using SetupRun = SetupFixture;

TEST_F(SetupRun, WithoutDisplayTagRunReturnsBeforeAnyWindowOrScript)
{
    // No display tag, and sound off, so no music file is needed.
    writeSetup("<music mute=\"nosound\"/>");
    dir.write("script/.keep", "");
    {
        TestEngine engine;
        engine.setup(-1.0f);
        engine.addRecording("Only", 0.0f, 10.0f);
        // run returns before making a display or a GUI, and before reading the recording's script.
        engine.run();
        EXPECT_EQ(engine.getDisplayGL(), nullptr);
        EXPECT_EQ(engine.getGui(), nullptr);
        EXPECT_FALSE(engine.getEffects()[0]->isScriptRead());
    }
    // An unread script is not written at exit either.
    EXPECT_FALSE(dir.exists("script/recording.Only.xml"));
}

// Each music file fails in a different way: missing, a directory, a zip entry with a wrong CRC,
// and an entry claiming a huge size. run must report each cause with the file name.
TEST_F(SetupRun, MusicFileThatCannotBeOpenedThrowsSayingWhy)
{
    ZipEntry damaged{"damaged.ogg", "some bytes that are long enough"};
    // The stored CRC does not match the bytes, so the read fails its check.
    damaged.crc = 0x12345678;
    ZipEntry huge{"huge.ogg", "tiny"};
    // 0xF0000000 is 4026531840, the size the expected message quotes for this four-byte entry.
    huge.uncompressedSize = 0xF0000000u;
    zolvane::test::writeZip(dir, "music.zip", {damaged, huge});
    std::filesystem::create_directories(dir.file("folder.ogg"));
    const std::pair<const char*, const char*> cases[] = {
        {"gone.ogg", "Could not open the file 'gone.ogg'!"},
        {"folder.ogg", "readFile; could not read the file (folder.ogg): Is a directory"},
        {"damaged.ogg", "readFile; could not read the file (damaged.ogg): Its entry in music.zip fails its CRC check"},
        {"huge.ogg", "readFile; could not read the file (huge.ogg): Its entry in music.zip claims an impossible size "
                     "of 4026531840 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Rewriting setup.xml for each case points a fresh engine at the next file through the zip
        // archive.
        writeSetup(std::string("<archive path=\"music.zip\"/><music filename=\"") + c.first + "\"/>");
        TestEngine engine;
        engine.setup(-1.0f);
        EXPECT_EQ(exceptionMessage([&] { engine.run(); }), c.second);
    }
}

TEST_F(SetupRun, NoWindowSizeOrNoMusicFileIsRefusedNamingTheSetup)
{
    // A height without a width leaves the width at 0, and open refuses before any display exists.
    writeSetup("<display height=\"600\"/><music mute=\"nosound\"/>");
    TestEngine engine;
    engine.setup(-1.0f);
    EXPECT_EQ(exceptionMessage([&] { engine.open(); }),
              "Quarnel::openDisplay; the display tag gives no window size (width 0, height 600) (setup.xml)");
    EXPECT_EQ(engine.getDisplayGL(), nullptr);

    TempDir other;
    ScopedWorkingDirectory inOther(other.path());
    // The local file has no music tag, so run stops in openMusic and names setup.local.xml.
    other.write("setup.local.xml", "<demo><time start=\"1\"/></demo>");
    TestEngine silent;
    silent.setup(-1.0f);
    EXPECT_EQ(exceptionMessage([&] { silent.run(); }),
              "Quarnel::openMusic; the setup names no music file: a \"music\" tag needs a \"filename\", or "
              "mute=\"nosound\" (setup.local.xml)");
}

TEST_F(SetupRun, OpenDisplayBuildsTheWindowMode)
{
    // mode="vsync" reaches the display as loop mode 1, the window is resizable, and the render
    // width starts equal to the width.
    writeSetup("<display width=\"640\" height=\"360\" samples=\"4\" title=\"Demo\"/><time mode=\"vsync\"/>"
               "<music mute=\"nosound\"/>");
    TestEngine engine;
    engine.setup(-1.0f);
    engine.open();
    zolvane::test::FakeDisplay* fake = engine.fake();
    ASSERT_NE(fake, nullptr);
    const zolvane::display::WindowMode mode = fake->getWindowMode();
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 360);
    EXPECT_EQ(mode.renderWidth, 640);
    EXPECT_EQ(mode.title, "Demo");
    EXPECT_EQ(mode.fsaaSamples, 4);
    EXPECT_TRUE(mode.resizable);
    EXPECT_EQ(mode.loopMode, 1);
    // The display gets the engine's archives to read from, and the engine as its first listener.
    EXPECT_EQ(fake->getArchive(), &engine.getArchives());
    ASSERT_FALSE(fake->getListeners().empty());
    EXPECT_EQ(fake->getListeners()[0], &engine);
}

TEST_F(SetupRun, DumpingRunsAtAFixedStepIntoOneSharedImage)
{
    // A dump at 25 fps switches the window to loop mode 4 at that rate.
    writeSetup("<display width=\"320\" height=\"180\"/><dump name=\"f.png\" fps=\"25\"/>");
    TestEngine engine;
    engine.setup(-1.0f);
    engine.open();
    const zolvane::display::WindowMode mode = engine.fake()->getWindowMode();
    EXPECT_EQ(mode.loopMode, 4);
    EXPECT_FLOAT_EQ(mode.fps, 25.0f);
    ASSERT_FALSE(engine.mDumpImage.isNull());
    EXPECT_EQ(engine.mDumpImage->getWidth(), 320);
    EXPECT_EQ(engine.mDumpImage->getHeight(), 180);
    // The dump image is sized to the window and held twice, by the engine and by the writer.
    EXPECT_EQ(engine.mDumpImage.useCount(), 2); // the engine's and the writer's
}

TEST_F(SetupRun, DumpingWithAnOddWindowHeightIsRefusedBeforeTheWindowOpens)
{
    // 181 is odd, so open refuses before any window is made.
    writeSetup("<display width=\"320\" height=\"181\"/><dump name=\"f.png\"/>");
    TestEngine engine;
    engine.setup(-1.0f);
    EXPECT_EQ(exceptionMessage([&] { engine.open(); }),
              "Quarnel::openDisplay; a frame dump needs an even window height (181) (setup.xml)");
    EXPECT_EQ(engine.getDisplayGL(), nullptr);
}

// Five frames are drawn while the window changes size. Every file keeps the 320x180 the dump began
// with, and the log names each new size once.
TEST_F(SetupRun, DumpedFramesKeepTheSizeTheDumpStartedWith)
{
    writeSetup("<display width=\"320\" height=\"180\"/><dump name=\"f.png\"/>");
    LogCapture capture;
    {
        TestEngine engine;
        engine.setup(-1.0f);
        engine.open();
        engine.onDraw();
        // Smaller and odd, then as a full screen would make it, then back.
        for (const auto& size : {std::pair(200, 101), std::pair(200, 101), std::pair(1280, 720), std::pair(320, 180)}) {
            engine.fake()->resize(size.first, size.second);
            engine.onDraw();
        }
        auto* dumper = dynamic_cast<zolvane::am::VideoFileImageDumper*>(engine.mWriter);
        ASSERT_NE(dumper, nullptr);
        // One draw before the loop plus four in it makes five frames.
        EXPECT_EQ(dumper->getCounter(), 5);
        EXPECT_EQ(engine.mDumpImage->getWidth(), 320);
        EXPECT_EQ(engine.mDumpImage->getHeight(), 180);
        EXPECT_EQ(engine.mDumpImage.useCount(), 2);
    }
    // The engine's end waited for the frames still being written: each has the first size and
    // the window's grey all over, the scaled ones too.
    zolvane::am::ArchiveManager written;
    written.addArchive(dir.path());
    for (const char* name : {"f.000000.png", "f.000001.png", "f.000002.png", "f.000003.png", "f.000004.png"}) {
        SCOPED_TRACE(name);
        zolvane::am::Image frame = written.loadImage(name, -1, true);
        ASSERT_EQ(frame->getWidth(), 320);
        ASSERT_EQ(frame->getHeight(), 180);
        const unsigned char* pixels = frame->getData();
        // The first byte, the middle and the last pixel's first byte are sampled for the grey
        // value.
        for (size_t i : {size_t(0), frame->getByteSize() / 2, frame->getByteSize() - 4})
            EXPECT_EQ(pixels[i], 0x80) << i;
    }
    // Said once for each size the window took, not at every frame.
    std::vector<std::string> said;
    for (const std::string& line : capture.lines())
        if (line.find(" while dumping: the frames stay 320x180, scaled") != std::string::npos)
            said.push_back(line.substr(line.find("the window is "), line.find(" while") - line.find("the window is ")));
    EXPECT_EQ(said, (std::vector<std::string>{"the window is 200x101", "the window is 1280x720"}));
}

TEST_F(SetupRun, FrameThatCannotBeWrittenEndsTheRunAndTheEditsAreStillWritten)
{
    // "blocked" is a plain file, so the frame folder under it cannot exist and the first frame
    // fails to write.
    writeSetup("<display width=\"32\" height=\"18\"/><dump name=\"blocked/f.png\"/>", "setup.local.xml");
    dir.write("blocked", "a file where the frames' folder should be");
    TestEngine engine;
    engine.setup(-1.0f);
    engine.open();
    // The workers report the failure a few frames later.
    const auto deadline = zolvane::test::deadlineIn(std::chrono::seconds(5));
    // Draws until the engine records the failure or 5 seconds pass, pausing 2 ms so the writer
    // threads can report.
    while (!engine.mRunEnded && std::chrono::steady_clock::now() < deadline) {
        engine.onDraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(engine.mRunEnded);
    engine.mStart = 3.0f;
    // The end of the run still writes the setup edit; nothing is counted unsaved.
    EXPECT_EQ(engine.finish(), 0);
    // The failure names the first frame and its cause.
    EXPECT_EQ(engine.getDumpFailure(), "Not a directory (blocked/f.000000.png)");
    EXPECT_NE(dir.read("setup.local.xml").find("<time start=\"3.00\""), std::string::npos);
}

} // namespace
