/*
 * Checks zolvane's Exception, log-line formatting and log deferral, with a LogCapture collecting
 * each line the log sink receives. Exceptions are tested for their message limits and for logging
 * themselves once as an error, formatLogLine for how it shortens file and function, and
 * LogDeferral for holding one thread's log calls until they are replayed on another.
 */
#include "zlv_system.h"

#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using zolvane::Exception;
using zolvane::formatLogLine;
using zolvane::LogRecord;
using zolvane::test::LogCapture;

namespace {

// Calls formatLogLine directly, bypassing the sink, with the level fixed to "log" and the
// component to "app".
std::string lineFor(const char* file, const char* function, const char* message, int line = 7)
{
    LogRecord record{"log", message, file, function, "app", line};
    return formatLogLine(record);
}

} // namespace

TEST(ExceptionTest, FormatIsExpandedAndLoggedAsError)
{
    LogCapture capture;
    Exception e("Could not open '%s' (%d)", "a.png", 3);
    EXPECT_STREQ(e.what(), "Could not open 'a.png' (3)");
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& line = capture.lines()[0];
    // rfind at position 0 tests a prefix, leaving open the line number after the file name.
    EXPECT_EQ(line.rfind("[error][Exception], Could not open 'a.png' (3) (zlv_system.cpp:", 0), 0u) << line;
    EXPECT_EQ(line.back(), '\n');
}

TEST(ExceptionTest, StringMessageKeepsFirst2047Characters)
{
    LogCapture capture;
    std::string exact(2047, 'a');
    EXPECT_EQ(std::string(Exception(exact).what()), exact);

    std::string longer(3000, 'b');
    EXPECT_EQ(std::string(Exception(longer).what()), std::string(2047, 'b'));
}

TEST(ExceptionTest, FormattedMessageIsCutTo7999Characters)
{
    LogCapture capture;
    std::string huge(9000, 'c');
    Exception e("%s", huge.c_str());
    EXPECT_EQ(std::string(e.what()), std::string(7999, 'c'));
    // The log line carries at most what fits the log buffer.
    ASSERT_EQ(capture.lines().size(), 1u);
    // The log line holds a run of 2026 c's but none of 2048, so the logged message is cut far
    // below the 7999 kept by what().
    EXPECT_NE(capture.lines()[0].find(std::string(2047 - 21, 'c')), std::string::npos);
    EXPECT_EQ(capture.lines()[0].find(std::string(2048, 'c')), std::string::npos);
}

TEST(ExceptionTest, PercentSignsInMessageAreLoggedLiterally)
{
    LogCapture capture;
    // Built from a std::string, the text is not used as a format: its percent signs reach what()
    // and the log unchanged.
    Exception e(std::string("file%s%d%n.png"));
    EXPECT_STREQ(e.what(), "file%s%d%n.png");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("], file%s%d%n.png ("), std::string::npos);
}

TEST(ExceptionTest, CaughtAsStandardException)
{
    LogCapture capture;
    try {
        throw Exception("Root tag is closed!");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Root tag is closed!");
        // Returning here is the only way past FAIL, which is reached only when no std::exception
        // was caught.
        return;
    }
    FAIL();
}

TEST(ExceptionTest, ErrorsWhileReadingAFileNameItOnce)
{
    // By the expected results, throwForFile leaves a message alone when it already starts with
    // "setup.xml:" or holds "(setup.xml)", and otherwise puts "setup.xml: " in front.
    struct Case {
        const char* inner;
        const char* thrown;
    } cases[] = {
        {"(error at line 4, col 55); EOF", "setup.xml: (error at line 4, col 55); EOF"},
        {"setup.xml: already named", "setup.xml: already named"},
        {"Mesh::loadChunk; face 3 outside (setup.xml)", "Mesh::loadChunk; face 3 outside (setup.xml)"},
        // Other files, or the name as part of another one, are not this file.
        {"layout.xml: no control", "setup.xml: layout.xml: no control"},
        {"x (my.setup.xml)", "setup.xml: x (my.setup.xml)"},
        {"setup.xml.bak: y", "setup.xml: setup.xml.bak: y"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        std::string message;
        try {
            try {
                throw Exception("%s", c.inner);
            } catch (const std::exception& inner) {
                zolvane::throwForFile("setup.xml", inner);
            }
        } catch (const Exception& outer) {
            message = outer.what();
        }
        EXPECT_EQ(message, c.thrown) << c.inner;
    }
}

TEST(LogLineTest, FileKeepsOnlyTheLastComponent)
{
    struct Case {
        const char* file;
        const char* shown;
    };
    // Forward slash, backslash and a drive colon all end a directory part, whichever comes last; a
    // trailing slash leaves an empty name.
    const Case cases[] = {
        {"dir/sub/name.cpp", "name.cpp"}, {"dir\\sub\\name.cpp", "name.cpp"}, {"C:name.cpp", "name.cpp"},
        {"C:\\src/a\\b.cpp", "b.cpp"},    {"name.cpp", "name.cpp"},           {"trailing/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineFor(c.file, "f", "m"), std::string("[log][f], m (") + c.shown + ":7)\n") << c.file;
}

TEST(LogLineTest, NamespacePrefixDroppedOnlyAtStart)
{
    struct Case {
        const char* function;
        const char* shown;
    };
    // Only a leading "zolvane::" is stripped, and "zolvane::" alone becomes empty.
    const Case cases[] = {
        {"zolvane::setup", "setup"}, {"setup", "setup"}, {"a::zolvane::setup", "a::zolvane::setup"}, {"", ""},
        {"zolvane::", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineFor("f.cpp", c.function, "m"), std::string("[log][") + c.shown + "], m (f.cpp:7)\n")
            << c.function;
}

TEST(LogLineTest, ComponentIsNeverPrintedAndTrailingBreakSplitsTheLine)
{
    LogRecord record{"warning", "Unknown chunk\n", "q3d_mesh.cpp", "load", "q3d", 12};
    // The message is copied as is, so its trailing newline breaks the line before the file part.
    EXPECT_EQ(formatLogLine(record), "[warning][load], Unknown chunk\n (q3d_mesh.cpp:12)\n");
}

TEST(LogMessageTest, FormatsArgumentsAndPassesCallSite)
{
    LogCapture capture;
    zolvane::logMessage("log", "app", "am/am_archive.cpp", 99, "addArchive", "Adding zip: %s", "data.zip");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "[log][addArchive], Adding zip: data.zip (am_archive.cpp:99)\n");

    capture.clear();
    // ZLV_LOG supplies the call site itself; inside a gtest TEST the enclosing function is
    // TestBody.
    ZLV_LOG("info", "display", "%d windows", 1);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("[info][TestBody], 1 windows (test_system.cpp:"), std::string::npos);
}

TEST(LogMessageTest, LongMessageIsCutTo2047Characters)
{
    LogCapture capture;
    std::string huge(5000, 'x');
    zolvane::logMessage("log", "app", "f", 1, "g", "%s", huge.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    // logMessage keeps at most 2047 characters of the formatted text, against Exception's 7999.
    EXPECT_EQ(capture.lines()[0], "[log][g], " + std::string(2047, 'x') + " (f:1)\n");
}

TEST(LogDeferralTest, AnotherThreadsCallsWaitUntilTheyAreReplayedHere)
{
    LogCapture capture;
    std::vector<zolvane::DeferredLogRecord> kept;
    std::thread worker([&] {
        // While this deferral exists, the worker thread's log calls, the Exception's own error
        // line included, are kept rather than sent to the sink.
        zolvane::LogDeferral deferral;
        zolvane::logMessage("warning", "app", "am/am_archive.cpp", 12, "writeFile", "could not write (%s)", "a.png");
        try {
            throw Exception("frame %d lost", 3);
        } catch (const Exception&) {
        }
        {
            zolvane::LogDeferral inner;
            zolvane::logMessage("log", "app", "f", 1, "g", "inner");
            // The innermost deferral takes the calls made under it, so the outer one ends with
            // three records, not four.
            EXPECT_EQ(inner.take().size(), 1u);
        }
        zolvane::logMessage("log", "app", "f", 2, "g", "%s", std::string(5000, 'x').c_str());
        kept = deferral.take();
        // take empties the deferral, so a second take returns nothing.
        EXPECT_TRUE(deferral.take().empty());
    });
    worker.join();
    EXPECT_TRUE(capture.lines().empty());
    // Once the deferral is gone the thread's calls reach the sink again.
    std::thread([] { zolvane::logMessage("log", "app", "f", 3, "g", "direct"); }).join();
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "[log][g], direct (f:3)\n");

    capture.clear();
    // replay sends the kept records, in the order they were made, through the thread that calls
    // it.
    zolvane::LogDeferral::replay(kept);
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0], "[warning][writeFile], could not write (a.png) (am_archive.cpp:12)\n");
    EXPECT_NE(capture.lines()[1].find("[error][Exception], frame 3 lost"), std::string::npos);
    EXPECT_EQ(capture.lines()[2], "[log][g], " + std::string(2047, 'x') + " (f:2)\n");
    // The component is kept in the record even though no formatted line prints it.
    EXPECT_EQ(kept[0].component, "app");
}
