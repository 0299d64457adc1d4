// The statistics graph: periods averaged into the history, the clock, the pointer value.
#include <gtest/gtest.h>

#include "ts_gui.h"
#include "vlr_stat.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;

namespace {

// A graph at (100, 100) of 200 x 50 on a GUI whose clock the test sets.
struct StatFixture {
    GuiHarness gui;
    Stat* stat = nullptr;

    StatFixture()
    {
        gui.load("<child><stat id=\"s\"><area x=\"100\" y=\"100\" w=\"200\" h=\"50\"/></stat></child>");
        stat = gui.find<Stat>("s");
    }

    void sampleAt(float time, float value)
    {
        gui.fake()->setTime(time);
        stat->addSample(value);
    }
};

} // namespace

TEST(Stat, EachClosedPeriodBecomesOneAverageEntry)
{
    StatFixture f;
    ASSERT_NE(f.stat, nullptr);
    EXPECT_EQ(f.stat->getCaption(), "stat");
    f.sampleAt(0.1f, 10.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 0.0f);
    f.sampleAt(0.25f, 20.0f); // past the end of the first period
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 15.0f);
    EXPECT_FLOAT_EQ(f.stat->getMaximum(), 15.0f);

    f.sampleAt(0.3f, 3.0f);
    f.sampleAt(0.41f, 5.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 4.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(1), 15.0f);
    EXPECT_FLOAT_EQ(f.stat->getMaximum(), 15.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(2), 0.0f);
}

TEST(Stat, PeriodsCatchUpOnePerUpdate)
{
    StatFixture f;
    f.sampleAt(0.1f, 8.0f);
    f.sampleAt(0.9f, 2.0f); // four periods later: one entry only
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 5.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(1), 0.0f);
    f.sampleAt(0.9f, 6.0f); // still past the next period's end
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 6.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(1), 5.0f);

    // Entries move along and drop off after 2000 periods.
    f.stat->setPeriod(0.001f);
    for (int i = 0; i < Stat::HISTORY_SIZE; ++i)
        f.sampleAt(1.0f + 0.002f * static_cast<float>(i), 1.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(Stat::HISTORY_SIZE - 1), 1.0f);
    EXPECT_FLOAT_EQ(f.stat->getMaximum(), 1.0f);
}

TEST(Stat, AClockGoingBackRestartsTheCurrentPeriod)
{
    StatFixture f;
    f.sampleAt(5.0f, 1.0f); // closes period 0..0.2; the next starts at 0.2
    f.sampleAt(1.0f, 2.0f); // back: the next period starts at 5.0
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 1.0f);
    f.sampleAt(5.1f, 4.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 1.0f);
    f.sampleAt(5.3f, 6.0f);
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 4.0f);
}

TEST(Stat, WithoutSamplesNothingHappens)
{
    StatFixture f;
    f.gui.fake()->setTime(50.0f);
    f.gui.mouseMove(150, 110);
    EXPECT_FLOAT_EQ(f.stat->getEntry(0), 0.0f);
    EXPECT_FLOAT_EQ(f.stat->getMaximum(), 0.0f);
    EXPECT_FLOAT_EQ(f.stat->getScale(), 0.0f);
    // A scale of 0 gives no value under the pointer.
    EXPECT_LE(f.stat->getPointerValue(), 0.0f);
}
