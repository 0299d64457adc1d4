// Radio buttons and check boxes: loading options, rows one font height high, selection and
// toggles with their codes, and the mode switches.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ts_gui.h"
#include "ts_log_capture.h"
#include "vlr_radiobutton.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;

namespace {

// Options Red, Green, Blue at (100, 100), 200 x 100; the test font's rows are 16 high, so
// row i spans y 100 + 16 i to 116 + 16 i.
struct OptionsFixture {
    test::LogCapture log;
    GuiHarness gui;
    RadioButton* radio = nullptr;
    test::RecordingCallback callback;

    explicit OptionsFixture(const std::string& tag = "radiobutton",
                            const std::string& options = "<option name='Red'/>"
                                                         "<option name='Green' checked='true'/>"
                                                         "<option name='Blue'/>")
    {
        gui.load("<child><" + tag + " id='r'><area x='100' y='100' w='200' h='100'/>" + options + "</" + tag +
                 "></child>");
        radio = gui.find<RadioButton>("r");
        radio->addCallback(&callback);
    }

    ~OptionsFixture() { EXPECT_FALSE(log.contains("[error]")); }

    void clickRow(int row) { gui.click(150, 108 + 16.0f * row); }

    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const auto& c : callback.codes) {
            EXPECT_EQ(c.first, radio);
            out.push_back(c.second);
        }
        return out;
    }
};

} // namespace

TEST(RadioButton, SingleModeSelectsOneOptionAndSendsNine)
{
    OptionsFixture f;
    EXPECT_FALSE(f.radio->isMultiple());
    ASSERT_EQ(f.radio->getOptions().size(), 3u);
    EXPECT_EQ(f.radio->getSelected(), "Green");
    EXPECT_EQ(f.radio->getSelectedIndex(), 1);

    f.clickRow(2);
    EXPECT_EQ(f.radio->getSelected(), "Blue");
    f.clickRow(2); // the same option again still reports
    EXPECT_EQ(f.codes(), (std::vector<int>{9, 9}));
    EXPECT_EQ(f.radio->getSelected(), "Blue");
    // Single mode leaves the checked flags alone.
    EXPECT_FALSE(f.radio->isChecked("Blue"));
    EXPECT_TRUE(f.radio->isChecked("Green"));
}

TEST(RadioButton, ACheckBoxTogglesEachOptionWithTwoAndThree)
{
    OptionsFixture f("checkbox", "<option name='Red'/><option name='Green'/>");
    EXPECT_TRUE(f.radio->isMultiple());
    EXPECT_EQ(f.radio->getType(), "checkbox");
    f.clickRow(0);
    EXPECT_TRUE(f.radio->isChecked("Red"));
    f.clickRow(0);
    EXPECT_FALSE(f.radio->isChecked("Red"));
    f.clickRow(0);
    EXPECT_EQ(f.codes(), (std::vector<int>{2, 3, 2}));
    EXPECT_FALSE(f.radio->isChecked("Green"));
    EXPECT_EQ(f.radio->getSelected(), "Red"); // the last clicked option

    // setSingle: clicks select and send 9; the flags stay as they were.
    f.radio->setSingle();
    f.clickRow(1);
    EXPECT_EQ(f.codes().back(), 9);
    EXPECT_EQ(f.radio->getSelected(), "Green");
    EXPECT_FALSE(f.radio->isChecked("Green"));
}

TEST(RadioButton, RowsAreOneFontHeightHigh)
{
    OptionsFixture f("checkbox", "<option name='a'/><option name='b'/><option name='c'/><option name='d'/>");
    // (y below the control's top, option hit; -1: none)
    const std::vector<std::pair<float, int>> presses = {{0, 0},  {15.5f, 0}, {16, 1}, {40, 2},
                                                        {63, 3}, {64, -1},   {99, -1}};
    for (const auto& press : presses) {
        f.callback.codes.clear();
        f.gui.click(150, 100 + press.first);
        SCOPED_TRACE(press.first);
        if (press.second < 0) {
            EXPECT_TRUE(f.callback.codes.empty());
        } else {
            ASSERT_EQ(f.callback.codes.size(), 1u);
            EXPECT_EQ(f.radio->getSelectedIndex(), press.second);
        }
    }
}

TEST(RadioButton, OnlyALeftPressAndReleaseOnOneRowCounts)
{
    OptionsFixture f;
    f.gui.mouseDown(150, 108);
    f.gui.mouseUp(150, 124); // released on the next row
    f.gui.mouseDown(150, 140, 1);
    f.gui.mouseUp(150, 140, 1); // right button
    f.gui.mouseDown(150, 180);  // below the rows
    f.gui.mouseUp(150, 140);
    EXPECT_TRUE(f.callback.codes.empty());
    EXPECT_EQ(f.radio->getSelected(), "Green");

    // The hover follows the pointer and is cleared when it leaves.
    f.gui.mouseMove(150, 126);
    EXPECT_EQ(f.radio->getHoverItem(), 1);
    f.gui.mouseMove(50, 50);
    EXPECT_EQ(f.radio->getHoverItem(), -1);
}

TEST(RadioButton, SetCheckedAndNamesThatNoOptionHas)
{
    OptionsFixture f("radiobutton", "<option name='x' checked='true'/><option name='y' checked='true'/>"
                                    "<option name='x'/>");
    // Two checked in single mode: the later one wins.
    EXPECT_EQ(f.radio->getSelectedIndex(), 1);
    f.radio->setChecked("x", false); // the last option of that name, checked or not
    EXPECT_EQ(f.radio->getSelectedIndex(), 2);
    f.radio->setChecked("nothing", true);
    EXPECT_EQ(f.radio->getSelectedIndex(), -1);
    EXPECT_EQ(f.radio->getSelected(), "");
    EXPECT_FALSE(f.radio->isChecked("nothing"));

    f.radio->setMultiple();
    f.radio->setChecked("x", true); // every option of that name
    EXPECT_TRUE(f.radio->getOptions()[0].checked);
    EXPECT_TRUE(f.radio->getOptions()[2].checked);
    f.radio->setChecked("nothing", true);
    EXPECT_TRUE(f.radio->getOptions()[1].checked);

    f.clickRow(1);
    EXPECT_EQ(f.codes(), (std::vector<int>{3}));

    // clearOptions keeps the indices; with no options the selection names nothing.
    f.radio->clearOptions();
    EXPECT_TRUE(f.radio->getOptions().empty());
    EXPECT_EQ(f.radio->getSelectedIndex(), 1);
    EXPECT_EQ(f.radio->getSelected(), "");
    f.clickRow(0);
    EXPECT_EQ(f.callback.codes.size(), 1u);
}
