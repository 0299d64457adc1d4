// The spline editor: mapping between curve and screen, hovering, dragging, keys, menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dis_keys.h"
#include "ts_gui.h"
#include "vlr_spline.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector2f;
using test::GuiHarness;

namespace {

// An editor at (10, 20) of 200 x 100 with the range 0 to 1, on a GUI with a font.
struct SplineFixture {
    GuiHarness gui;
    // Once added to the GUI in the constructor, the editor receives the harness's pointer and key
    // events.
    Spline* editor = new Spline();
    // Passed to setSpline with true, so the editor holds it as owned and the fixture never deletes
    // it.
    SplineCurve* curve = new SplineCurve(SplineCurve::TYPE_LINEAR, true);
    // Records one (sender, code) pair for each notification the editor sends.
    test::RecordingCallback callback;

    // Values 0, 0.5 and 0 at times 0.2, 0.5 and 0.8, so key 1 is the peak and sits at screen (110,
    // 45).
    explicit SplineFixture(std::vector<Vector2f> keys = {{0.2f, 0.0f}, {0.5f, 0.5f}, {0.8f, 0.0f}})
    {
        gui.loadEmpty();
        // The corners (10, 20) and (210, 120) give 200 pixels for times 0 to 1 and 100 pixels for
        // values from 1 at the top to -1 at the bottom.
        editor->setArea(10, 20, 210, 120);
        gui.gui().addControl(editor);
        for (const Vector2f& k : keys)
            curve->addKey(SplineKey(k.x, k.y));
        editor->setSpline(curve, true);
        // The callback is added after setSpline, so nothing setSpline may send appears in the
        // list.
        editor->addCallback(&callback);
    }

    // Moves the pointer onto key i and presses the left button.
    void grab(int i)
    {
        const SplineKey& key = curve->getKey(i);
        // The editor's own mapping places the pointer on the key's centre, whatever the key's
        // values are.
        const Vector2f at = editor->toScreen(key.time, key.value);
        // The move comes before the press, so the key is already hovered when the button goes
        // down.
        gui.mouseMove(at.x, at.y);
        gui.mouseDown(at.x, at.y);
    }

    void command(const std::string& text)
    {
        // Builds the same context event that a menu row sends, so commands run without opening a
        // menu.
        Event e;
        e.name = "context";
        e.command = text;
        editor->handleEvent(e);
    }
};

} // namespace

TEST(SplineEditor, MapsTheRangeOntoTheWidthAndMinusOneToOneOntoTheHeight)
{
    SplineFixture f;
    // x = 10 + 0.5 * 200 = 110, and y = 20 + (1 - 0.5) / 2 * 100 = 45.
    const Vector2f key = f.editor->toScreen(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(key.x, 110);
    EXPECT_FLOAT_EQ(key.y, 45);
    const Vector2f bottom = f.editor->toScreen(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(bottom.x, 10);
    EXPECT_FLOAT_EQ(bottom.y, 120);
    // The inverse: time (60 - 10) / 200 = 0.25, and value 1 - 2 * (95 - 20) / 100 = -0.5.
    const Vector2f back = f.editor->toSpline(Vector2f(60, 95));
    EXPECT_FLOAT_EQ(back.x, 0.25f);
    EXPECT_FLOAT_EQ(back.y, -0.5f);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const Vector2f p = f.editor->toSpline(f.editor->toScreen(t, -0.75f));
        EXPECT_NEAR(p.x, t, 1e-5f);
        EXPECT_NEAR(p.y, -0.75f, 1e-5f);
    }
}

TEST(SplineEditor, HoverNeedsThePointerWithinTheHandleBox)
{
    SplineFixture f;
    f.gui.mouseMove(114, 49); // 4 pixels off both ways: inside the 4.5-pixel box
    EXPECT_EQ(f.editor->getHoveredKey(), 1);
    f.gui.mouseMove(105, 45); // 5 pixels off
    EXPECT_EQ(f.editor->getHoveredKey(), -1);
}

TEST(SplineEditor, DraggingMovesReSortsClampsAndNotifies)
{
    SplineFixture f;
    // Grabbing makes key 1 both the dragged key and the selected key.
    f.grab(1);
    EXPECT_EQ(f.editor->getDraggedKey(), 1);
    EXPECT_EQ(f.editor->getSelectedKey(), 1);

    f.gui.mouseMove(60, 95); // local point (50, 75)
    // The key takes toSpline of the pointer, (0.25, -0.5), and exactly one NOTIFY_KEY_MOVED is
    // sent, with the editor as sender.
    EXPECT_FLOAT_EQ(f.curve->getKey(1).time, 0.25f);
    EXPECT_FLOAT_EQ(f.curve->getKey(1).value, -0.5f);
    ASSERT_EQ(f.callback.codes.size(), 1u);
    EXPECT_EQ(f.callback.codes[0].second, NOTIFY_KEY_MOVED);
    EXPECT_EQ(f.callback.codes[0].first, f.editor);

    f.gui.mouseMove(30, 95); // time 0.1: past the first key
    // Time 0.1 falls before the key at 0.2, so the curve re-sorts. The dragged, selected and
    // hovered indices all follow the moved key to 0, and the former key 0 becomes key 1.
    EXPECT_EQ(f.editor->getDraggedKey(), 0);
    EXPECT_EQ(f.editor->getSelectedKey(), 0);
    EXPECT_EQ(f.editor->getHoveredKey(), 0);
    EXPECT_FLOAT_EQ(f.curve->getKey(0).time, 0.1f);
    EXPECT_FLOAT_EQ(f.curve->getKey(1).time, 0.2f);

    // Far outside the editor it keeps the key, clamped to the range and to -1..1.
    f.gui.mouseMove(700, 2);
    // Time (700 - 10) / 200 = 3.45 is clamped to 1, so the key sorts after 0.8 and becomes key 2.
    // Its value 1 - 2 * (2 - 20) / 100 = 1.36 is clamped to 1.
    EXPECT_EQ(f.editor->getDraggedKey(), 2);
    EXPECT_FLOAT_EQ(f.curve->getKey(2).time, 1.0f);
    EXPECT_FLOAT_EQ(f.curve->getKey(2).value, 1.0f);
    // Time -0.3 and a value far below -1 clamp to (0, -1), which sends the key back to index 0.
    f.gui.mouseMove(-50, 590);
    EXPECT_FLOAT_EQ(f.curve->getKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(f.curve->getKey(0).value, -1.0f);
    // Four drag moves give four notifications.
    EXPECT_EQ(f.callback.codes.size(), 4u);

    // The release ends the drag. The pointer is off every key, so nothing is hovered, but the
    // selection stays.
    f.gui.mouseUp(-50, 590);
    EXPECT_EQ(f.editor->getDraggedKey(), -1);
    EXPECT_EQ(f.editor->getHoveredKey(), -1);
    EXPECT_EQ(f.editor->getSelectedKey(), 0);
    f.gui.mouseMove(300, 300);
    EXPECT_EQ(f.callback.codes.size(), 4u);

    // A press beside every key clears the selection.
    f.gui.mouseMove(150, 110);
    // Local point (140, 90) maps to (0.7, -0.8), far from every key.
    f.gui.mouseDown(150, 110);
    EXPECT_EQ(f.editor->getSelectedKey(), -1);
    EXPECT_EQ(f.editor->getDraggedKey(), -1);
}

TEST(SplineEditor, KeysSelectInsertAndDelete)
{
    SplineFixture f;
    f.gui.mouseMove(150, 110); // over the editor, away from the keys
    f.gui.keyDown('A');        // any key selects key 0 when nothing is selected
    EXPECT_EQ(f.editor->getSelectedKey(), 0);
    // Left on key 0 stays at 0, and right stops at the last key, 2, rather than wrapping.
    f.gui.keyDown(display::KEY_LEFT);
    EXPECT_EQ(f.editor->getSelectedKey(), 0);
    f.gui.keyDown(display::KEY_RIGHT);
    f.gui.keyDown(display::KEY_RIGHT);
    f.gui.keyDown(display::KEY_RIGHT);
    EXPECT_EQ(f.editor->getSelectedKey(), 2);

    // A new key goes after the selected one. With no key after it, the new key takes time 1 and
    // the selected key's value of 0, and the selection stays on key 2.
    f.gui.keyDown(display::KEY_INSERT); // after the last key: time 1, its value
    ASSERT_EQ(f.curve->getNumKeys(), 4);
    EXPECT_FLOAT_EQ(f.curve->getKey(3).time, 1.0f);
    EXPECT_FLOAT_EQ(f.curve->getKey(3).value, 0.0f);

    // The selection is still 2, so left moves it to key 1 at time 0.5.
    f.gui.keyDown(display::KEY_LEFT);
    f.gui.keyDown(display::KEY_INSERT); // between keys 1 and 2: the average
    ASSERT_EQ(f.curve->getNumKeys(), 5);
    // (0.5 + 0.8) / 2 = 0.65 and (0.5 + 0) / 2 = 0.25, inserted as the new key 2.
    EXPECT_FLOAT_EQ(f.curve->getKey(2).time, 0.65f);
    EXPECT_FLOAT_EQ(f.curve->getKey(2).value, 0.25f);

    f.gui.keyDown(display::KEY_END);
    f.gui.keyDown(display::KEY_RIGHT);
    f.gui.keyDown(display::KEY_RIGHT);
    f.gui.keyDown(display::KEY_RIGHT);
    // Whatever End selected, three presses of right end on the last of the five keys.
    EXPECT_EQ(f.editor->getSelectedKey(), 4);
    f.gui.keyDown(display::KEY_DEL); // the last one: the new last is selected
    EXPECT_EQ(f.curve->getNumKeys(), 4);
    EXPECT_EQ(f.editor->getSelectedKey(), 3);
    for (int i = 0; i < 3; ++i)
        f.gui.keyDown(display::KEY_DEL);
    EXPECT_EQ(f.curve->getNumKeys(), 1);
    // Deleting the only key leaves none and clears the selection to -1.
    f.gui.keyDown(display::KEY_DEL);
    EXPECT_EQ(f.curve->getNumKeys(), 0);
    EXPECT_EQ(f.editor->getSelectedKey(), -1);
    f.gui.keyDown(display::KEY_DEL);    // nothing left to delete
    f.gui.keyDown(display::KEY_INSERT); // no keys: (0, 0)
    ASSERT_EQ(f.curve->getNumKeys(), 1);
    EXPECT_FLOAT_EQ(f.curve->getKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(f.curve->getKey(0).value, 0.0f);
}

TEST(SplineEditor, TheBackgroundMenuAddsAKeyWhereItWasOpened)
{
    SplineFixture f;
    f.gui.mouseMove(60, 70);
    // Button 1 away from the keys opens the background menu as the workspace popup, parented to
    // the editor, with its top-left corner at the press point.
    f.gui.mouseDown(60, 70, 1);
    Context& menu = f.editor->getBackgroundMenu();
    ASSERT_EQ(f.gui.workspace().getPopup(), &menu);
    EXPECT_EQ(menu.getParent(), f.editor);
    EXPECT_FLOAT_EQ(menu.getArea().x1, 60);
    EXPECT_FLOAT_EQ(menu.getArea().y1, 70);
    // The right button's release leaves the menu open; the left release over a row runs that row.
    f.gui.mouseUp(60, 70, 1);
    f.gui.mouseMove(70, 80); // the "add key" row
    EXPECT_EQ(test::captureStdout([&] { f.gui.mouseUp(70, 80); }), "");
    EXPECT_EQ(f.gui.workspace().getPopup(), nullptr);
    // The key's time is (60 - 10) / 200 = 0.25, taken from where the menu was opened rather than
    // where the row was clicked. It sorts between 0.2 and 0.5 as key 1.
    ASSERT_EQ(f.curve->getNumKeys(), 4);
    EXPECT_FLOAT_EQ(f.curve->getKey(1).time, 0.25f);
    EXPECT_FLOAT_EQ(f.curve->getKey(1).value, 0.0f);
}

TEST(SplineEditor, TheKeyMenuDeletesTheKeyItWasOpenedOn)
{
    SplineFixture f;
    const Vector2f at = f.editor->toScreen(0.8f, 0.0f);
    f.gui.mouseMove(at.x, at.y);
    // Over a key, the same button opens the key menu instead.
    f.gui.mouseDown(at.x, at.y, 1);
    ASSERT_EQ(f.gui.workspace().getPopup(), &f.editor->getKeyMenu());
    f.gui.mouseUp(at.x, at.y, 1);
    f.gui.mouseMove(at.x + 10, at.y + 10); // the "delete key" row
    EXPECT_EQ(test::captureStdout([&] { f.gui.mouseUp(at.x + 10, at.y + 10); }), "hallo was deleting spline key\n");
    // Deleting the key at 0.8 leaves the keys at 0.2 and 0.5.
    ASSERT_EQ(f.curve->getNumKeys(), 2);
    EXPECT_FLOAT_EQ(f.curve->getKey(1).time, 0.5f);

    // The stale index of the deleted last key names nothing now.
    EXPECT_EQ(test::captureStdout([&] { f.command("spline.delete key"); }), "hallo was deleting spline key\n");
    EXPECT_EQ(f.curve->getNumKeys(), 2);
}

TEST(SplineEditor, MenuCommands)
{
    // One fixture runs every row in order, so each row's expected state includes what earlier rows
    // set.
    SplineFixture f;
    struct Case {
        const char* command;
        int type, before, after;
        bool tangents;
    };
    // Type codes match getTypeName: square 0, linear 1 and smooth 2. Repeat modes read none 0,
    // identical 1 and added 2, and spline.------- and spline.type change nothing.
    const Case cases[] = {
        {"spline.type.square", 0, 0, 0, false},
        {"spline.type.smooth", 2, 0, 0, false},
        {"spline.type.linear", 1, 0, 0, false},
        {"spline.repeat.before.identical", 1, 1, 0, false},
        {"spline.repeat.before.added", 1, 2, 0, false},
        {"spline.repeat.after.added", 1, 2, 2, false},
        {"spline.repeat.after.identical", 1, 2, 1, false},
        {"spline.repeat.before.none", 1, 0, 1, false},
        {"spline.repeat.after.none", 1, 0, 0, false},
        {"spline.tangents.show", 1, 0, 0, true},
        {"spline.-------", 1, 0, 0, true},
        {"spline.type", 1, 0, 0, true},
        {"spline.tangents.hide", 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        f.command(c.command);
        EXPECT_EQ(f.curve->getType(), c.type) << c.command;
        EXPECT_EQ(f.curve->getBefore(), c.before) << c.command;
        EXPECT_EQ(f.curve->getAfter(), c.after) << c.command;
        EXPECT_EQ(f.editor->areTangentsShown(), c.tangents) << c.command;
        // The editor reads as dirty after every row, including the rows that change nothing.
        EXPECT_TRUE(f.editor->isDirty()) << c.command;
        // None of these commands adds or removes keys.
        EXPECT_EQ(f.curve->getNumKeys(), 3) << c.command;
    }
}

TEST(SplineEditor, WithoutASplineInputIsIgnored)
{
    GuiHarness gui;
    gui.loadEmpty();
    // With no setSpline call, the editor has no curve.
    auto* editor = new Spline();
    editor->setArea(0, 0, 200, 100);
    gui.gui().addControl(editor);
    gui.mouseMove(50, 50);
    gui.mouseDown(50, 50, 1);
    // Without a curve, a right press opens no menu.
    EXPECT_EQ(gui.workspace().getPopup(), nullptr);
    gui.mouseUp(50, 50, 1);
    gui.mouseDown(50, 50);
    // Presses, keys and commands on an editor with no curve must not create a curve or select a
    // key.
    gui.keyDown(display::KEY_INSERT);
    gui.keyDown(display::KEY_DEL);
    gui.keyDown(display::KEY_RIGHT);
    Event e;
    e.name = "context";
    e.command = "spline.add key";
    editor->handleEvent(e);
    editor->setType("linear");
    EXPECT_EQ(editor->getSpline(), nullptr);
    EXPECT_EQ(editor->getSelectedKey(), -1);
    // Drawing needs no GL when there is nothing to draw.
    editor->draw(Rectf(0, 0, 200, 100), Rectf(0, 0, 800, 600), Rectf(0, 0, 800, 600));
}

TEST(SplineEditor, LoadOwnsANewSplineWithTheFilesKeys)
{
    GuiHarness gui;
    // s1 lists its items out of time order, s2 has no type and no items, and s3 names the type
    // bezier.
    gui.load("<child><spline id='s1' type='linear'><area w='100' h='50'/>"
             "<item x='0.5' y='0.25'/><item x='0.1' y='-1'/></spline>"
             "<spline id='s2'/><spline id='s3' type='bezier'/></child>");
    auto* s1 = gui.find<Spline>("s1");
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s1->getSpline(), nullptr);
    EXPECT_EQ(s1->getSpline()->getType(), SplineCurve::TYPE_LINEAR);
    ASSERT_EQ(s1->getSpline()->getNumKeys(), 2);
    // Keys come out sorted by time, so (0.1, -1) is key 0 although it is listed second.
    EXPECT_FLOAT_EQ(s1->getSpline()->getKey(0).time, 0.1f);
    EXPECT_FLOAT_EQ(s1->getSpline()->getKey(0).value, -1.0f);
    EXPECT_FLOAT_EQ(s1->getSpline()->getKey(1).value, 0.25f);
    // A missing type and bezier both load as TYPE_SMOOTH.
    EXPECT_EQ(gui.find<Spline>("s2")->getSpline()->getType(), SplineCurve::TYPE_SMOOTH);
    EXPECT_EQ(gui.find<Spline>("s3")->getSpline()->getType(), SplineCurve::TYPE_SMOOTH);
    EXPECT_EQ(gui.find<Spline>("s2")->getSpline()->getNumKeys(), 0);

    // Replacing an owned spline releases it; a borrowed one is left alone (ASan watches).
    SplineCurve borrowed;
    // setSpline releases the previous curve only if it was passed with true. The second call frees
    // nothing, and the third frees the SplineCurve made in the second.
    s1->setSpline(&borrowed, false);
    s1->setSpline(new SplineCurve(), true);
    s1->setSpline(&borrowed, false);

    // getTypeName maps 0 to 2 to names, and any other value, negatives included, to unknown.
    EXPECT_EQ(Spline::getTypeName(0), "square");
    EXPECT_EQ(Spline::getTypeName(1), "linear");
    EXPECT_EQ(Spline::getTypeName(2), "smooth");
    EXPECT_EQ(Spline::getTypeName(3), "unknown");
    EXPECT_EQ(Spline::getTypeName(-1), "unknown");
}
