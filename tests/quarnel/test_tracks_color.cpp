// Colour track: colour by local time, keys added, moved, deleted and edited through the
// editor's picker window, rescaling and scripts.
#include "qrn_color.h"

#include "track_bench.h"
#include "ts_gui.h"
#include "vlr_colorchooser.h"
#include "vlr_slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zolvane;
using kelmora::Vector3f;
using quarnel::Color;
using test::captureStdout;
using test::loadTrack;
using test::scriptWith;
using test::TrackBench;
using test::trackScript;

namespace {

void addKey(Color& color, float time, Vector3f rgb)
{
    const float values[3] = {rgb.x, rgb.y, rgb.z};
    color.getKeys().addKey(time, values);
}

Vector3f keyColor(Color& color, int i)
{
    return Vector3f(color.getKeys().getValue(0, i), color.getKeys().getValue(1, i), color.getKeys().getValue(2, i));
}

void expectColor(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

const Vector3f kRed(1, 0, 0);
const Vector3f kBlue(0, 0, 1);
const Vector3f kGreen(0, 1, 0);

// The editor's picker window below the tracks' box: a colour chooser and its OK button, hidden.
const char* const kPickerLayout = "<child><container id='picker_window'><area x='0' y='455' w='200' h='145'/><child>"
                                  "<colorchooser id='picker'><area x='0' y='0' w='200' h='120'/></colorchooser>"
                                  "<button id='picker_ok'><area x='0' y='122' w='50' h='20'/></button>"
                                  "</child></container></child>";

// A colour track 100 pixels wide (10 s) in a box, on a GUI with the picker window; red at 1 s,
// blue at 9 s.
struct ColorFixture {
    TrackBench bench;
    Color* color;
    velloria::Control* window;
    velloria::Control* picker;
    velloria::Control* ok;

    ColorFixture() : bench(kPickerLayout)
    {
        window = bench.gui.gui().findControl("picker_window");
        picker = bench.gui.gui().findControl("picker");
        ok = bench.gui.gui().findControl("picker_ok");
        window->setVisible(false);
        color = bench.add(new Color(), 20.0f, 100.0f);
        color->setName("tint");
        addKey(*color, 0.1f, kRed);
        addKey(*color, 0.9f, kBlue);
    }
    float dotX(int i) { return 100.0f * color->getKeys().getTime(i); }
    // The dots sit in the middle of the strip below the name: y = (15 + 30) / 2.
    void pointAt(int i) { bench.move(color, dotX(i), 22.5f); }
    void doubleClick(int i)
    {
        pointAt(i);
        bench.press(color, dotX(i), 22.5f, 0, true);
        bench.release(color, dotX(i), 22.5f);
    }
    void rightClick(float x, float y = 22.5f)
    {
        bench.move(color, x, y);
        bench.press(color, x, y, 1);
        bench.release(color, x, y, 1);
    }
    // What the picker tells its callbacks when its colour changes.
    void pickerChanged() { picker->notify(velloria::NOTIFY_COLOR_CHANGED); }
    velloria::ColorChooser* chooser() { return dynamic_cast<velloria::ColorChooser*>(picker); }
    // Onto the chooser's wheel and a click there, at a point of the wheel. A command sent to a
    // menu directly (TrackBench::command) skips the release that ends a real choice, which a
    // track pressed on still waits for: it comes first.
    void pickAt(float x, float y)
    {
        velloria::Control* wheel = chooser()->getFrame()->getWheel();
        const kelmora::Vector2f start = TrackBench::at(color, 0.0f, 0.0f);
        bench.gui.mouseUp(start.x, start.y);
        bench.move(wheel, x, y);
        bench.press(wheel, x, y);
        bench.release(wheel, x, y);
    }
    void okClicked() { ok->notify(velloria::NOTIFY_CLICKED); }
};

} // namespace

TEST(ColorTrack, ColourIsInterpolatedAlongTheTrack)
{
    Color color; // 100 pixels: 10 s
    expectColor(color.getColor(5.0f), Vector3f(0, 0, 0));
    addKey(color, 0.0f, kRed);
    addKey(color, 1.0f, kBlue);
    expectColor(color.getColor(5.0f), Vector3f(0.5f, 0, 0.5f));
    expectColor(color.getColor(2.5f), Vector3f(0.75f, 0, 0.25f));
    expectColor(color.getColor(20.0f), kBlue);
    color.resize(200.0f, 100.0f); // keys keep their seconds
    EXPECT_FLOAT_EQ(color.getKeys().getTime(1), 0.5f);
    expectColor(color.getColor(5.0f), Vector3f(0.5f, 0, 0.5f));
    color.resize(400.0f, -1.0f); // keys stretch with the track
    expectColor(color.getColor(20.0f), Vector3f(0, 0, 1));
    expectColor(color.getColor(10.0f), Vector3f(0.5f, 0, 0.5f));
}

TEST(ColorTrack, AddingAKeyKeepsTheColourWhereItIsAdded)
{
    ColorFixture f;
    f.rightClick(30.0f);
    EXPECT_EQ(f.bench.gui.workspace().getPopup(), &f.color->getAddMenu());
    TrackBench::command(f.color, "context.add");
    ASSERT_EQ(f.color->getKeys().getNumKeys(), 3);
    EXPECT_FLOAT_EQ(f.color->getKeys().getTime(1), 0.3f);
    expectColor(keyColor(*f.color, 1), Vector3f(0.75f, 0, 0.25f));
    for (float t : {1.0f, 3.0f, 6.0f}) {
        const float blue = (t / 10 - 0.1f) / 0.8f;
        expectColor(f.color->getColor(t), Vector3f(1 - blue, 0, blue));
    }
}

TEST(ColorTrack, KeyMenuEditsOrDeletesTheKeyItWasOpenedOn)
{
    ColorFixture f;
    f.pointAt(1);
    f.rightClick(f.dotX(1) - 1.0f);
    EXPECT_EQ(f.bench.gui.workspace().getPopup(), &f.color->getKeyMenu());
    TrackBench::command(f.color, "context.delete");
    ASSERT_EQ(f.color->getKeys().getNumKeys(), 1);
    expectColor(keyColor(*f.color, 0), kRed);
    TrackBench::command(f.color, "context.delete"); // that key is gone: nothing more goes
    EXPECT_EQ(f.color->getKeys().getNumKeys(), 1);

    f.rightClick(f.dotX(0) + 2.0f);
    TrackBench::command(f.color, "context.edit");
    EXPECT_EQ(f.color->getEditKey(), 0);
    EXPECT_TRUE(f.window->isVisible());
}

TEST(ColorTrack, PickerRecoloursOnlyTheEditedKeyUntilOk)
{
    ColorFixture f;
    f.doubleClick(1);
    EXPECT_EQ(f.color->getEditKey(), 1);
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_FALSE(f.color->isDraggingKey());

    // A colour picked on the wheel goes into the key.
    f.pickAt(100.0f, 30.0f);
    const Vector3f picked = f.chooser()->getColor();
    expectColor(keyColor(*f.color, 1), picked);
    EXPECT_GT(picked.y, 0.5f); // greenish: no longer the key's blue
    expectColor(keyColor(*f.color, 0), kRed);

    f.okClicked();
    EXPECT_EQ(f.color->getEditKey(), -1);
    addKey(*f.color, 0.5f, kGreen);
    f.pickerChanged();
    expectColor(keyColor(*f.color, 1), kGreen);
    expectColor(keyColor(*f.color, 2), picked);
}

TEST(ColorTrack, ThePickerOpensOnTheColourOfTheKeyItEdits)
{
    ColorFixture f;
    f.color->getKeys().removeKey(1); // the second key a dark blue
    addKey(*f.color, 0.9f, Vector3f(0, 0, 0.3f));
    velloria::ColorChooserWheel* wheel = f.chooser()->getFrame()->getWheel();

    // Purple picked for the first key, then OK.
    f.doubleClick(0);
    expectColor(f.chooser()->getColor(), kRed);
    const float purpleX = wheel->getArea().getWidth() / 6.0f;
    f.pickAt(purpleX, 0.0f);
    expectColor(keyColor(*f.color, 0), Vector3f(1, 0, 1));
    f.okClicked();

    // Opened on the dark blue key (also from its menu): the cross, the disc and the slider
    // show that blue, not the purple of the last pick.
    for (bool fromMenu : {false, true}) {
        if (fromMenu) {
            f.pointAt(1);
            f.rightClick(f.dotX(1));
            TrackBench::command(f.color, "context.edit");
        } else {
            f.doubleClick(1);
        }
        ASSERT_EQ(f.color->getEditKey(), 1);
        expectColor(f.chooser()->getColor(), Vector3f(0, 0, 0.3f));
        const kelmora::Vector2f mark = wheel->getPickPoint();
        EXPECT_NEAR(mark.y, 0.7f * wheel->getArea().getHeight(), 1e-3f);
        expectColor(velloria::ColorChooserWheel::colorAt(mark, wheel->getArea().getWidth(),
                                                         wheel->getArea().getHeight(), wheel->getBrightness()),
                    Vector3f(0, 0, 0.3f));
        EXPECT_NEAR(f.chooser()->getFrame()->getSlider()->getValue(true), 1.0f, 1e-6f); // grey level 0
        // OK without a pick leaves both keys as they were.
        f.okClicked();
        expectColor(keyColor(*f.color, 1), Vector3f(0, 0, 0.3f));
        expectColor(keyColor(*f.color, 0), Vector3f(1, 0, 1));
    }
}

TEST(ColorTrack, EditedKeyStaysTheSameKeyWhenOthersComeAndGo)
{
    ColorFixture f;
    addKey(*f.color, 0.5f, kGreen); // red, green, blue
    f.doubleClick(2);
    ASSERT_EQ(f.color->getEditKey(), 2);

    f.rightClick(5.0f, 5.0f); // a key added in front of all
    TrackBench::command(f.color, "context.add");
    EXPECT_EQ(f.color->getEditKey(), 3);
    f.pointAt(2); // the green key deleted
    f.rightClick(f.dotX(2));
    TrackBench::command(f.color, "context.delete");
    EXPECT_EQ(f.color->getEditKey(), 2);
    f.pickAt(100.0f, 30.0f);

    expectColor(keyColor(*f.color, 0), kRed);
    expectColor(keyColor(*f.color, 1), kRed);
    expectColor(keyColor(*f.color, 2), f.chooser()->getColor());
    EXPECT_NE(keyColor(*f.color, 2).z, 1.0f); // no longer the blue it was

    f.pointAt(2); // the edited key itself deleted: the picker edits nothing from now on
    f.rightClick(f.dotX(2));
    TrackBench::command(f.color, "context.delete");
    EXPECT_EQ(f.color->getEditKey(), -1);
    f.pickerChanged();
    EXPECT_EQ(f.color->getKeys().getNumKeys(), 2);
}

namespace {

// Stands in for the OK button and tells how many callbacks it holds.
class CallbackCounter : public velloria::Control {
public:
    CallbackCounter() { mId = "picker_ok"; }
    velloria::Control* create() override { return new CallbackCounter(); }
    size_t count() const { return mCallbacks.size(); }
};

} // namespace

TEST(ColorTrack, OkButtonIsListenedToOnceHoweverOftenTheBoxIsLaidOut)
{
    TrackBench bench;
    auto* ok = new CallbackCounter();
    bench.gui.gui().addControl(ok);
    Color* color = bench.add(new Color(), 0.0f, 100.0f);
    for (int i = 0; i < 50; ++i) // a box dragged wider, one step per pointer move
        color->resize(100.0f + 10.0f * i, -1.0f);
    EXPECT_EQ(ok->count(), 1u);

    Color loose;
    EXPECT_EQ(captureStdout([&] { loose.resize(100.0f, -1.0f); }), "Could not find root node for color picker\n");
    TrackBench bare; // a GUI without the picker window
    Color* lonely = new Color();
    bare.box->addControl(lonely, -1);
    EXPECT_EQ(captureStdout([&] { lonely->resize(100.0f, -1.0f); }), "Could not find color picker_ok\n");
}

TEST(ColorTrack, DraggedKeyFollowsThePointerAndReleaseRestoresTheOrder)
{
    ColorFixture f;
    addKey(*f.color, 0.5f, kGreen);
    f.pointAt(1);
    f.bench.press(f.color, f.dotX(1), 22.5f);
    EXPECT_TRUE(f.color->isDraggingKey());
    f.bench.move(f.color, 70.0f, 22.5f);
    EXPECT_FLOAT_EQ(f.color->getKeys().getTime(1), 0.7f);
    f.bench.move(f.color, 100.0f, 22.5f); // the end of the track: f = 1 is not taken
    EXPECT_FLOAT_EQ(f.color->getKeys().getTime(1), 0.7f);
    f.bench.release(f.color, 100.0f, 22.5f);
    expectColor(f.color->getColor(7.0f), kGreen);
    expectColor(f.color->getColor(4.0f), Vector3f(0.5f, 0.5f, 0));
}

TEST(ColorTrack, ScriptKeysReloadToTheSameBytes)
{
    Color color;
    color.setName("fog");
    loadTrack(color, scriptWith("fog", "<key time=\"1\" r=\"0.1\" g=\"0.2\" b=\"0.3\"/><key time=\"0\" g=\"1\"/>"));
    const std::string saved = trackScript(color);
    EXPECT_EQ(saved, "<effect>\n"
                     "\t<plugin type=\"color\" name=\"fog\">\n"
                     "\t\t<key time=\"0\" r=\"0\" g=\"1\" b=\"0\"/>\n"
                     "\t\t<key time=\"1\" r=\"0.1\" g=\"0.2\" b=\"0.3\"/>\n"
                     "\t</plugin>\n"
                     "</effect>\n");
    Color reloaded;
    reloaded.setName("fog");
    loadTrack(reloaded, saved);
    EXPECT_EQ(trackScript(reloaded), saved);
}
