// The editor window without drawing: the layout's controls, timeline sizing, ruler markers,
// frame statistics, Tab, the picker's OK button and the joystick's pause and scrubbing.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dis_keys.h"
#include "qrn_gui.h"
#include "ts_exception.h"
#include "ts_gui.h"
#include "ts_scripted_joystick.h"
#include "ts_temp_dir.h"
#include "vlr_layoutstack.h"
#include "vlr_ruler.h"
#include "vlr_scrollbars.h"
#include "vlr_stat.h"

namespace fs = std::filesystem;
using zolvane::quarnel::Gui;
using zolvane::test::captureStdout;
using zolvane::test::exceptionMessage;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::ScriptedJoystick;
using zolvane::test::TempDir;
using zolvane::test::TestEngine;

namespace {

// Every control the editor needs, and nothing else.
std::string minimalLayout(const std::string& renamed = std::string(),
                          const std::string& direction = " direction=\"horisontal\"")
{
    // When renamed equals one of the names, that control's id becomes "other", so exactly one
    // required id vanishes from the layout; with the default empty string no name matches and
    // every id stays as written.
    auto id = [&](const char* name) { return std::string(name) == renamed ? std::string("other") : std::string(name); };
    // The tree nests workspace, main_window, scrollbars, ruler, main_body and the effects stack,
    // beside the fps panel with its stat and the hidden picker window; the direction text goes
    // straight into the scrollbars tag, so passing an empty string leaves that attribute out.
    return "<velloria><workspace id=\"" + id("workspace") +
           "\"><child>"
           "<window id=\"" +
           id("main_window") +
           "\"><area x=\"0\" y=\"400\" width=\"800\" height=\"200\"/><child>"
           "<scrollbars id=\"" +
           id("main_scrollbars_horisontal") + "\"" + direction +
           "><child>"
           "<ruler id=\"" +
           id("main_ruler") + "\"><area width=\"10\" height=\"10\"/><child><container id=\"" + id("main_body") +
           "\"><area width=\"10\" height=\"10\"/><child><layoutstack id=\"" + id("effects") +
           "\"/></child></container></child></ruler>"
           "</child></scrollbars></child></window>"
           "<panel id=\"" +
           id("fps") + "\"><area x=\"0\" y=\"0\" width=\"100\" height=\"50\"/><child><stat id=\"" + id("main_stat") +
           "\"/></child></panel>"
           "<window id=\"" +
           id("picker_window") + "\" hidden=\"true\"><child><colorchooser id=\"" + id("picker") + "\"/><button id=\"" +
           id("picker_ok") +
           "\"/></child></window>"
           "</child></workspace></velloria>";
}

// Each test runs in its own temp directory as the working directory, against an engine with no
// sound and an 800 x 600 fake display; the editor exists only once build has been called.
struct EditorFixture : ::testing::Test {
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    TestEngine engine;
    zolvane::test::FakeDisplay* fake = nullptr;
    // Null until build, which also stores the same pointer in engine.mGui, so the engine and the
    // tests drive one editor.
    Gui* gui = nullptr; // the engine's, as after a run

    EditorFixture()
    {
        // The generated font image is written before the next line adds this directory to the
        // engine's archives.
        dir.write("fonthelvete2.png", zolvane::test::makeTestFontPng());
        engine.getArchives().addArchive(dir.path());
        // Without sound, seek and onDraw set and keep the engine's time with no music device, as
        // in the silent run of the music tests, so times here are exact.
        engine.mNoSound = true;
        // The minimal layout's timeline window, at y 400 with height 200, ends exactly at this
        // display's bottom edge.
        fake = engine.attachDisplay(800, 600);
    }
    // Writes layout.xml first because the init at the end reads that file from the working
    // directory.
    void build(const std::string& layout = minimalLayout())
    {
        dir.write("layout.xml", layout);
        // Deleting the previous editor lets one test call build several times, as the size loops
        // do; on the first call mGui may be null, which delete accepts.
        delete engine.mGui;
        gui = engine.mGui = new Gui(fake, &engine);
        gui->setDisplay(fake);
        gui->init();
    }
    zolvane::velloria::Control* find(const std::string& id) { return gui->getVelloria().findControl(id); }
    zolvane::velloria::Scrollbars* scrollbars()
    {
        // dynamic_cast yields null if the control with this id is not a Scrollbars.
        return dynamic_cast<zolvane::velloria::Scrollbars*>(find("main_scrollbars_horisontal"));
    }
    // One frame of the engine and the editor, without drawing the GUI.
    void frame()
    {
        // The engine is drawn before the editor, so the editor reads this frame's time, and
        // anything the editor changes shows only at the next engine.onDraw.
        engine.onDraw();
        gui->onDraw();
    }
};

using Editor = EditorFixture;

TEST_F(Editor, EveryMissingControlIsNamed)
{
    // One pass per required id, each with a fresh Gui on the stack, so one missing control never
    // hides another.
    for (const char* id : Gui::kRequiredControls) {
        dir.write("layout.xml", minimalLayout(id));
        Gui editor(fake, &engine);
        // exceptionMessage returns the text of what init threw, or "<no exception>" when nothing
        // was thrown, so a layout that loads fails the find below.
        const std::string message = exceptionMessage([&] { editor.init(); });
        EXPECT_NE(message.find(std::string("'") + id + "'"), std::string::npos) << message;
    }
}

TEST_F(Editor, ControlsOfTheWrongKindAreNamed)
{
    using Replacement = std::pair<std::string, std::string>;
    struct Case {
        const char* id;
        // Text replacements applied in order, each to the first match only; the scrollbars case
        // swaps both its opening and closing tags so the XML stays well formed.
        std::vector<Replacement> frameInstead;
    };
    const Case cases[] = {
        {"main_stat", {{"<stat id=\"main_stat\"/>", "<frame id=\"main_stat\"/>"}}},
        {"main_scrollbars_horisontal", {{"<scrollbars id=", "<frame id="}, {"</scrollbars>", "</frame>"}}},
    };
    for (const Case& c : cases) {
        std::string layout = minimalLayout();
        for (const Replacement& r : c.frameInstead)
            layout.replace(layout.find(r.first), r.first.size(), r.second);
        dir.write("layout.xml", layout);
        Gui editor(fake, &engine);
        EXPECT_NE(exceptionMessage([&] { editor.init(); }).find(std::string("'") + c.id + "'"), std::string::npos)
            << c.id;
    }
}

TEST_F(Editor, AStyleThatStopsTheLayoutIsNamedInsteadOfAControl)
{
    std::string layout = minimalLayout();
    // 11 is the length of "<workspace ", so the tag gains a style attribute and keeps everything
    // after it.
    layout.replace(layout.find("<workspace "), 11, "<workspace style=\"look.xml\" ");
    struct Case {
        const char* style; // null: no such file
        std::string message;
    } cases[] = {
        {nullptr, "Gui::init; the style file 'look.xml' that layout.xml names is missing"},
        {"<style>\n</style>",
         "Gui::init; the root of the style file 'look.xml' that layout.xml names is not <velloria>"},
        {"<velloria><color name=", "look.xml: (error at line 1"},
        {"<velloria>\n</velloria>", "<no exception>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Removes the previous case's look.xml so the null case really has no style file; removing
        // a file that is not there is not an error.
        std::filesystem::remove(dir.file("look.xml"));
        if (c.style != nullptr)
            dir.write("look.xml", c.style);
        dir.write("layout.xml", layout);
        Gui editor(fake, &engine);
        EXPECT_EQ(exceptionMessage([&] { editor.init(); }).substr(0, c.message.size()), c.message);
    }
}

TEST_F(Editor, MissingWorkspaceIdIsOnlySkippedByTab)
{
    // With the workspace id renamed, build must still succeed, and Tab only prints its key with no
    // workspace to toggle.
    build(minimalLayout("workspace"));
    const zolvane::display::KeyEvent tab = zolvane::test::keyEvent(zolvane::display::KEY_TAB);
    EXPECT_EQ(captureStdout([&] { gui->onKeyDown(&tab); }), "key tab\n");
}

// The width is ten pixels per second plus 11: 60 s gives 611 and 500 s gives 5011, whether read
// from the laid-out ruler or from timelineWidth.
TEST_F(Editor, TimelineIsTenPixelsPerSecondOfTheDemo)
{
    struct Case {
        float length;
        float width;
    };
    const Case cases[] = {{500.0f, 5011.0f}, {60.0f, 611.0f}};
    for (const Case& c : cases) {
        engine.mLength = c.length;
        build();
        // Without boxes the ruler fills the view and the body the view below the strip.
        const float height = scrollbars()->getInnerFrame()->getArea().getHeight();
        EXPECT_GT(height, 0.0f);
        EXPECT_TRUE(zolvane::test::rectIs(find("main_ruler")->getArea(), 0.0f, 0.0f, c.width, height));
        EXPECT_TRUE(zolvane::test::rectIs(find("main_body")->getArea(), 0.0f, 0.0f, c.width, height - 25.0f));
    }
    EXPECT_FLOAT_EQ(Gui::timelineWidth(500.0f), 5011.0f);
}

TEST_F(Editor, RulerMarkersFollowTheStartAndTheTime)
{
    build();
    // The markers use ten pixels per second without the 11-pixel margin: a start of 10 s gives
    // 100, and the time 12.3 s gives 123.
    engine.mStart = 10.0f;
    engine.seek(12.3f);
    frame();
    auto* ruler = dynamic_cast<zolvane::velloria::Ruler*>(find("main_ruler"));
    EXPECT_FLOAT_EQ(ruler->getMarker1(), 100.0f);
    EXPECT_FLOAT_EQ(ruler->getMarker2(), 123.0f);
}

// Every frame adds to the count, but only times below a second add to the sum; the caption updates
// once the sum passes 100 ms: 0 and 2.0 s add nothing, then six frames of 20 ms make 120 ms over 8
// frames, 15 ms, and 1000 / 15 rounds to 67 fps.
TEST_F(Editor, FrameTimesAreAveragedOverAtLeastATenthOfASecond)
{
    build();
    auto* stat = dynamic_cast<zolvane::velloria::Stat*>(find("main_stat"));
    const std::string before = find("fps")->getCaption();
    fake->setTime(1.0f); // the graph's period is over, so the sample becomes its newest entry
    gui->setRenderTime(0.0f);
    gui->onDraw(); // counts, adds nothing
    gui->setRenderTime(2.0f);
    gui->onDraw(); // as does a frame of a second or more
    gui->setRenderTime(0.02f);
    for (int i = 0; i < 4; ++i) {
        gui->onDraw();
        EXPECT_EQ(find("fps")->getCaption(), before);
    }
    gui->onDraw(); // 100 ms is not more than 100 ms
    EXPECT_EQ(find("fps")->getCaption(), before);
    gui->onDraw();
    EXPECT_EQ(find("fps")->getCaption(), "Speed: 15.00ms (67 fps)"); // 120 ms over 8 frames
    EXPECT_FLOAT_EQ(stat->getEntry(0), 15.0f);

    // The window starts over after the update: six frames of 20 ms make 120 ms over 6 frames, 20
    // ms and 50 fps.
    for (int i = 0; i < 6; ++i)
        gui->onDraw();
    EXPECT_EQ(find("fps")->getCaption(), "Speed: 20.00ms (50 fps)");
}

TEST_F(Editor, TabShowsAndHidesTheWorkspace)
{
    build();
    zolvane::velloria::Control* workspace = find("workspace");
    const bool visible = workspace->isVisible();
    const zolvane::display::KeyEvent tab = zolvane::test::keyEvent(zolvane::display::KEY_TAB);
    const zolvane::display::KeyEvent other = zolvane::test::keyEvent('T');
    // Tab returns 0 to the caller and turns the workspace's visibility over; the 'T' key also
    // returns 0 and leaves it as it is.
    EXPECT_EQ(gui->onKeyDown(&tab), 0);
    EXPECT_NE(workspace->isVisible(), visible);
    EXPECT_EQ(gui->onKeyDown(&other), 0);
    EXPECT_NE(workspace->isVisible(), visible);
    std::string printed = captureStdout([&] { gui->onKeyDown(&tab); });
    EXPECT_EQ(printed, "key tab\n");
    EXPECT_EQ(workspace->isVisible(), visible);
}

TEST_F(Editor, PickerOkHidesThePickerWindow)
{
    build();
    zolvane::velloria::Control* window = find("picker_window");
    window->setVisible(true);
    // A notification from the picker itself does not close its window; only the OK button's does.
    gui->onCallback(find("picker"), 4);
    EXPECT_TRUE(window->isVisible());
    gui->onCallback(find("picker_ok"), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Editor, TheTimelineTakesTheSizeOfItsBoxes)
{
    // 60 s alone would make 611 pixels, but the last box ends at 80 s, so the timeline stretches
    // to 80 * 10 + 11 = 811.
    engine.mLength = 60.0f;
    // The empty direction drops the horisontal attribute from the scrollbars, as in the next test.
    build(minimalLayout(std::string(), ""));
    auto* effects = dynamic_cast<zolvane::velloria::LayoutStack*>(find("effects"));
    zolvane::velloria::Control* ruler = find("main_ruler");
    zolvane::velloria::Control* body = find("main_body");
    const float view = scrollbars()->getInnerFrame()->getArea().getHeight();
    // 40 boxes of 20 pixels, the last one ending at 80 s, beyond the demo's 60.
    for (int i = 0; i < 40; ++i) {
        // Box i spans i to i + 5 s, except the last, which runs to 80 s, past the demo's end.
        zolvane::quarnel::Effect* box = engine.addRecording("box" + std::to_string(i), i, i == 39 ? 80.0f : i + 5.0f);
        effects->addControl(box, -1);
        box->createTimelineBox();
        effects->restack(true);
    }
    // 40 boxes of 20 pixels stack to 800, taller than the view, so the timeline must grow
    // downwards.
    ASSERT_FLOAT_EQ(effects->getStoredArea().getHeight(), 800.0f);
    ASSERT_GT(800.0f, view);
    // The editor fits the timeline every frame, and when the scrollbars or the window tell it.
    frame();
    // The body is the stack height plus 20 (820), and the ruler adds its 25-pixel strip on top of
    // that (845).
    EXPECT_TRUE(zolvane::test::rectIs(body->getArea(), 0.0f, 0.0f, 811.0f, 820.0f));
    EXPECT_TRUE(zolvane::test::rectIs(ruler->getArea(), 0.0f, 0.0f, 811.0f, 845.0f));
    effects->getChild(0)->setVisible(false);
    effects->restack(true);
    // With the first box hidden the stack is 780 high, so the window's notification makes the body
    // 800; showing it again and notifying through the scrollbars brings the ruler back to 845.
    gui->onCallback(find("main_window"), 19);
    EXPECT_TRUE(zolvane::test::rectIs(body->getArea(), 0.0f, 0.0f, 811.0f, 800.0f));
    effects->getChild(0)->setVisible(true);
    effects->restack(true);
    gui->onCallback(scrollbars(), 10);
    EXPECT_TRUE(zolvane::test::rectIs(ruler->getArea(), 0.0f, 0.0f, 811.0f, 845.0f));
}

TEST_F(Editor, EveryBoxCanBeScrolledToAndDraggedWithTheRulerInView)
{
    engine.mLength = 200.0f; // 2011 pixels, wider than the window
    build(minimalLayout(std::string(), ""));
    auto* effects = dynamic_cast<zolvane::velloria::LayoutStack*>(find("effects"));
    auto* ruler = dynamic_cast<zolvane::velloria::Ruler*>(find("main_ruler"));
    std::vector<zolvane::quarnel::Effect*> boxes;
    for (int i = 0; i < 30; ++i) {
        // All 30 boxes span 150 to 160 s, that is from x 1500 on, well past the 800-pixel window.
        boxes.push_back(engine.addRecording("box" + std::to_string(i), 150.0f, 160.0f));
        effects->addControl(boxes.back(), -1);
        boxes.back()->createTimelineBox();
        effects->restack(true);
    }
    frame();
    // Made visible here so the mouse and wheel events below reach the timeline.
    find("workspace")->setVisible(true);
    const zolvane::kelmora::Rectf view = scrollbars()->getInnerFrame()->getAbsoluteArea();
    // Sideways to the boxes at 150 s with Ctrl and the wheel; the content follows the handle.
    fake->sendMouseMove(view.getCenter().x, view.getCenter().y);
    int steps = 0;
    // Ctrl with the wheel scrolls sideways; the step cap of 100 turns a wheel that stops scrolling
    // into a failed assert instead of an endless loop.
    while (boxes[0]->getAbsoluteArea().x2 > view.x2 && steps++ < 100)
        fake->sendWheel(-1.0f, zolvane::display::MOD_LCTRL);
    ASSERT_LE(boxes[0]->getAbsoluteArea().x2, view.x2);
    EXPECT_GT(scrollbars()->getInnerFrame()->getChildOffset().x, 0.0f);
    // Down to every box in turn with the wheel alone, each then dragged by its title.
    std::sort(boxes.begin(), boxes.end(), [](zolvane::quarnel::Effect* a, zolvane::quarnel::Effect* b) {
        return a->getAbsoluteArea().y1 < b->getAbsoluteArea().y1;
    });
    for (zolvane::quarnel::Effect* box : boxes) {
        steps = 0;
        fake->sendMouseMove(view.getCenter().x, view.getCenter().y);
        while (box->getAbsoluteArea().y2 > view.y2 && steps++ < 100)
            fake->sendWheel(-1.0f);
        const zolvane::kelmora::Rectf area = box->getAbsoluteArea();
        ASSERT_LE(area.y2, view.y2) << box->getName();
        // The box's top must lie below the ruler's strip, which stays at the top of the view while
        // the content scrolls beneath it.
        ASSERT_GE(area.y1, view.y1 + ruler->getStripHeight()) << box->getName();
        // The strip sits at the top of the view, whatever is scrolled away above it.
        EXPECT_FLOAT_EQ(ruler->getAbsoluteArea().y1 + ruler->getStripTop(), view.y1) << box->getName();
        const float x = area.getCenter().x;
        // Ten pixels below the top edge falls on the box's title, where a drag moves the box.
        const float y = area.y1 + 10.0f;
        fake->sendMouseMove(x, y);
        fake->sendMouseButton(true, 0, x, y);
        fake->sendMouseMove(x + 30.0f, y);
        fake->sendMouseButton(false, 0, x + 30.0f, y);
        // A drag of 30 pixels at ten pixels per second moves the start 3 s, from 150 to 153.
        EXPECT_FLOAT_EQ(box->getStart(), 153.0f) << box->getName();
        // Letting the editor refit the timeline before the next box is scrolled to.
        frame();
    }
}

struct JoystickFixture : EditorFixture {
    ScriptedJoystick joystick;
    JoystickFixture()
    {
        // Only index 2 is plugged, so the editor must search past the empty slots 0 and 1.
        joystick.plug(2);
        fake->setJoystickSource(&joystick);
    }
    // The destructor body runs before the joystick member is destroyed, so the display never keeps
    // a pointer to a destroyed joystick.
    ~JoystickFixture() override { fake->setJoystickSource(nullptr); }
};

using EditorJoystick = JoystickFixture;

TEST_F(EditorJoystick, FirstPresentJoystickIsUsed)
{
    build();
    EXPECT_EQ(gui->getJoystick(), 2);
}

TEST_F(EditorJoystick, ScrubbingMovesATenthOfASecondPerFrame)
{
    build();
    engine.seek(5.0f);
    frame();
    joystick.setButton(5, true);
    joystick.setAxis(11, 1.0f);
    // Each frame scrubs 0.1 s; the second engine.onDraw picks up what the editor set after the
    // engine's draw inside frame(): 5.1, 5.2, 5.3.
    for (int i = 1; i <= 3; ++i) {
        frame();
        engine.onDraw();
        EXPECT_NEAR(engine.getTime(), 5.0f + 0.1f * i, 1e-5f) << i;
    }
    joystick.setButton(5, false);
    joystick.setButton(7, true);
    joystick.setAxis(9, 1.0f);
    // With button 7 and axis 9 held instead, and axis 11 at half, a single frame takes the time
    // from 5.3 to 5.25; once everything is released it stays there.
    joystick.setAxis(11, 0.5f);
    frame();
    engine.onDraw();
    EXPECT_NEAR(engine.getTime(), 5.25f, 1e-5f);
    joystick.releaseAll();
    frame();
    engine.onDraw();
    EXPECT_NEAR(engine.getTime(), 5.25f, 1e-5f);
}

TEST_F(EditorJoystick, ButtonZeroPausesOncePerPress)
{
    build();
    engine.seek(3.0f);
    frame();
    joystick.setButton(0, true);
    frame(); // the editor sees the press
    EXPECT_TRUE(gui->isPauseRequested());
    frame(); // the engine turns it into Space; the editor sees the button still held
    EXPECT_TRUE(engine.mPaused);
    EXPECT_FALSE(gui->isPauseRequested());
    frame();
    EXPECT_TRUE(engine.mPaused);
    // Releasing the button is needed before the next press counts: the press two frames later
    // unpauses the engine.
    joystick.setButton(0, false);
    frame();
    joystick.setButton(0, true);
    frame();
    frame();
    EXPECT_FALSE(engine.mPaused);
}

TEST_F(Editor, WithoutJoystickNothingHappens)
{
    build();
    // With no joystick plugged the editor reports -1, and the time, with no music to move it,
    // stays at the 2 s it was sought to.
    EXPECT_EQ(gui->getJoystick(), -1);
    engine.seek(2.0f);
    frame();
    frame();
    EXPECT_FLOAT_EQ(engine.getTime(), 2.0f);
    EXPECT_FALSE(gui->isPauseRequested());
}

TEST_F(Editor, DataLayoutHasEverythingTheEditorNeeds)
{
    // The shipped layout and style are copied over the temp directory so the test checks the data
    // files as they are.
    for (const char* name : {"layout.xml", "style.xml"})
        fs::copy_file(fs::path(ZOLVANE_DATA_DIR) / name, fs::path(dir.path()) / name,
                      fs::copy_options::overwrite_existing);
    build(dir.read("layout.xml"));
    EXPECT_FALSE(find("workspace")->isVisible()); // the editor starts hidden: Tab shows it
    EXPECT_FALSE(find("picker_window")->isVisible());
}

TEST_F(Editor, TheDataLayoutFitsEveryWindowItIsIn)
{
    for (const char* name : {"layout.xml", "style.xml"})
        fs::copy_file(fs::path(ZOLVANE_DATA_DIR) / name, fs::path(dir.path()) / name,
                      fs::copy_options::overwrite_existing);
    const std::string layout = dir.read("layout.xml");
    using zolvane::kelmora::Rectf;
    // The timeline spans the bottom edge, as high as the layout made it where there is room
    // and at most 70 % of the height; every other window lies inside, also while hidden. From
    // 320 x 240 on, the frame-time window leaves the timeline uncovered, its ruler and boxes.
    const auto expectFitted = [&](int width, int height, const std::string& when) {
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // The timeline's height is 280 or 70 % of the window, whichever is less, rounded down: at
        // 240 high it is 168 (y from 72), at 720 high it is 280 (y from 440).
        const float timeline = std::min(280.0f, std::floor(h * 70.0f / 100.0f));
        EXPECT_TRUE(zolvane::test::rectIs(find("main_window")->getArea(), 0.0f, h - timeline, w, h)) << when;
        for (const char* id : {"stat_window", "picker_window"}) {
            const Rectf area = find(id)->getArea();
            EXPECT_TRUE(area.x1 >= 0.0f && area.y1 >= 0.0f && area.x2 <= w && area.y2 <= h) << id << when;
        }
        if (width >= 320 && height >= 240) {
            // From 320 x 240 on, the frame-time window must end above the timeline.
            EXPECT_LE(find("stat_window")->getArea().y2, h - timeline) << when;
        }
        // The view of the timeline ends inside the window: both scrollbars can be reached.
        const Rectf view = scrollbars()->getAbsoluteArea();
        // The scrollbars' absolute area ends inside the window, so both of them can be reached
        // with the mouse.
        EXPECT_TRUE(view.x2 <= w && view.y2 <= h) << when;
    };
    const std::pair<int, int> sizes[] = {{320, 240},  {480, 300},   {640, 360},  {800, 600}, {1280, 720},
                                         {1600, 900}, {1920, 1080}, {720, 1280}, {240, 160}};
    // Each start size builds the editor anew, is resized through every size, and comes back to the
    // start, where the frame-time window must stand exactly where it stood before.
    for (const auto& start : sizes) {
        const std::string at = " started at " + std::to_string(start.first) + "x" + std::to_string(start.second);
        fake->resize(start.first, start.second);
        build(layout);
        expectFitted(start.first, start.second, at);
        // In the window the layout was made for, every window stands where the layout puts it.
        if (start.first == 1280) {
            // At 1280 x 720 every window stands where the layout file places it.
            EXPECT_TRUE(zolvane::test::rectIs(find("stat_window")->getArea(), 1010, 10, 1270, 140));
            EXPECT_TRUE(zolvane::test::rectIs(find("picker_window")->getArea(), 940, 160, 1260, 400));
        }
        // Resized (a full-screen toggle is one too): the windows follow, and come back.
        const Rectf stat = find("stat_window")->getArea();
        for (const auto& size : sizes) {
            fake->resize(size.first, size.second);
            expectFitted(size.first, size.second,
                         at + ", resized to " + std::to_string(size.first) + "x" + std::to_string(size.second));
        }
        fake->resize(start.first, start.second);
        EXPECT_TRUE(zolvane::test::rectIs(find("stat_window")->getArea(), stat.x1, stat.y1, stat.x2, stat.y2)) << at;
    }
    // Smaller windows, but not larger ones, take less of the room.
    fake->resize(320, 240);
    // Small windows shrink the frame-time and picker windows; at 1920 x 1080 they keep their full
    // sizes, only moved to the right edge.
    EXPECT_TRUE(zolvane::test::rectIs(find("stat_window")->getArea(), 50, 10, 310, 70));
    EXPECT_TRUE(zolvane::test::rectIs(find("picker_window")->getArea(), 108, 96, 300, 240));
    fake->resize(1920, 1080);
    EXPECT_TRUE(zolvane::test::rectIs(find("stat_window")->getArea(), 1650, 10, 1910, 140));
    EXPECT_TRUE(zolvane::test::rectIs(find("picker_window")->getArea(), 1580, 160, 1900, 400));

    // The author makes the timeline lower by its corner: a resize keeps that height and its
    // distances to the edges.
    fake->resize(1280, 720);
    zolvane::velloria::Control* timeline = find("main_window");
    // The timeline is made 200 high and left 80 above the bottom edge; after the notification, a
    // resize to 1600 x 900 keeps both numbers: 620 to 820.
    timeline->setArea(0.0f, 440.0f, 1280.0f, 640.0f);
    gui->onCallback(scrollbars(), zolvane::velloria::NOTIFY_RESIZED);
    fake->resize(1600, 900);
    EXPECT_TRUE(zolvane::test::rectIs(timeline->getArea(), 0.0f, 620.0f, 1600.0f, 820.0f));
}

TEST_F(Editor, AnOlderLayoutWithoutAnchorsLaysOutAsBefore)
{
    for (const char* name : {"layout.xml", "style.xml"})
        fs::copy_file(fs::path(ZOLVANE_DATA_DIR) / name, fs::path(dir.path()) / name,
                      fs::copy_options::overwrite_existing);
    // The data layout as it was before windows had anchors and shares, and the layout its room.
    std::string layout = dir.read("layout.xml");
    // Erases the first occurrence; the assert fails the test at once if the layout no longer
    // contains that text.
    const auto drop = [&](const std::string& text) {
        const size_t at = layout.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        layout.erase(at, text.size());
    };
    // Removes the room the layout was made for, along with the anchors and shares below.
    drop("<area width=\"1280\" height=\"720\"/>");
    drop(" anchor=\"left right bottom\" maxheight=\"70%\"");
    drop(" anchor=\"top right\" maxheight=\"25%\"");
    drop(" anchor=\"top right\" maxwidth=\"60%\" maxheight=\"60%\"");
    fake->resize(1280, 720);
    build(layout);
    struct Expected {
        int width, height;
        zolvane::kelmora::Rectf timeline, stat;
    };
    // Without anchors the timeline keeps its 280 height at the bottom, filling all 240 of the
    // smallest window, and the frame-time window keeps its size 260 x 130, 10 pixels from the top
    // and right edges.
    const Expected expected[] = {
        {1280, 720, {0, 440, 1280, 720}, {1010, 10, 1270, 140}},
        {1920, 1080, {0, 800, 1920, 1080}, {1650, 10, 1910, 140}},
        {800, 600, {0, 320, 800, 600}, {530, 10, 790, 140}},
        {320, 240, {0, 0, 320, 240}, {50, 10, 310, 140}},
        {1280, 720, {0, 440, 1280, 720}, {1010, 10, 1270, 140}},
    };
    for (const Expected& e : expected) {
        fake->resize(e.width, e.height);
        const std::string at = std::to_string(e.width) + "x" + std::to_string(e.height);
        EXPECT_TRUE(zolvane::test::rectIs(find("main_window")->getArea(), e.timeline.x1, e.timeline.y1, e.timeline.x2,
                                          e.timeline.y2))
            << at;
        EXPECT_TRUE(zolvane::test::rectIs(find("stat_window")->getArea(), e.stat.x1, e.stat.y1, e.stat.x2, e.stat.y2))
            << at;
    }
}

} // namespace
