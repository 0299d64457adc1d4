// The eased value and the file dialog stub.
#include <gtest/gtest.h>

#include <cmath>

#include "ts_gui.h"
#include "vlr_dragobject.h"
#include "vlr_easedvalue.h"
#include "vlr_filedialog.h"

using namespace zolvane;
using namespace zolvane::velloria;

TEST(EasedValue, EasesOutOverItsDuration)
{
    EasedValue v;
    // Without the immediate flag the animation starts at the first evaluate call, 5.0, from the
    // start value 0.
    v.set(1.0f, false);
    EXPECT_FLOAT_EQ(v.evaluate(5.0f, false), 0.0f);
    // At 0.15 seconds in, the curve reaches sin(pi/4); from 5.31 on, the target itself is
    // returned.
    EXPECT_NEAR(v.evaluate(5.15f, false), std::sin(3.14159265f / 4.0f), 1e-5f);
    EXPECT_FLOAT_EQ(v.evaluate(5.31f, false), 1.0f);
    EXPECT_FLOAT_EQ(v.evaluate(7.0f, false), 1.0f);

    // The next animation starts from the last value computed on the curve.
    v.set(3.0f, false);
    // The new start is 0.7071, computed at 5.15, not the clamped 1.0 returned later; at 8.15 the
    // same 0.7071 factor spans 0.7071..3.
    EXPECT_NEAR(v.evaluate(8.0f, false), std::sin(3.14159265f / 4.0f), 1e-5f);
    EXPECT_NEAR(v.evaluate(8.15f, false), 0.7071068f + (3.0f - 0.7071068f) * 0.7071068f, 1e-4f);
    EXPECT_FLOAT_EQ(v.evaluate(8.0f, true), 3.0f);
}

TEST(EasedValue, ImmediateFinalAndDisabled)
{
    EasedValue v;
    // With the immediate flag every time yields the target.
    v.set(4.0f, true);
    for (float now : {0.0f, 0.1f, 0.2f, 9.0f})
        EXPECT_FLOAT_EQ(v.evaluate(now, false), 4.0f) << now;

    EasedValue w;
    w.set(2.0f, false);
    // A true second argument returns the target at once.
    EXPECT_FLOAT_EQ(w.evaluate(1.0f, true), 2.0f);
    w.set(-2.0f, false);
    w.setDisabled(true);
    EXPECT_FLOAT_EQ(w.evaluate(1.0f, false), -2.0f);
    EXPECT_FLOAT_EQ(w.evaluate(1.1f, false), -2.0f);
    w.setDisabled(false);
    // The duration is one over the speed; zero and negative speeds leave it unchanged.
    w.setSpeed(10.0f); // 0.1 seconds
    EXPECT_FLOAT_EQ(w.getDuration(), 0.1f);
    w.setSpeed(0.0f);
    w.setSpeed(-1.0f);
    EXPECT_FLOAT_EQ(w.getDuration(), 0.1f);
    w.set(8.0f, false);
    // This call starts the animation at 2.0, so 2.11 lies past the 0.1-second duration.
    w.evaluate(2.0f, false);
    EXPECT_FLOAT_EQ(w.evaluate(2.11f, false), 8.0f);
}

TEST(DragObject, CarriesACaptionAndAPosition)
{
    TextDragObject text(nullptr);
    EXPECT_EQ(text.getType(), "text");
    EXPECT_EQ(text.getCaption(), "no caption set");
    text.setCaption("hello");
    text.setPosition(kelmora::Vector2f(3, 4));
    EXPECT_EQ(text.getCaption(), "hello");
    EXPECT_FLOAT_EQ(text.getPosition().y, 4);
    EXPECT_EQ(text.getSource(), nullptr);
    text.draw(); // no source, no renderer: nothing
}

TEST(FileDialog, IsAPlainRoutedControlUnderTheTagControl)
{
    test::GuiHarness gui;
    gui.load("<child><control id='files'><area w='100' h='100'/><child>"
             "<frame id='inside'><area w='10' h='10'/></frame></child></control></child>");
    auto* dialog = gui.find<FileDialog>("files");
    ASSERT_NE(dialog, nullptr);
    // The control tag makes a FileDialog, and a click at (5, 5) makes the inner frame its active
    // child.
    EXPECT_EQ(dialog->getType(), "control");
    EXPECT_EQ(dialog->getCaption(), "control");
    gui.click(5, 5);
    EXPECT_EQ(dialog->getActiveChild(), gui.gui().findControl("inside"));
}
