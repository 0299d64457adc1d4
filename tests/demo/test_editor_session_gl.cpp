// A session in the editor as the demo's author works, on a copy of the data folder: the real
// layout, style, font, effects and music (on SDL's dummy driver), input through the window,
// in windows of three sizes. Show the editor, scroll down to the last effect and to its lowest
// track, drag its box, add a colour key and pick its colour on the wheel, select and delete a
// value key, quit with Escape. The scripts then hold exactly those edits, and what the window
// showed on the way was read back from its pixels: the timeline along the window's bottom edge
// with its scrollbars and the colour chooser inside the window. One session is resized and
// goes full screen and back half way, and the windows follow.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "demo_session.h"
#include "dis_display_glfw.h"
#include "dis_display_glfw_testhook.h"
#include "dis_keys.h"
#include "km_rect.h"
#include "qrn_color.h"
#include "qrn_effect.h"
#include "qrn_gui.h"
#include "qrn_plugin.h"
#include "qrn_spline.h"
#include "ts_gl_driver.h"
#include "ts_gui.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "vlr_colorchooser.h"
#include "vlr_contextmenu.h"
#include "vlr_ruler.h"
#include "vlr_scrollbars.h"
#include "vlr_workspace.h"
#include "xml_parser.h"
#include "zlv_programme.h"

namespace fs = std::filesystem;
using zolvane::display::DisplayGLFW;
using zolvane::kelmora::Rectf;
using zolvane::kelmora::Vector2f;
using zolvane::kelmora::Vector4f;
using zolvane::test::PixelReader;

namespace {

// What the session saw and did, checked against the saved scripts afterwards.
struct Outcome {
    float boxStart = 0.0f;    // the box's start before the drag
    float keyTime = -1.0f;    // where the colour key was added, as a fraction of the track
    float greyOfPick = 0.0f;  // the grey level while picking
    float greyAtOpen = -1.0f; // the grey level of the key's colour the picker opened on
};

// The window's pixels as the step sees them, saved as session_<step>.png into
// $ZLV_TEST_PNG_DIR when it is set.
PixelReader readFrame(zolvane::demo::Session& session)
{
    const zolvane::display::WindowMode mode = session.window().getWindowMode();
    PixelReader pixels(mode.width, mode.height);
    if (const char* directory = std::getenv("ZLV_TEST_PNG_DIR"))
        pixels.savePng(std::string(directory) + "/session_" + std::to_string(session.getNextStep() - 1) + ".png");
    return pixels;
}

Vector4f toColor(uint32_t rgba)
{
    return Vector4f(static_cast<float>(rgba >> 24 & 0xff) / 255.0f, static_cast<float>(rgba >> 16 & 0xff) / 255.0f,
                    static_cast<float>(rgba >> 8 & 0xff) / 255.0f, 1.0f);
}

// The pixel lies between the two ends of a gradient, channel by channel.
testing::AssertionResult withinGradient(const Vector4f& pixel, const Vector4f& a, const Vector4f& b)
{
    const float slack = 3.0f / 255.0f;
    const float p[3] = {pixel.x, pixel.y, pixel.z};
    const float lo[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const float hi[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    for (int i = 0; i < 3; ++i) {
        if (p[i] < lo[i] - slack || p[i] > hi[i] + slack)
            return testing::AssertionFailure()
                   << "(" << pixel.x << ", " << pixel.y << ", " << pixel.z << ") lies outside (" << a.x << ", " << a.y
                   << ", " << a.z << ") to (" << b.x << ", " << b.y << ", " << b.z << ")";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult near(const Vector4f& pixel, const Vector4f& expected, float tolerance)
{
    if (zolvane::test::colorNear(Vector4f(pixel.x, pixel.y, pixel.z, 1.0f),
                                 Vector4f(expected.x, expected.y, expected.z, 1.0f), tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << pixel.x << ", " << pixel.y << ", " << pixel.z << ") is not near ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

template <typename T>
T* trackOf(zolvane::quarnel::Effect* effect, const std::string& name)
{
    for (zolvane::quarnel::PluginBase* plugin : effect->getPlugins())
        if (plugin->getName() == name)
            return dynamic_cast<T*>(plugin->getControl());
    return nullptr;
}

// The text of the "plugin" element of that name, as written.
std::string pluginText(const std::string& script, const std::string& name)
{
    const size_t start = script.find("name=\"" + name + "\"");
    if (start == std::string::npos)
        return std::string();
    const size_t end = script.find("</plugin>", start);
    return script.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct Key {
    float time;
    float r, g, b, value;
};

// The keys of one track of a script.
std::vector<Key> keysOf(const std::string& script, const std::string& name)
{
    zolvane::xml::XmlParser document;
    document.parse(script);
    std::vector<Key> keys;
    zolvane::xml::IteratorConst plugin = document.getChildren("plugin");
    while (++plugin) {
        if (plugin->getAttribute("name") != name)
            continue;
        zolvane::xml::IteratorConst key = plugin.getChildren("key");
        while (++key)
            keys.push_back(Key{key->getAttributeFloat("time"), key->getAttributeFloat("r"), key->getAttributeFloat("g"),
                               key->getAttributeFloat("b"), key->getAttributeFloat("value")});
    }
    return keys;
}

// Every script of the folder by file name.
std::map<std::string, std::string> readScripts(const zolvane::test::TempDir& dir)
{
    std::map<std::string, std::string> scripts;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(dir.path()) / "script")) {
        const std::string name = entry.path().filename().string();
        scripts[name] = dir.read("script/" + name);
    }
    return scripts;
}

// The window's size from the setup, and whether the session is resized and goes full screen
// and back half way.
struct WindowCase {
    int width;
    int height;
    bool resizedHalfWay;
};

std::string describe(const WindowCase& c)
{
    return std::to_string(c.width) + "x" + std::to_string(c.height) + (c.resizedHalfWay ? "_resized" : "");
}

std::string caseName(const testing::TestParamInfo<WindowCase>& info)
{
    return describe(info.param);
}

// Test listings name the case by its window.
void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << describe(c);
}

// The data folder's setup with another window size, as the author's local setup.
std::string setupWithWindow(const std::string& setup, int width, int height)
{
    const std::string from = "width=\"1280\" height=\"720\"";
    const size_t at = setup.find(from);
    EXPECT_NE(at, std::string::npos) << setup;
    if (at == std::string::npos)
        return setup;
    return setup.substr(0, at) + "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"" +
           setup.substr(at + from.size());
}

// The data folder in dir, with the author's setup asking for a window of that size.
void copyDataWithWindow(zolvane::test::TempDir& dir, int width, int height)
{
    fs::copy(ZOLVANE_DATA_DIR, dir.path(), fs::copy_options::recursive);
    fs::remove(fs::path(dir.path()) / "setup.local.xml");
    dir.write("setup.local.xml", setupWithWindow(dir.read("setup.xml"), width, height));
}

void startWithProgramme(zolvane::demo::SessionEngine& engine, zolvane::demo::Session& session)
{
    engine.setup(-1.0f);
    addProgramme(engine);
    session.start(engine);
}

testing::AssertionResult inside(const Rectf& r, int width, int height)
{
    if (r.x1 >= 0.0f && r.y1 >= 0.0f && r.x2 <= static_cast<float>(width) && r.y2 <= static_cast<float>(height))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << r.x1 << ", " << r.y1 << ") to (" << r.x2 << ", " << r.y2
                                       << ") is not inside " << width << "x" << height;
}

// The middle of a scrollbar's handle, in the window, shows the handle's colour.
testing::AssertionResult handleShows(const PixelReader& pixels, zolvane::velloria::Scrollbars* bars,
                                     const Rectf& handle, const char* which)
{
    const Rectf absolute = handle + zolvane::velloria::topLeft(bars->getAbsoluteArea());
    if (!inside(absolute, pixels.width(), pixels.height()))
        return testing::AssertionFailure()
               << which << " handle " << inside(absolute, pixels.width(), pixels.height()).message();
    const zolvane::velloria::ColorPair& colors = bars->getColors(zolvane::velloria::Control::PART_CAPTION,
                                                                 zolvane::velloria::Control::STATE_COLOR);
    const Vector2f middle = absolute.getCenter();
    return withinGradient(toColor(pixels.rgba(static_cast<int>(middle.x), static_cast<int>(middle.y))), colors.first,
                          colors.second)
           << " at the " << which << " handle";
}

class EditorSession : public testing::TestWithParam<WindowCase> {};

} // namespace

TEST_P(EditorSession, EditsOnTheLastEffectAreSavedAndEverythingElseStaysByteForByte)
{
    const WindowCase window = GetParam();
    zolvane::test::LogCapture log;
    zolvane::test::TempDir dir;
    copyDataWithWindow(dir, window.width, window.height);
    const std::map<std::string, std::string> before = readScripts(dir);
    zolvane::test::ScopedWorkingDirectory cwd(dir.path());
    Outcome outcome;
    int failedStep = -2;
    bool finished = false;
    {
        zolvane::demo::SessionEngine engine;
        zolvane::demo::Session session;
        startWithProgramme(engine, session);

        zolvane::velloria::Velloria* gui = nullptr;
        zolvane::quarnel::Effect* tunnel = nullptr;
        zolvane::velloria::Scrollbars* bars = nullptr;
        zolvane::velloria::Ruler* ruler = nullptr;
        zolvane::quarnel::Color* color = nullptr;
        zolvane::quarnel::Spline* glow = nullptr;
        Rectf view;
        Vector2f away;     // a place over the timeline where nothing reacts to the pointer
        Vector2f keyPoint; // of the colour key
        Vector2f pick;     // the second, kept pick on the wheel

        // The window has that size; the timeline spans its bottom edge with both scrollbars
        // drawn inside it, and every other window lies inside it.
        const auto expectFitted = [&](int width, int height, const std::string& when) {
            const zolvane::display::WindowMode mode = session.window().getWindowMode();
            EXPECT_EQ(mode.width, width) << when;
            EXPECT_EQ(mode.height, height) << when;
            const PixelReader pixels = readFrame(session);
            const Rectf timeline = gui->findControl("main_window")->getAbsoluteArea();
            EXPECT_TRUE(zolvane::test::rectIs(timeline, 0.0f, static_cast<float>(mode.height) - 280.0f,
                                              static_cast<float>(mode.width), static_cast<float>(mode.height)))
                << when;
            for (const char* id : {"main_window", "stat_window", "picker_window"})
                EXPECT_TRUE(inside(gui->findControl(id)->getAbsoluteArea(), mode.width, mode.height)) << id << when;
            EXPECT_TRUE(handleShows(pixels, bars, bars->getVerticalHandle(), "vertical")) << when;
            EXPECT_TRUE(handleShows(pixels, bars, bars->getHorizontalHandle(), "horizontal")) << when;
            // Where the view is now, for the steps after.
            view = bars->getInnerFrame()->getAbsoluteArea();
            away = Vector2f(view.x2 - 30.0f, view.getCenter().y);
        };
        const auto toggleFullScreen = [&] { DisplayGLFW::TestHook::altEnter(session.window()); };

        session.steps = {
            // Pause (the music would end the program) and show the editor.
            [&] {
                zolvane::test::pinGLDriver();
                gui = &engine.getGui()->getVelloria();
                for (zolvane::quarnel::Effect* effect : engine.getEffects())
                    if (effect->getName() == "Tunnel")
                        tunnel = effect;
                bars = dynamic_cast<zolvane::velloria::Scrollbars*>(gui->findControl("main_scrollbars_horisontal"));
                ruler = dynamic_cast<zolvane::velloria::Ruler*>(gui->findControl("main_ruler"));
                EXPECT_TRUE(tunnel && bars && ruler);
                if (!(tunnel && bars && ruler))
                    return false;
                color = trackOf<zolvane::quarnel::Color>(tunnel, "color2");
                glow = trackOf<zolvane::quarnel::Spline>(tunnel, "glow");
                EXPECT_TRUE(color && glow);
                session.key(zolvane::display::GLFW2_KEY_SPACE);
                session.key(zolvane::display::GLFW2_KEY_TAB);
                return color && glow;
            },
            // The last effect lies below the window; the wheel over the timeline brings it
            // into view.
            [&] {
                expectFitted(window.width, window.height, " when the editor opened");
                away = Vector2f(view.x2 - 30.0f, view.getCenter().y);
                EXPECT_GE(tunnel->getAbsoluteArea().y1, view.y2);
                session.moveTo(away);
                const bool reached = session.scrollUntil(
                    [&] { return tunnel->getAbsoluteArea().y1 + 20.0f <= view.y2; });
                EXPECT_TRUE(reached);
                EXPECT_GE(tunnel->getAbsoluteArea().y1, view.y1 + ruler->getStripHeight());
                return reached;
            },
            // The box shows where it was scrolled to, under the time labels; drag it 3 s on.
            [&] {
                const PixelReader pixels = readFrame(session);
                const Rectf box = tunnel->getAbsoluteArea();
                const Vector2f title(std::floor(box.x1 + box.getWidth() * 0.25f), std::floor(box.y1 + 10.0f));
                const zolvane::velloria::ColorPair& back = tunnel->getColors(zolvane::velloria::Control::PART_BACK,
                                                                             zolvane::velloria::Control::STATE_COLOR);
                EXPECT_TRUE(withinGradient(toColor(pixels.rgba(title.x, title.y)), back.first, back.second))
                    << "title of the scrolled-to box";
                // The labelled tick of 10 s in the strip at the top of the view.
                const float tickX = ruler->getAbsoluteArea().x1 + 100.0f;
                const Vector4f& ticks = ruler
                                            ->getColors(zolvane::velloria::Control::PART_BACK,
                                                        zolvane::velloria::Control::STATE_INACTIVE)
                                            .first;
                EXPECT_TRUE(near(toColor(pixels.rgba(tickX, view.y1 + 22.0f)), ticks, 0.02f))
                    << "tick in the ruler's strip";

                outcome.boxStart = tunnel->getStart();
                session.moveTo(title);
                session.press();
                session.moveTo(title + Vector2f(10.0f, 0.0f));
                session.moveTo(title + Vector2f(30.0f, 0.0f));
                session.release();
                session.moveTo(away);
                EXPECT_NEAR(tunnel->getStart(), outcome.boxStart + 3.0f, 1e-3f);
                return true;
            },
            // Down to the second colour track; a right click on it opens its menu.
            [&] {
                session.moveTo(away);
                const bool reached = session.scrollUntil([&] { return color->getAbsoluteArea().y2 <= view.y2; });
                EXPECT_TRUE(reached);
                const Rectf track = color->getAbsoluteArea();
                // Half way between the keys at 0 and 0.5, two pixels into a swatch.
                const float swatch = std::round(track.getWidth() * 0.25f / 7.0f) * 7.0f;
                keyPoint = Vector2f(track.x1 + swatch + 2.0f,
                                    std::floor(track.y1 + (15.0f + track.getHeight()) / 2.0f));
                session.click(keyPoint, 1);
                EXPECT_EQ(gui->getWorkspace()->getPopup(), &color->getAddMenu());
                return reached && gui->getWorkspace()->getPopup() == &color->getAddMenu();
            },
            // "add" puts a key there.
            [&] {
                const Rectf row = color->getAddMenu().getRow(0);
                session.click(row.getCenter());
                EXPECT_EQ(color->getKeys().getNumKeys(), 4);
                for (int i = 0; i < color->getKeys().getNumKeys(); ++i)
                    if (std::fabs(color->getKeys().getTime(i) - 0.25f) < 0.1f)
                        outcome.keyTime = color->getKeys().getTime(i);
                EXPECT_GE(outcome.keyTime, 0.0f);
                return outcome.keyTime >= 0.0f;
            },
            // A double click on the new key opens the picker.
            [&] {
                session.moveTo(keyPoint);
                session.press();
                session.release();
                session.press();
                session.release();
                zolvane::velloria::Control* window = gui->findControl("picker_window");
                EXPECT_TRUE(window->isVisible());
                return window->isVisible();
            },
            // Purple first, then green: the key takes the second.
            [&] {
                auto* chooser = dynamic_cast<zolvane::velloria::ColorChooser*>(gui->findControl("picker"));
                const Rectf wheel = chooser->getFrame()->getWheel()->getAbsoluteArea();
                EXPECT_TRUE(inside(gui->findControl("picker_window")->getAbsoluteArea(), window.width, window.height));
                EXPECT_TRUE(inside(wheel, window.width, window.height));
                const float sector = wheel.getWidth() / 6.0f;
                outcome.greyAtOpen = chooser->getFrame()->getWheel()->getBrightness();
                session.click(Vector2f(wheel.x1 + sector, wheel.y1 + 0.5f));
                pick = Vector2f(wheel.x1 + 4.0f * sector, wheel.y1 + 0.5f);
                session.click(pick);
                outcome.greyOfPick = chooser->getFrame()->getWheel()->getBrightness();
                return true;
            },
            // The picker's mark and the track's swatch at the key show the green; OK closes.
            [&] {
                const PixelReader pixels = readFrame(session);
                const Vector4f green(0.0f, 1.0f, 0.0f, 1.0f);
                EXPECT_TRUE(
                    inside(Rectf(pick.x, pick.y, pick.x + 5.0f, pick.y + 5.0f), pixels.width(), pixels.height()));
                EXPECT_TRUE(inside(gui->findControl("picker_ok")->getAbsoluteArea(), pixels.width(), pixels.height()));
                EXPECT_TRUE(near(toColor(pixels.rgba(pick.x + 4.0f, pick.y + 4.0f)), green, 0.02f))
                    << "the picker's mark";
                const Rectf track = color->getAbsoluteArea();
                EXPECT_TRUE(near(toColor(pixels.rgba(keyPoint.x, track.y1 + 15.0f)), green, 0.08f))
                    << "the swatch at the key";
                session.click(gui->findControl("picker_ok")->getAbsoluteArea().getCenter());
                EXPECT_FALSE(gui->findControl("picker_window")->isVisible());
                return !gui->findControl("picker_window")->isVisible();
            },
            // (Resized half way, then full screen and back: see below.)
            // Further down to the lowest track, the value curve "glow".
            [&] {
                session.moveTo(away);
                const bool reached = session.scrollUntil([&] { return glow->getAbsoluteArea().y2 <= view.y2; });
                EXPECT_TRUE(reached);
                return reached;
            },
            // A click on its second key selects it.
            [&] {
                const zolvane::velloria::SplineCurve* curve = glow->getSpline();
                EXPECT_EQ(curve->getNumKeys(), 3);
                const Vector2f at = glow->toScreen(curve->getKey(1).time, curve->getKey(1).value);
                keyPoint = Vector2f(std::floor(at.x), std::floor(at.y));
                session.click(keyPoint);
                return true;
            },
            // The selected key shows in the style's colour; Delete removes it.
            [&] {
                const PixelReader pixels = readFrame(session);
                const Vector4f& selected = glow->getColors(zolvane::velloria::Control::PART_CAPTION,
                                                           zolvane::velloria::Control::STATE_PUSHED)
                                               .second;
                // Beside the ruler's pointer line, which runs through the pointer.
                EXPECT_TRUE(near(toColor(pixels.rgba(keyPoint.x + 2.0f, keyPoint.y)), selected, 0.02f))
                    << "the selected key";
                session.key(zolvane::display::GLFW2_KEY_DEL);
                EXPECT_EQ(glow->getSpline()->getNumKeys(), 2);
                return true;
            },
        };
        if (window.resizedHalfWay) {
            // After the picker's OK: a smaller window, full screen, and back to the smaller one.
            const size_t afterOk = 8;
            const std::vector<std::function<bool()>> halfWay = {
                [&] {
                    zolvane::display::WindowMode mode = session.window().getWindowMode();
                    mode.width = mode.renderWidth = 800;
                    mode.height = mode.renderHeight = 600;
                    session.window().open(mode);
                    return true;
                },
                [&] {
                    expectFitted(800, 600, " after the resize");
                    toggleFullScreen();
                    return true;
                },
                [&] {
                    EXPECT_TRUE(session.window().getWindowMode().fullscreen);
                    const zolvane::display::WindowMode mode = session.window().getWindowMode();
                    expectFitted(mode.width, mode.height, " in full screen");
                    toggleFullScreen();
                    return true;
                },
                [&] {
                    EXPECT_FALSE(session.window().getWindowMode().fullscreen);
                    expectFitted(800, 600, " back from full screen");
                    return true;
                },
            };
            session.steps.insert(session.steps.begin() + afterOk, halfWay.begin(), halfWay.end());
        }
        engine.run();
        failedStep = session.getFailedStep();
        finished = session.isFinished();
    }
    // The engine is gone: it wrote the scripts back.
    EXPECT_EQ(failedStep, -1);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(log.contains("[error]"));
    // The author's setup keeps its window, whatever the window was made on the way.
    const std::string savedSetup = dir.read("setup.local.xml");
    EXPECT_NE(savedSetup.find("<display width=\"" + std::to_string(window.width) + "\" height=\"" +
                              std::to_string(window.height) + "\" fullscreen=\"off\""),
              std::string::npos)
        << savedSetup;

    const std::map<std::string, std::string> after = readScripts(dir);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& entry : before) {
        if (entry.first != "Tunnel.Tunnel.xml") {
            EXPECT_EQ(after.at(entry.first), entry.second) << entry.first;
        }
    }
    const std::string& original = before.at("Tunnel.Tunnel.xml");
    const std::string& saved = after.at("Tunnel.Tunnel.xml");
    for (const char* untouched : {"color", "camera", "complete", "ball"})
        EXPECT_EQ(pluginText(saved, untouched), pluginText(original, untouched)) << untouched;

    zolvane::xml::XmlParser document;
    document.parse(saved);
    zolvane::xml::IteratorConst time = document.getChildren("time");
    ASSERT_TRUE(++time);
    EXPECT_NEAR(time->getAttributeFloat("start"), outcome.boxStart + 3.0f, 1e-3f);

    // The colour track gained the key with the second pick, green, every component in [0, 1].
    const std::vector<Key> was = keysOf(original, "color2");
    const std::vector<Key> colours = keysOf(saved, "color2");
    ASSERT_EQ(colours.size(), was.size() + 1);
    int added = -1;
    for (size_t i = 0; i < colours.size(); ++i)
        if (std::fabs(colours[i].time - outcome.keyTime) < 1e-4f)
            added = static_cast<int>(i);
    ASSERT_GE(added, 0) << saved;
    for (size_t i = 0, j = 0; i < colours.size(); ++i) {
        const Key& k = colours[i];
        EXPECT_TRUE(k.r >= 0.0f && k.r <= 1.0f && k.g >= 0.0f && k.g <= 1.0f && k.b >= 0.0f && k.b <= 1.0f) << i;
        if (static_cast<int>(i) == added)
            continue;
        EXPECT_EQ(k.time, was[j].time);
        EXPECT_EQ(k.r, was[j].r);
        EXPECT_EQ(k.g, was[j].g);
        EXPECT_EQ(k.b, was[j].b);
        ++j;
    }
    EXPECT_EQ(outcome.greyOfPick, outcome.greyAtOpen); // picks on the wheel leave the slider
    EXPECT_LT(colours[added].r, 0.02f);
    EXPECT_GT(colours[added].g, 0.98f);
    EXPECT_LT(colours[added].b, 0.02f);

    // The value track lost its second key and kept the others.
    const std::vector<Key> values = keysOf(saved, "glow");
    const std::vector<Key> wasValues = keysOf(original, "glow");
    ASSERT_EQ(wasValues.size(), 3u);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].time, wasValues[0].time);
    EXPECT_EQ(values[0].value, wasValues[0].value);
    EXPECT_EQ(values[1].time, wasValues[2].time);
    EXPECT_EQ(values[1].value, wasValues[2].value);
}

namespace {

void resizeWindow(zolvane::demo::Session& session, int width, int height)
{
    zolvane::display::WindowMode mode = session.window().getWindowMode();
    mode.width = mode.renderWidth = width;
    mode.height = mode.renderHeight = height;
    session.window().open(mode);
}

// A row of an open menu as drawn, in the window.
Rectf rowOnScreen(zolvane::velloria::Context& menu, int row)
{
    return menu.getRow(row) - zolvane::velloria::topLeft(menu.getArea()) + menu.getWorkspacePosition();
}

// The highlighted row shows the menu's highlight near its right end, past the captions,
// unless a deeper level lies over it there.
testing::AssertionResult rowHighlighted(const PixelReader& pixels, zolvane::velloria::Context& menu, int row,
                                        const Rectf& over = Rectf())
{
    const Rectf r = rowOnScreen(menu, row);
    const zolvane::velloria::ColorPair& colors = menu.getColors(zolvane::velloria::Control::PART_BACK,
                                                                zolvane::velloria::Control::STATE_HIGHLIGHT);
    const int x = static_cast<int>(r.x2) - 7;
    const int y = static_cast<int>(r.getCenter().y);
    if (over.contains(Vector2f(static_cast<float>(x), static_cast<float>(y))))
        return testing::AssertionSuccess();
    return withinGradient(toColor(pixels.rgba(x, y)), colors.first, colors.second)
           << " at row " << row << " of " << menu.getCaption() << " (" << x << ", " << y << ")";
}

} // namespace

// The editor in windows from full HD down to below the smallest it is laid out for, and in
// portrait, resized one after the other as the author would: the timeline's ruler and the
// titles of its first boxes show uncovered in every window from 320 x 240 on, every window
// lies inside, and the picker's OK closes it. At the right edge of the timeline, in windows
// of 800 x 600 and 480 x 300, a value track's menu chain "repeat", "after" is walked along its
// rows to its last level and a choice made there; a menu open while the window changes size
// closes. The scripts then hold exactly those two choices.
TEST(EditorWindows, TheTimelineShowsInEveryWindowAndEveryLevelOfATracksMenuCanBeChosen)
{
    zolvane::test::LogCapture log;
    zolvane::test::TempDir dir;
    copyDataWithWindow(dir, 1280, 720);
    const std::map<std::string, std::string> before = readScripts(dir);
    zolvane::test::ScopedWorkingDirectory cwd(dir.path());
    int failedStep = -2;
    bool finished = false;
    {
        zolvane::demo::SessionEngine engine;
        zolvane::demo::Session session;
        startWithProgramme(engine, session);

        zolvane::velloria::Velloria* gui = nullptr;
        zolvane::velloria::Scrollbars* bars = nullptr;
        zolvane::velloria::Ruler* ruler = nullptr;
        std::vector<zolvane::quarnel::Effect*> firstBoxes;
        zolvane::quarnel::Spline* flower = nullptr;   // Water's first value track
        zolvane::quarnel::Spline* glow = nullptr;     // Terrain's last one
        zolvane::quarnel::Spline* emissive = nullptr; // and the one above it
        Rectf view;
        Vector2f away;
        Rectf firstRow; // of a menu that was open before a resize

        const auto seeView = [&] {
            view = bars->getInnerFrame()->getAbsoluteArea();
            // On the ruler's strip, where no box is.
            away = Vector2f(view.x2 - 30.0f, view.y1 + ruler->getStripHeight() / 2.0f);
        };
        // Every window lies inside; from 320 x 240 on, the ruler's labelled ticks and the titles
        // of the first three boxes show wherever they are in view.
        const auto expectUncovered = [&](int width, int height) {
            const std::string when = " in " + std::to_string(width) + "x" + std::to_string(height);
            const zolvane::display::WindowMode mode = session.window().getWindowMode();
            EXPECT_EQ(mode.width, width) << when;
            EXPECT_EQ(mode.height, height) << when;
            const PixelReader pixels = readFrame(session);
            for (const char* id : {"main_window", "stat_window", "picker_window"})
                EXPECT_TRUE(inside(gui->findControl(id)->getAbsoluteArea(), width, height)) << id << when;
            if (width < 320 || height < 240)
                return;
            seeView();
            const float pointerX = away.x;
            const auto clear = [&](float x) {
                return std::fabs(x - pointerX) > 3.0f && x > view.x1 + 3.0f && x < view.x2 - 3.0f;
            };
            const Vector4f& ticks = ruler
                                        ->getColors(zolvane::velloria::Control::PART_BACK,
                                                    zolvane::velloria::Control::STATE_INACTIVE)
                                        .first;
            const float tickY = view.y1 + ruler->getStripHeight() * 0.8f;
            int seenTicks = 0;
            const Rectf rulerArea = ruler->getAbsoluteArea();
            for (float x = rulerArea.x1 + 100.0f; x < std::min(view.x2, rulerArea.x2 - 3.0f); x += 100.0f) {
                if (!clear(x))
                    continue;
                ++seenTicks;
                EXPECT_TRUE(near(toColor(pixels.rgba(static_cast<int>(x), static_cast<int>(tickY))), ticks, 0.02f))
                    << "the tick at " << x << when;
            }
            EXPECT_GE(seenTicks, 2) << when;
            zolvane::velloria::Render* render = gui->getWorkspace()->getRender();
            for (zolvane::quarnel::Effect* box : firstBoxes) {
                const Rectf area = box->getAbsoluteArea();
                const float y = std::floor(area.y1 + 10.0f);
                EXPECT_TRUE(y >= view.y1 && y < view.y2) << box->getName() << " at " << y << when;
                if (!(y >= view.y1 && y < view.y2))
                    continue;
                const zolvane::velloria::ColorPair& back = box->getColors(zolvane::velloria::Control::PART_BACK,
                                                                          zolvane::velloria::Control::STATE_COLOR);
                const float text = render->getTextWidth(box->getName()) / 2.0f + 4.0f;
                const float middle = std::min(area.getCenter().x, view.x2 - text);
                int seen = 0;
                for (float x = std::floor(area.x1 + 14.0f); x < std::min(area.x2 - 14.0f, view.x2); x += 23.0f) {
                    if (!clear(x) || std::fabs(x - middle) < text + 2.0f * text)
                        continue;
                    ++seen;
                    EXPECT_TRUE(withinGradient(toColor(pixels.rgba(static_cast<int>(x), static_cast<int>(y))),
                                               back.first, back.second))
                        << "the title of " << box->getName() << " at " << x << when;
                }
                EXPECT_GE(seen, 2) << box->getName() << when;
            }
        };
        const auto resizeAndCheck = [&](int width, int height) {
            return std::vector<std::function<bool()>>{
                [&session, width, height] {
                    resizeWindow(session, width, height);
                    return true;
                },
                [&, width, height] {
                    session.moveTo(Vector2f(static_cast<float>(width) - 30.0f, static_cast<float>(height) - 60.0f));
                    seeView();
                    session.moveTo(away);
                    // Back to the top of the timeline, where the first boxes are.
                    return session.scrollUntil([&] { return bars->getScroll().y <= 0.0f; }, 1.0);
                },
                [&expectUncovered, width, height] {
                    expectUncovered(width, height);
                    return true;
                },
            };
        };
        // The track into view, its menu opened near the right end of its visible part.
        const auto openMenuAtTheRightEdge = [&](zolvane::quarnel::Spline*& track) {
            return std::vector<std::function<bool()>>{
                [&] {
                    seeView();
                    session.moveTo(away);
                    const float top = view.y1 + ruler->getStripHeight();
                    bool reached = session.scrollUntil([&] { return track->getAbsoluteArea().y2 <= view.y2; });
                    reached = reached && session.scrollUntil([&] { return track->getAbsoluteArea().y1 >= top; }, 1.0);
                    EXPECT_TRUE(reached);
                    return reached;
                },
                [&] {
                    const Rectf area = track->getAbsoluteArea();
                    const Vector2f at(std::floor(std::min(area.x2, view.x2) - 12.0f), std::floor(area.getCenter().y));
                    session.click(at, 1);
                    EXPECT_EQ(gui->getWorkspace()->getPopup(), &track->getBackgroundMenu());
                    return gui->getWorkspace()->getPopup() == &track->getBackgroundMenu();
                },
            };
        };
        // Down the menu to "repeat", along it into the next level, down to "after", along into
        // the last level and down to its entry: each level opens beside the one before, where
        // it covers neither that one nor the way into it.
        const auto walkTheChain = [&](zolvane::quarnel::Spline*& track, int choice) {
            return std::vector<std::function<bool()>>{
                [&, choice] {
                    zolvane::velloria::Context& menu = track->getBackgroundMenu();
                    Vector2f p = rowOnScreen(menu, 0).getCenter();
                    session.moveTo(p);
                    Vector2f next = rowOnScreen(menu, 3).getCenter();
                    session.moveAlong(p, next);
                    p = next;
                    zolvane::velloria::Context* repeat = menu.getOpenSubMenu();
                    EXPECT_TRUE(repeat && repeat->getCaption() == "repeat");
                    if (!repeat || repeat->getCaption() != "repeat")
                        return false;
                    next = Vector2f(repeat->getWorkspaceArea().getCenter().x, p.y);
                    session.moveAlong(p, next);
                    p = next;
                    next = Vector2f(p.x, rowOnScreen(*repeat, 1).getCenter().y);
                    session.moveAlong(p, next);
                    p = next;
                    zolvane::velloria::Context* after = repeat->getOpenSubMenu();
                    EXPECT_TRUE(after && after->getCaption() == "after");
                    if (!after || after->getCaption() != "after")
                        return false;
                    next = Vector2f(after->getWorkspaceArea().getCenter().x, p.y);
                    session.moveAlong(p, next);
                    p = next;
                    next = Vector2f(p.x, rowOnScreen(*after, choice).getCenter().y);
                    session.moveAlong(p, next);
                    const int width = session.window().getWindowMode().width;
                    const int height = session.window().getWindowMode().height;
                    for (zolvane::velloria::Context* level : {&menu, repeat, after})
                        EXPECT_TRUE(inside(level->getWorkspaceArea(), width, height)) << level->getCaption();
                    EXPECT_FALSE(repeat->getWorkspaceArea().overlaps(menu.getWorkspaceArea()));
                    EXPECT_FALSE(after->getWorkspaceArea().overlaps(repeat->getWorkspaceArea()));
                    EXPECT_FALSE(after->getWorkspaceArea().overlaps(menu.getWorkspaceArea()));
                    EXPECT_EQ(menu.getOpenItem(), 3);
                    EXPECT_EQ(repeat->getOpenItem(), 1);
                    EXPECT_EQ(after->getHoverItem(), choice);
                    return after->getHoverItem() == choice;
                },
                // What the window shows: the three rows on the way, highlighted; then the choice.
                [&, choice] {
                    const PixelReader pixels = readFrame(session);
                    zolvane::velloria::Context& menu = track->getBackgroundMenu();
                    zolvane::velloria::Context* repeat = menu.getOpenSubMenu();
                    zolvane::velloria::Context* after = repeat ? repeat->getOpenSubMenu() : nullptr;
                    EXPECT_TRUE(repeat && after);
                    if (!repeat || !after)
                        return false;
                    EXPECT_TRUE(rowHighlighted(pixels, menu, 3, after->getWorkspaceArea()));
                    EXPECT_TRUE(rowHighlighted(pixels, *repeat, 1));
                    EXPECT_TRUE(rowHighlighted(pixels, *after, choice));
                    const Vector2f at = rowOnScreen(*after, choice).getCenter();
                    session.press();
                    session.release();
                    EXPECT_EQ(gui->getWorkspace()->getPopup(), nullptr);
                    const int32_t expected = choice == 1 ? zolvane::velloria::SplineCurve::REPEAT_IDENTICAL
                                                         : zolvane::velloria::SplineCurve::REPEAT_ADDED;
                    EXPECT_EQ(track->getSpline()->getAfter(), expected) << at.x << ", " << at.y;
                    session.moveTo(away);
                    return track->getSpline()->getAfter() == expected;
                },
            };
        };
        const auto showPicker = [&] {
            return std::vector<std::function<bool()>>{
                [&] {
                    gui->findControl("picker_window")->setVisible(true);
                    return true;
                },
                [&] {
                    const zolvane::display::WindowMode mode = session.window().getWindowMode();
                    readFrame(session);
                    auto* chooser = dynamic_cast<zolvane::velloria::ColorChooser*>(gui->findControl("picker"));
                    EXPECT_TRUE(inside(chooser->getFrame()->getAbsoluteArea(), mode.width, mode.height));
                    const Rectf ok = gui->findControl("picker_ok")->getAbsoluteArea();
                    EXPECT_TRUE(inside(ok, mode.width, mode.height));
                    EXPECT_GE(ok.getHeight(), 20.0f);
                    session.click(ok.getCenter());
                    EXPECT_FALSE(gui->findControl("picker_window")->isVisible());
                    session.moveTo(away);
                    return !gui->findControl("picker_window")->isVisible();
                },
            };
        };

        session.frameLimit = 600;
        session.steps = {
            [&] {
                zolvane::test::pinGLDriver();
                gui = &engine.getGui()->getVelloria();
                bars = dynamic_cast<zolvane::velloria::Scrollbars*>(gui->findControl("main_scrollbars_horisontal"));
                ruler = dynamic_cast<zolvane::velloria::Ruler*>(gui->findControl("main_ruler"));
                for (const char* name : {"Common", "Clear", "Sky"})
                    for (zolvane::quarnel::Effect* effect : engine.getEffects())
                        if (effect->getName() == name)
                            firstBoxes.push_back(effect);
                for (zolvane::quarnel::Effect* effect : engine.getEffects()) {
                    if (effect->getName() == "Water")
                        flower = trackOf<zolvane::quarnel::Spline>(effect, "flowerIntensity");
                    if (effect->getName() == "Terrain") {
                        glow = trackOf<zolvane::quarnel::Spline>(effect, "valv glow");
                        emissive = trackOf<zolvane::quarnel::Spline>(effect, "valv emissive");
                    }
                }
                EXPECT_TRUE(bars && ruler && firstBoxes.size() == 3 && flower && glow && emissive);
                session.key(zolvane::display::GLFW2_KEY_SPACE);
                session.key(zolvane::display::GLFW2_KEY_TAB);
                return bars && ruler && firstBoxes.size() == 3 && flower && glow && emissive;
            },
        };
        const auto add = [&](const std::vector<std::function<bool()>>& more) {
            session.steps.insert(session.steps.end(), more.begin(), more.end());
        };
        add(resizeAndCheck(1280, 720));
        add(resizeAndCheck(1920, 1080));
        add(resizeAndCheck(800, 600));
        add(openMenuAtTheRightEdge(flower));
        add(walkTheChain(flower, 1));
        add(resizeAndCheck(640, 360));
        add(resizeAndCheck(480, 300));
        add(openMenuAtTheRightEdge(glow));
        add(walkTheChain(glow, 2));
        // A menu open across a resize closes; a click where it was chooses nothing.
        add(openMenuAtTheRightEdge(emissive));
        add({
            [&] {
                firstRow = rowOnScreen(emissive->getBackgroundMenu(), 0);
                resizeWindow(session, 640, 360);
                return true;
            },
            [&] {
                EXPECT_EQ(gui->getWorkspace()->getPopup(), nullptr);
                session.click(firstRow.getCenter());
                EXPECT_EQ(gui->getWorkspace()->getPopup(), nullptr);
                EXPECT_EQ(emissive->getSpline()->getNumKeys(), 2);
                session.moveTo(away);
                return emissive->getSpline()->getNumKeys() == 2;
            },
        });
        add(resizeAndCheck(320, 240));
        add(showPicker());
        add(resizeAndCheck(240, 160));
        add(showPicker());
        add(resizeAndCheck(600, 960));
        add(resizeAndCheck(1280, 720));
        engine.run();
        failedStep = session.getFailedStep();
        finished = session.isFinished();
    }
    EXPECT_EQ(failedStep, -1);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(log.contains("[error]"));

    // Only the two choices were saved.
    const std::map<std::string, std::string> after = readScripts(dir);
    ASSERT_EQ(after.size(), before.size());
    const auto withAfter = [](const std::string& script, const std::string& track, const std::string& mode) {
        const std::string from = "after=\"constant\"";
        const size_t at = script.find(from, script.find("name=\"" + track + "\""));
        EXPECT_NE(at, std::string::npos) << track;
        return at == std::string::npos
                   ? script
                   : script.substr(0, at) + "after=\"" + mode + "\"" + script.substr(at + from.size());
    };
    for (const auto& entry : before) {
        std::string expected = entry.second;
        if (entry.first == "Water.Water.xml")
            expected = withAfter(expected, "flowerIntensity", "repeat");
        if (entry.first == "Terrain.Terrain.xml")
            expected = withAfter(expected, "valv glow", "add");
        EXPECT_EQ(after.at(entry.first), expected) << entry.first;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, EditorSession,
                         testing::Values(WindowCase{800, 600, false}, WindowCase{1280, 720, true},
                                         WindowCase{1600, 900, false}),
                         caseName);
