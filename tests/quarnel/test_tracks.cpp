// The track base: the script cursor contract that every track relies on, and the time
// convention of keyed tracks.
#include "qrn_plugin.h"

#include "xml_parser.h"

#include "track_bench.h"
#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zolvane::quarnel::PluginBase;
using zolvane::test::loadTrack;
using zolvane::test::trackScript;
using zolvane::xml::Iterator;
using zolvane::xml::IteratorConst;
using zolvane::xml::XmlTag;

namespace {

// Keeps the "v" attribute of every "key" child, in document order.
class ValueListTrack : public PluginBase {
public:
    // The type set here is written as the type attribute of the plugin tag, as the round-trip test
    // expects.
    ValueListTrack() { mType = "list"; }
    zolvane::velloria::Control* getControl() override { return nullptr; }
    void load(const IteratorConst& tag) override
    {
        // The iterator is advanced before each read, so the loop reads every key child and stops
        // when none is left; values are appended, never replacing what mValues already holds.
        IteratorConst keys = tag.getChildren("key");
        while (++keys)
            mValues.push_back(keys->getAttributeInt("v"));
    }
    void save(const Iterator& tag) override
    {
        // One key tag is inserted per value, and the round-trip test expects them in the order of
        // mValues.
        Iterator children = tag.getChildren();
        for (int v : mValues) {
            XmlTag key("key");
            key.setAttribute("v", v);
            children.insert(key);
        }
    }
    // Public so the tests can set the payload and read back what was loaded.
    std::vector<int> mValues;
};

} // namespace

TEST(PluginBaseTest, TrackPayloadRoundTripsThroughItsPluginTag)
{
    ValueListTrack track;
    track.setName("beats");
    track.mValues = {3, 1, 2};
    // trackScript gives the whole effect script, with the payload inside a plugin tag that carries
    // the track's type and name.
    const std::string script = trackScript(track);
    EXPECT_EQ(script, "<effect>\n"
                      "\t<plugin type=\"list\" name=\"beats\">\n"
                      "\t\t<key v=\"3\"/>\n"
                      "\t\t<key v=\"1\"/>\n"
                      "\t\t<key v=\"2\"/>\n"
                      "\t</plugin>\n"
                      "</effect>\n");

    ValueListTrack reloaded;
    reloaded.setName("beats");
    reloaded.mValues = {9}; // loading appends
    // The reloaded track holds 9 before loading, so the result shows the keys 3, 1, 2 added after
    // it.
    loadTrack(reloaded, script);
    EXPECT_EQ(reloaded.mValues, (std::vector<int>{9, 3, 1, 2}));
    // What was loaded is written back, after what the track held.
    EXPECT_EQ(trackScript(reloaded), "<effect>\n"
                                     "\t<plugin type=\"list\" name=\"beats\">\n"
                                     "\t\t<key v=\"9\"/>\n"
                                     "\t\t<key v=\"3\"/>\n"
                                     "\t\t<key v=\"1\"/>\n"
                                     "\t\t<key v=\"2\"/>\n"
                                     "\t</plugin>\n"
                                     "</effect>\n");
}

TEST(PluginBaseTest, DefaultResizeAndUpdateLeaveTheTrackAlone)
{
    // Collects log lines so the test can check that the default methods log nothing.
    zolvane::test::LogCapture log;
    ValueListTrack track;
    track.mValues = {1};
    // ValueListTrack overrides neither resize nor update, so these calls run the base versions.
    PluginBase& base = track;
    base.resize(400.0f, 200.0f);
    base.update(3.0f);
    EXPECT_EQ(track.mValues, (std::vector<int>{1}));
    EXPECT_EQ(base.getType(), "list");
    // No name was set on this track, so it stays empty.
    EXPECT_EQ(base.getName(), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST(PluginBaseTest, LocalTimeMapsToTheFractionOfTheTrack)
{
    struct Case {
        float time, x1, width, fraction;
    };
    // 10 pixels per second: a 200-pixel track covers 20 seconds.
    const Case cases[] = {
        {10.0f, 0.0f, 200.0f, 0.5f}, {0.0f, 0.0f, 200.0f, 0.0f},   {20.0f, 0.0f, 200.0f, 1.0f},
        {25.0f, 0.0f, 100.0f, 2.5f}, {-5.0f, 0.0f, 100.0f, -0.5f}, {60.0f, 1.0f, 100.0f, 5.0f},
    };
    // No clamping is expected: 25 s is 250 px on a 100-pixel track, fraction 2.5, and -5 s gives
    // -0.5.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PluginBase::timeToFraction(c.time, c.x1, c.width), c.fraction)
            << c.time << " s on " << c.width << " px from " << c.x1;
}
