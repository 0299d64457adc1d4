// Dropdown: loading options with a default, opening the list below the field, choices with
// code 7 and the list's command, the name, id and index accessors.
#include <gtest/gtest.h>

#include <string>

#include "ts_gui.h"
#include "ts_log_capture.h"
#include "vlr_contextmenu.h"
#include "vlr_dropdown.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;
using test::rectIs;

namespace {

// A field at (100, 200, 220, 218) with low, mid (the default) and high. The open list's
// rows: low y 223..233, mid 238..248, high 253..263.
struct DropdownFixture {
    test::LogCapture log;
    GuiHarness gui;
    Dropdown* drop = nullptr;
    test::RecordingCallback callback;

    explicit DropdownFixture(const std::string& options = "<option id='l' name='low'/>"
                                                          "<option id='m' name='mid' default='yes'/>"
                                                          "<option id='h' name='high'/>")
    {
        gui.load("<child><dropdown id='d'><area x='100' y='200' w='120' h='18'/>" + options + "</dropdown></child>");
        drop = gui.find<Dropdown>("d");
        drop->addCallback(&callback);
    }

    ~DropdownFixture() { EXPECT_FALSE(log.contains("[error]")); }

    Context* popup() { return gui.workspace().getPopup(); }
    // Opens the list and chooses the row.
    void choose(int row)
    {
        gui.click(150, 209);
        gui.mouseMove(150, 228 + 15.0f * row);
        gui.click(150, 228 + 15.0f * row);
    }
};

} // namespace

TEST(Dropdown, TheShownOptionAfterLoadingIsTheLastDefault)
{
    DropdownFixture f;
    EXPECT_EQ(f.drop->getSelectedName(), "mid");
    EXPECT_EQ(f.drop->getCaption(), "mid");
    EXPECT_EQ(f.drop->getList().getSelectedCaption(), "mid");
    EXPECT_EQ(f.drop->getList().getNumChildren(), 3u);
    // Loading leaves the index where it was.
    EXPECT_EQ(f.drop->getSelectedIndex(), 0);
    EXPECT_EQ(f.drop->getSelectedId(), "l");

    DropdownFixture none("<option id='1' name='one'/><option id='2' name='two'/>");
    EXPECT_EQ(none.drop->getSelectedName(), "one");
    DropdownFixture two("<option id='1' name='one' default=''/><option id='2' name='two' default='x'/>"
                        "<option id='3' name='three' default='x'/>");
    EXPECT_EQ(two.drop->getSelectedName(), "three");
}

TEST(Dropdown, APressOpensTheListBelowTheFieldAndAsWide)
{
    DropdownFixture f;
    f.gui.mouseDown(150, 209);
    ASSERT_EQ(f.popup(), &f.drop->getList());
    EXPECT_EQ(f.drop->getList().getParent(), f.drop);
    EXPECT_TRUE(rectIs(f.drop->getList().getArea(), 100, 218, 220, 218 + 10 + 3 * 15 - 5));
    f.gui.mouseUp(150, 209);
    EXPECT_EQ(f.popup(), &f.drop->getList()); // the opening release keeps it
    // A press away from its rows closes it without a choice.
    f.gui.click(400, 400);
    EXPECT_EQ(f.popup(), nullptr);
    EXPECT_TRUE(f.callback.codes.empty());

    // Any button opens it.
    f.gui.mouseDown(150, 209, 1);
    EXPECT_EQ(f.popup(), &f.drop->getList());
}

TEST(Dropdown, ChoosingAnotherOptionSendsSevenThenTheCommand)
{
    DropdownFixture f;
    f.choose(1); // mid, already shown
    EXPECT_TRUE(f.callback.codes.empty());
    ASSERT_EQ(f.callback.commands.size(), 1u);
    EXPECT_EQ(f.callback.commands[0].second, "context.mid");
    EXPECT_EQ(f.popup(), nullptr);

    f.callback.commands.clear();
    f.choose(2);
    ASSERT_EQ(f.callback.codes.size(), 1u);
    EXPECT_EQ(f.callback.codes[0].first, f.drop);
    EXPECT_EQ(f.callback.codes[0].second, 7);
    ASSERT_EQ(f.callback.commands.size(), 1u);
    EXPECT_EQ(f.callback.commands[0].first, &f.drop->getList());
    EXPECT_EQ(f.callback.commands[0].second, "context.high");
    EXPECT_EQ(f.drop->getSelectedIndex(), 2);
    EXPECT_EQ(f.drop->getSelectedName(), "high");
    EXPECT_EQ(f.drop->getSelectedId(), "h");
    EXPECT_EQ(f.drop->getList().getSelectedCaption(), "high");
    EXPECT_EQ(f.popup(), nullptr);
}

TEST(Dropdown, ANameTwiceSelectsTheLaterIndex)
{
    DropdownFixture f("<option id='a' name='same'/><option id='b' name='other'/><option id='c' name='same'/>");
    f.choose(1);
    EXPECT_EQ(f.drop->getSelectedIndex(), 1);
    f.choose(0);
    EXPECT_EQ(f.drop->getSelectedIndex(), 2);
    EXPECT_EQ(f.drop->getSelectedId(), "c");
}

TEST(Dropdown, OptionsByCode)
{
    DropdownFixture f;
    f.drop->setSelectedIndex(2);
    EXPECT_EQ(f.drop->getSelectedName(), "mid"); // the index alone

    f.drop->clearOptions();
    EXPECT_EQ(f.drop->getSelectedName(), "");
    EXPECT_EQ(f.drop->getList().getNumChildren(), 0u);
    f.gui.click(150, 209); // nothing to show: no list
    EXPECT_EQ(f.popup(), nullptr);
    EXPECT_EQ(f.drop->getSelectedId(), ""); // index 2 names no option now

    f.drop->addOption("a", "1");
    f.drop->addOption("b", "2");
    EXPECT_EQ(f.drop->getSelectedName(), "a");
    EXPECT_EQ(f.drop->getSelectedIndex(), 2);

    // A negative index renames the shown text and the list's hovered row, else row 0.
    f.drop->setOptionName("other", -1);
    EXPECT_EQ(f.drop->getSelectedName(), "other");
    EXPECT_EQ(f.drop->getList().getChild(0)->getCaption(), "other");
    f.drop->setOptionName("bee", 1); // not the selected index: the list only
    EXPECT_EQ(f.drop->getSelectedName(), "other");
    EXPECT_EQ(f.drop->getList().getChild(1)->getCaption(), "bee");

    EXPECT_EQ(f.drop->selectOption("bee"), 1);
    EXPECT_EQ(f.drop->getSelectedId(), "2");
    EXPECT_EQ(f.drop->selectOption("nowhere"), -1);
    EXPECT_EQ(f.drop->getSelectedName(), "nowhere");
    EXPECT_EQ(f.drop->getSelectedId(), "");
}

TEST(Dropdown, DeletingItWithItsListOpenClosesThePopupFirst)
{
    DropdownFixture f;
    f.gui.click(150, 209);
    ASSERT_EQ(f.popup(), &f.drop->getList());
    f.gui.workspace().deleteChild(f.drop);
    EXPECT_EQ(f.popup(), nullptr);
    f.gui.mouseMove(150, 240);
    f.gui.click(150, 240);
}
