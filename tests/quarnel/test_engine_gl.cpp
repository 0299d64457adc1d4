// Runs of the engine in a real window: a frame dump, editing a box with scripted input and
// the normal shutdown that writes the scripts and the setup back, cancelling the loading by
// closing the window, Alt+Enter and keys while it loads, and the pictures of the loading rings and the
// time bar.
#include "engine_fixture.h"
#include "engine_test_effect.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "am_archivemanager.h"
#include "dis_display_glfw.h"
#include "dis_display_glfw_testhook.h"
#include "dis_keys.h"
#include "qrn_gui.h"
#include "qrn_stopsignals.h"
#include "ts_gl_driver.h"
#include "ts_gui.h"
#include "ts_log_capture.h"
#include "ts_sound_writer.h"
#include "ts_temp_dir.h"
#include "xml_parser.h"

namespace fs = std::filesystem;
using zolvane::display::DisplayGLFW;
using zolvane::test::EngineTestEffect;
using zolvane::test::LogCapture;
using zolvane::test::PixelReader;
using zolvane::test::ScopedWorkingDirectory;
using zolvane::test::TempDir;
using zolvane::test::TestEngine;

namespace {

using Hook = DisplayGLFW::TestHook;

int glfwKey(int glfw2Key)
{
    return zolvane::display::glfw2KeyToGlfw(glfw2Key);
}

void savePicture(const PixelReader& pixels, const std::string& name)
{
    if (const char* directory = std::getenv("ZLV_TEST_PNG_DIR"))
        pixels.savePng(std::string(directory) + "/" + name);
}

// Saves a picture of the finished frame (after the editor drew) when asked to.
class Snapshot : public zolvane::display::Listener {
public:
    void onDraw() override
    {
        if (name.empty())
            return;
        const zolvane::display::WindowMode mode = getDisplay()->getWindowMode();
        savePicture(PixelReader(mode.width, mode.height), name);
        name.clear();
    }
    std::string name;
};

// Reads, after the whole frame was drawn, the blue of a pixel of the time code block that a
// time bar at the top darkens.
class TimeBarProbe : public zolvane::display::Listener {
public:
    void onDraw() override
    {
        const zolvane::display::WindowMode mode = getDisplay()->getWindowMode();
        blues.push_back(PixelReader(mode.width, mode.height).at(8, 8).z);
    }
    // Darkened by the bar's 60 % black, or the block's own blue.
    static bool isUnderTheBar(float blue) { return blue < 0.5f; }
    std::vector<float> blues;
};

// A working directory with the editor's files from the data folder and a script folder.
struct EngineRun : ::testing::Test {
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};

    EngineRun()
    {
        for (const char* name : {"layout.xml", "style.xml", "fonthelvete2.png"})
            fs::copy_file(fs::path(ZOLVANE_DATA_DIR) / name, fs::path(dir.path()) / name);
        fs::create_directories(fs::path(dir.path()) / "script");
    }

    // "tune.wav" of that many frames at 8 kHz, for SDL's output that needs no sound device.
    void writeTune(int frames)
    {
        zolvane::test::SoundSpec tune;
        tune.format = zolvane::test::SoundFormat::WAV;
        tune.sampleRate = 8000;
        tune.frames = frames;
        dir.write("tune.wav", zolvane::test::makeSound(tune));
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    static DisplayGLFW& windowOf(TestEngine& engine) { return *static_cast<DisplayGLFW*>(engine.getDisplayGL()); }

    static EngineTestEffect* addTestEffect(TestEngine& engine, const std::string& name = "Bars")
    {
        engine.registerEffect<EngineTestEffect>("test");
        return static_cast<EngineTestEffect*>(engine.addEffect("test", name));
    }
};

TEST_F(EngineRun, DumpWritesEveryFrameAtItsOwnTimeWithoutTheTimeBar)
{
    dir.write("setup.xml", "<demo><time start=\"5\" length=\"60\"/><display width=\"320\" height=\"240\"/>"
                           "<dump name=\"frames/shot.png\" fps=\"25\"/></demo>");
    const int frames = 12;
    TimeBarProbe screen;
    {
        TestEngine engine(true);
        engine.setup(-1.0f);
        EngineTestEffect* effect = addTestEffect(engine);
        effect->afterFrame = [&](int drawn) {
            zolvane::test::pinGLDriver();
            if (drawn == 1)
                screen.setDisplay(&windowOf(engine)); // after the editor: sees the finished frame
            if (drawn == frames)
                Hook::close(windowOf(engine));
        };
        engine.run();
        screen.setDisplay(nullptr);
        ASSERT_EQ(static_cast<int>(effect->frameTimes.size()), frames);
        for (int k = 1; k <= frames; ++k)
            EXPECT_NEAR(effect->frameTimes[k - 1], k / 25.0f, 1e-4f) << k;
    }
    // On screen the time bar is drawn over every frame, though no key or seek showed it.
    ASSERT_EQ(static_cast<int>(screen.blues.size()), frames);
    for (int k = 1; k <= frames; ++k)
        EXPECT_TRUE(TimeBarProbe::isUnderTheBar(screen.blues[k - 1])) << "frame " << k << ": " << screen.blues[k - 1];

    zolvane::am::ArchiveManager archive;
    archive.addArchive(dir.path());
    for (int k = 1; k <= frames; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "frames/shot.%06d.png", k - 1);
        zolvane::am::Image image = archive.loadImage(name, -1, true);
        ASSERT_EQ(image->getWidth(), 320) << name;
        ASSERT_EQ(image->getHeight(), 240) << name;
        // The time code lies where a time bar at the top would darken it.
        const unsigned char* pixel = image->getData() + (8 * 320 + 8) * 4;
        EXPECT_FLOAT_EQ(EngineTestEffect::decodeTimeCode(pixel[2], pixel[1]), k * 4 / 100.0f) << name;
        EXPECT_EQ(pixel[0], 255) << name;
    }
    EXPECT_FALSE(dir.exists("frames/shot.000012.png"));
}

TEST_F(EngineRun, DumpEndsByItselfAtTheEndOfTheDemoAndWritesTheSetupBack)
{
    dir.write("setup.local.xml", "<demo><time length=\"1\"/><display width=\"320\" height=\"240\"/>"
                                 "<dump name=\"frames/shot.png\" fps=\"4\"/></demo>");
    {
        TestEngine engine(true);
        engine.setup(-1.0f);
        EngineTestEffect* effect = addTestEffect(engine);
        effect->afterFrame = [](int) { zolvane::test::pinGLDriver(); };
        // No key ends this run: it returns once the dump reaches 1 s.
        engine.run();
        ASSERT_EQ(effect->frameTimes.size(), 3u);
        EXPECT_FLOAT_EQ(effect->frameTimes.back(), 0.75f);
        EXPECT_EQ(engine.finish(), 0);
    }
    for (int k = 0; k < 3; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "frames/shot.%06d.png", k);
        EXPECT_TRUE(dir.exists(name)) << name;
    }
    EXPECT_FALSE(dir.exists("frames/shot.000003.png"));
    const std::string setup = dir.read("setup.local.xml");
    EXPECT_NE(setup.find("<dump name=\"frames/shot.png\" fps=\"4\"/>"), std::string::npos) << setup;
}

TEST_F(EngineRun, TimeBarStartsHiddenUntilAKeyShowsIt)
{
    dir.write("setup.xml", "<demo><display width=\"320\" height=\"240\"/><music mute=\"nosound\"/></demo>");
    TimeBarProbe screen;
    {
        TestEngine engine(true);
        engine.setup(-1.0f);
        EngineTestEffect* effect = addTestEffect(engine);
        effect->afterFrame = [&](int drawn) {
            zolvane::test::pinGLDriver();
            DisplayGLFW& window = windowOf(engine);
            // A key sent here reaches the engine at once, before it draws this frame's bar.
            if (drawn == 1) {
                screen.setDisplay(&window);
            } else if (drawn == 3) {
                Hook::key(window, glfwKey('O'), Hook::PRESS);
                Hook::key(window, glfwKey('O'), Hook::RELEASE);
            } else if (drawn == 4) {
                Hook::key(window, glfwKey(zolvane::display::GLFW2_KEY_ESC), Hook::PRESS);
            }
        };
        engine.run();
        screen.setDisplay(nullptr);
        EXPECT_TRUE(engine.mOsdShow);
    }
    const std::vector<bool> expected = {false, false, true, true};
    ASSERT_EQ(screen.blues.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(TimeBarProbe::isUnderTheBar(screen.blues[k]), expected[k])
            << "frame " << k + 1 << ": " << screen.blues[k];
}

TEST_F(EngineRun, EditedBoxAndSetupAreWrittenBackAtANormalExit)
{
    dir.write("setup.local.xml", "<demo>\n"
                                 "\t<time start=\"8\" length=\"60\"/>\n"
                                 "\t<display width=\"1280\" height=\"720\" title=\"Run\"/>\n"
                                 "\t<music mute=\"nosound\"/>\n"
                                 "\t<osd show=\"on\" location=\"top\"/>\n"
                                 "</demo>\n");
    dir.write("script/test.Bars.xml", "<effect>\n\t<time start=\"2\" end=\"12\"/>\n"
                                      "\t<plugin type=\"trigger\" name=\"beat\">\n"
                                      "\t\t<action start=\"0.5\" delay=\"0.25\" repeat=\"8\"/>\n"
                                      "\t</plugin>\n</effect>\n");
    float startAfterDrag = -1.0f;
    Snapshot snapshot;
    // edit: show the editor and drag the box; otherwise only run a few frames. The demo starts
    // at 8 s, inside the box's span before and after the drag.
    auto runOnce = [&](bool edit) {
        TestEngine engine(true);
        engine.setup(-1.0f);
        EngineTestEffect* effect = addTestEffect(engine);
        addTestEffect(engine, "Other");
        effect->afterFrame = [&](int drawn) {
            zolvane::test::pinGLDriver();
            DisplayGLFW& window = windowOf(engine);
            if (edit && drawn == 1) {
                snapshot.setDisplay(&window);
                Hook::key(window, glfwKey(zolvane::display::GLFW2_KEY_TAB), Hook::PRESS);
                Hook::key(window, glfwKey(zolvane::display::GLFW2_KEY_TAB), Hook::RELEASE);
            } else if (edit && drawn == 2) {
                // Into the title bar, then drag the whole box 50 pixels to the right.
                const zolvane::kelmora::Rectf box = effect->getAbsoluteArea();
                const double x = box.x1 + box.getWidth() * 0.5;
                const double y = box.y1 + 10.0;
                Hook::cursor(window, x, y);
                Hook::mouseButton(window, 0, Hook::PRESS);
                Hook::cursor(window, x + 20.0, y);
                Hook::cursor(window, x + 50.0, y);
                Hook::mouseButton(window, 0, Hook::RELEASE);
                startAfterDrag = effect->getStart();
                snapshot.name = "editor.png";
            } else if (drawn == 4) {
                Hook::key(window, glfwKey(zolvane::display::GLFW2_KEY_ESC), Hook::PRESS);
            }
        };
        engine.setup(-1.0f);
        engine.run();
        EXPECT_EQ(effect->setups, 1);
        EXPECT_EQ(effect->frameTimes.size(), 4u);
        snapshot.setDisplay(nullptr);
    };

    runOnce(true);
    EXPECT_FLOAT_EQ(startAfterDrag, 7.0f);
    const std::string bars = dir.read("script/test.Bars.xml");
    zolvane::xml::XmlParser script;
    script.parse(bars);
    zolvane::xml::IteratorConst time = script.getChildren("time");
    ASSERT_TRUE(++time);
    EXPECT_FLOAT_EQ(time->getAttributeFloat("start"), 7.0f);
    EXPECT_FLOAT_EQ(time->getAttributeFloat("end"), 17.0f);
    EXPECT_NE(bars.find("<plugin type=\"spline\" name=\"level\">"), std::string::npos) << bars;
    EXPECT_NE(bars.find("<action start=\"0.5\" delay=\"0.25\" repeat=\"8\"/>"), std::string::npos) << bars;
    // The effect that had no script, unchanged, gets none; the setup, unchanged, stays as the
    // author wrote it.
    EXPECT_FALSE(dir.exists("script/test.Other.xml"));
    const std::string setup = dir.read("setup.local.xml");
    EXPECT_EQ(setup.rfind("<demo>\n\t<time start=\"8\" length=\"60\"/>\n", 0), 0u) << setup;

    // A run without edits writes nothing.
    runOnce(false);
    EXPECT_FALSE(dir.exists("script/test.Other.xml"));
    EXPECT_EQ(dir.read("script/test.Bars.xml"), bars);
    EXPECT_EQ(dir.read("setup.local.xml"), setup);
}

TEST_F(EngineRun, EndOfTheMusicEndsTheRunAndWritesTheEditsBack)
{
    writeTune(4000); // half a second
    dir.write("setup.local.xml", "<demo>\n\t<display width=\"320\" height=\"240\"/>\n"
                                 "\t<music filename=\"tune.wav\" mute=\"off\"/>\n</demo>\n");
    {
        TestEngine engine(true);
        engine.setup(-1.0f);
        EngineTestEffect* effect = addTestEffect(engine);
        // The author's edits while it plays: the box moved, the music muted.
        effect->afterFrame = [&](int drawn) {
            zolvane::test::pinGLDriver();
            if (drawn != 1)
                return;
            effect->setSpan(0.25f, 30.0f);
            const zolvane::display::KeyEvent m = zolvane::test::keyEvent('M');
            engine.onKeyDown(&m);
        };
        // No key ends this run: it returns when the music is over.
        engine.run();
        EXPECT_TRUE(engine.mMusic.isFinished());
        EXPECT_GT(effect->frameTimes.size(), 1u);
        EXPECT_EQ(engine.finish(), 0);
    }
    const std::string bars = dir.read("script/test.Bars.xml");
    EXPECT_NE(bars.find("<time start=\"0.25\" end=\"30\"/>"), std::string::npos) << bars;
    const std::string setup = dir.read("setup.local.xml");
    EXPECT_NE(setup.find("<music filename=\"tune.wav\" mute=\"on\"/>"), std::string::npos) << setup;
}

TEST_F(EngineRun, LoopingMusicStartsTheProgrammeOverAndTheEditsAreSavedAtEscape)
{
    writeTune(28000); // 3.5 s, played from 0.5 s: the end comes 3 s after the start
    dir.write("setup.local.xml", "<demo>\n\t<time start=\"0.5\" loop=\"on\"/>\n"
                                 "\t<display width=\"320\" height=\"240\"/>\n"
                                 "\t<music filename=\"tune.wav\" mute=\"off\"/>\n</demo>\n");
    dir.write("script/test.Bars.xml", "<effect>\n\t<time start=\"0\" end=\"30\"/>\n</effect>\n");

    // What a frame drawn after the loop shows: the time its code spells and a pixel of the
    // gradient that drifts with the time.
    struct Seen {
        float time;
        float code;
        zolvane::kelmora::Vector4f pixel;
    };
    std::vector<Seen> afterLoop;
    float latestBeforeLoop = 0.0f;
    std::chrono::steady_clock::time_point frameBefore;
    float sinceTheFrameBefore = -1.0f;
    {
        TestEngine engine(true);
        engine.setup(-1.0f);
        EngineTestEffect* effect = addTestEffect(engine);
        effect->afterFrame = [&](int drawn) {
            zolvane::test::pinGLDriver();
            DisplayGLFW& window = windowOf(engine);
            const float time = effect->frameTimes.back();
            if (drawn == 1) {
                // The author's edits before the loop: the box moved, the music muted.
                effect->setSpan(0.0f, 25.0f);
                const zolvane::display::KeyEvent m = zolvane::test::keyEvent('M');
                engine.onKeyDown(&m);
            }
            if (afterLoop.empty() && time > latestBeforeLoop - 1.0f) {
                latestBeforeLoop = std::max(latestBeforeLoop, time);
                // A clock that ran on past the end would never come back.
                if (time > 5.0f)
                    Hook::key(window, glfwKey(zolvane::display::GLFW2_KEY_ESC), Hook::PRESS);
                frameBefore = std::chrono::steady_clock::now();
                return;
            }
            // The loop went back to 0 in this frame, after the one before.
            if (afterLoop.empty())
                sinceTheFrameBefore =
                    std::chrono::duration<float>(std::chrono::steady_clock::now() - frameBefore).count();
            // The effect drew this frame before the pass that calls back here.
            PixelReader pixels(320, 240);
            const zolvane::kelmora::Vector4f code = pixels.at(8, 8);
            afterLoop.push_back(
                Seen{time,
                     EngineTestEffect::decodeTimeCode(static_cast<unsigned char>(code.x * 255.0f + 0.5f),
                                                      static_cast<unsigned char>(code.y * 255.0f + 0.5f)),
                     pixels.at(160, 200)});
            if (time > 0.25f)
                Hook::key(window, glfwKey(zolvane::display::GLFW2_KEY_ESC), Hook::PRESS);
        };
        engine.run();
        EXPECT_FALSE(engine.mMusic.isFinished());
        EXPECT_EQ(engine.finish(), 0);
    }
    // The clock ran up to the end of the music, then started over with it.
    EXPECT_GT(latestBeforeLoop, 3.0f);
    EXPECT_LT(latestBeforeLoop, 4.2f);
    ASSERT_GE(afterLoop.size(), 2u);
    // From 0, not from the start (0.5 s): as far on as the music has played since.
    EXPECT_LE(afterLoop.front().time, sinceTheFrameBefore + zolvane::quarnel::MusicClock::kLeadSeconds);
    for (const Seen& seen : afterLoop)
        EXPECT_NEAR(seen.code, seen.time, 0.006f) << seen.time;
    // The picture moves on with the time: it is not a frame left standing.
    EXPECT_FALSE(zolvane::test::colorNear(afterLoop.front().pixel, afterLoop.back().pixel, 0.01f))
        << afterLoop.front().time << " and " << afterLoop.back().time;

    const std::string bars = dir.read("script/test.Bars.xml");
    EXPECT_NE(bars.find("<time start=\"0\" end=\"25\"/>"), std::string::npos) << bars;
    const std::string setup = dir.read("setup.local.xml");
    EXPECT_NE(setup.find("<music filename=\"tune.wav\" mute=\"on\"/>"), std::string::npos) << setup;
    EXPECT_NE(setup.find("<time start=\"0.50\" loop=\"on\" length=\"3.5\"/>"), std::string::npos) << setup;
}

TEST_F(EngineRun, TheTimeIsTheMusicsThroughAStallOfTheOutputAndTheRunEndsWithIt)
{
    writeTune(12000); // 1.5 s
    dir.write("setup.local.xml", "<demo>\n\t<display width=\"160\" height=\"120\"/>\n"
                                 "\t<music filename=\"tune.wav\" mute=\"off\"/>\n</demo>\n");
    float worst = 0.0f;
    float stalledAt = -1.0f;
    bool stalled = false;
    float latestInTheStall = 0.0f;
    float lastTime = 0.0f;
    std::chrono::steady_clock::time_point stallStart;
    {
        TestEngine engine(true);
        engine.setup(-1.0f);
        EngineTestEffect* effect = addTestEffect(engine);
        effect->afterFrame = [&](int) {
            zolvane::test::pinGLDriver();
            // The time this frame was drawn at against the music heard then.
            lastTime = engine.getTime();
            worst = std::max(worst, std::fabs(lastTime - engine.mMusicTime));
            // From 0.4 s on the output takes nothing for half a second, as a stalled audio
            // thread or a stopped process does, while the frames go on.
            if (stalledAt < 0.0f && lastTime > 0.4f) {
                stalledAt = engine.mMusicTime;
                stallStart = std::chrono::steady_clock::now();
                engine.mMusic.pause(true);
                stalled = true;
            } else if (stalled && std::chrono::steady_clock::now() - stallStart < std::chrono::milliseconds(500)) {
                latestInTheStall = lastTime;
            } else if (stalled) {
                engine.mMusic.pause(false);
                stalled = false;
            }
        };
        LogCapture log;
        engine.run();
        EXPECT_TRUE(engine.mMusic.isFinished());
        EXPECT_TRUE(log.contains("Quarnel; the music ended at 1."));
    }
    EXPECT_GT(stalledAt, 0.0f);
    // The picture waited for the music (which played out the block it had, 16 ms).
    EXPECT_LT(latestInTheStall, stalledAt + zolvane::quarnel::MusicClock::kLeadSeconds + 0.03f);
    EXPECT_LT(worst, zolvane::quarnel::MusicClock::kLeadSeconds + 0.01f);
    EXPECT_NEAR(lastTime, 1.5f, 0.05f);
}

// Asks to stop from inside its own set-up.
class ClosingEffect : public zolvane::quarnel::Effect {
public:
    void setupWithProgress(zolvane::quarnel::EffectProgressUpdate& progress) override
    {
        zolvane::test::pinGLDriver();
        // An edit of its script, made once it was read.
        setSpan(1.0f, 2.0f);
        Hook::close(*static_cast<DisplayGLFW*>(mDisplay));
        progress.update(0.0f);
        reachedEnd = true;
    }
    bool reachedEnd = false;
};

TEST_F(EngineRun, ClosingTheWindowWhileLoadingCancelsTheRun)
{
    dir.write("setup.xml", "<demo><display width=\"320\" height=\"240\"/><music mute=\"nosound\"/></demo>");
    {
        TestEngine engine(true);
        engine.setup(-1.0f);
        engine.registerEffect<ClosingEffect>("closing");
        auto* effect = static_cast<ClosingEffect*>(engine.addEffect("closing", "C"));
        EngineTestEffect* later = addTestEffect(engine);
        engine.run();
        EXPECT_FALSE(effect->reachedEnd);
        EXPECT_FALSE(effect->isSetUp());
        EXPECT_EQ(later->setups, 0);
        EXPECT_TRUE(later->frameTimes.empty());
        EXPECT_TRUE(engine.mLoading);
    }
    // Scripts that were read are saved all the same, those the run changed.
    EXPECT_TRUE(dir.exists("script/closing.C.xml"));
    EXPECT_FALSE(dir.exists("script/test.Bars.xml"));
}

// Makes in its set-up a render target with the texture it draws into and another texture, all
// still off the GPU; in the first frame of the demo draws green into the target and reads its
// texture back. (A shader or its stages made twice keep their GL names: only the sanitizer
// build's assertions see that.)
class TargetEffect : public zolvane::quarnel::Effect {
public:
    static constexpr int kSize = 16;

    void setupWithProgress(zolvane::quarnel::EffectProgressUpdate& progress) override
    {
        zolvane::test::pinGLDriver();
        zolvane::display::Texture::TextureDeclaration decl;
        decl.width = decl.height = kSize;
        decl.useMipmaps = false;
        decl.minification = zolvane::display::Texture::MIN_NEAREST;
        texture = mDisplay->createTexture(decl);
        target = mDisplay->createFBO(kSize, kSize, false);
        target->attach(zolvane::display::FBO::ATTACHMENT_COLOR0, texture);
        other = mDisplay->createTexture(decl);
        if (beforeTheReport)
            beforeTheReport();
        // One report only: no frame of the set-ups shows half the bar, which the walk's first does.
        progress.update(0.0f);
    }
    void renderPass(float, float, float, int pass) override
    {
        if (pass != PASS_COMPOSITE || !drawnGreen.empty())
            return;
        mDisplay->setFBO(target);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        mDisplay->setFBO(nullptr);
        mDisplay->setTexture(texture, 0);
        drawnGreen.resize(kSize * kSize * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, drawnGreen.data());
        mDisplay->setTexture(nullptr, 0);
        if (afterTheFirstFrame)
            afterTheFirstFrame();
    }

    zolvane::display::Texture* texture = nullptr;
    zolvane::display::FBO* target = nullptr;
    zolvane::display::Texture* other = nullptr;
    std::function<void()> beforeTheReport;
    std::function<void()> afterTheFirstFrame;
    // The target's texture as read back after drawing into it.
    std::vector<unsigned char> drawnGreen;
};

// The GL objects of each kind that exist against the resources of that kind on the GPU: a
// resource made twice leaves one more.
struct GLObjects {
    int textures = 0, targets = 0;
    bool operator==(const GLObjects& o) const { return textures == o.textures && targets == o.targets; }
};

std::ostream& operator<<(std::ostream& out, const GLObjects& o)
{
    return out << o.textures << " textures, " << o.targets << " targets";
}

GLObjects countGLObjects()
{
    GLObjects live;
    for (GLuint name = 1; name < 4096; ++name) {
        live.textures += glIsTexture(name) ? 1 : 0;
        live.targets += glIsFramebufferEXT(name) ? 1 : 0;
    }
    return live;
}

GLObjects countResources(const zolvane::display::DisplayGL& display)
{
    GLObjects held;
    for (zolvane::display::Resource* resource : display.getResources()) {
        if (resource->isDisposed())
            continue;
        held.textures += dynamic_cast<zolvane::display::Texture*>(resource) ? 1 : 0;
        held.targets += dynamic_cast<zolvane::display::FBO*>(resource) ? 1 : 0;
    }
    return held;
}

// Sends Alt+Enter in one frame of the loading, so that the window goes full screen in the next.
class ToggleDuringTheLoading : public zolvane::display::Listener {
public:
    // The walk's steps from 0, its middle one, its last one, the fade, and no toggle.
    static constexpr int kMiddle = -1;
    static constexpr int kLast = -2;
    static constexpr int kFade = -3;
    static constexpr int kNever = -4;

    ToggleDuringTheLoading(TestEngine& engine, int step) : engine(engine), step(step) {}
    void onDraw() override
    {
        if (!engine.mLoading || engine.mProgress < 0.5f || sent)
            return;
        // The frame at the end of the set-ups comes before the walk's first step, and each
        // step's frame before the next; the step's own frame toggles, before it restores.
        if (walkFrames == 0)
            steps = countSteps();
        const int toggledStep = step == kMiddle ? steps / 2 : step == kLast ? steps - 1 : step;
        const bool now = step == kFade ? engine.mProgress >= 1.0f : step != kNever && walkFrames == toggledStep;
        ++walkFrames;
        if (now) {
            sent = true;
            DisplayGLFW::TestHook::altEnter(*static_cast<DisplayGLFW*>(getDisplay()));
        }
    }
    // The resources still off the GPU, in the walk's order, less the textures that a render
    // target before them restores.
    int countSteps() const
    {
        std::set<const zolvane::display::Resource*> restored;
        int count = 0;
        for (zolvane::display::Resource* resource : getDisplay()->getResources()) {
            if (!resource->isDisposed() || restored.count(resource) != 0)
                continue;
            ++count;
            if (auto* target = dynamic_cast<zolvane::display::FBO*>(resource))
                for (const zolvane::display::FBO::Attached& attached : target->getAttachments())
                    restored.insert(attached.texture);
        }
        return count;
    }

    TestEngine& engine;
    int step;
    int walkFrames = 0;
    int steps = 0;
    bool sent = false;
};

TEST_F(EngineRun, AltEnterAtAnyMomentOfTheLoadingLeavesEveryResourceMadeOnceAndTheTargetDrawing)
{
    dir.write("setup.xml", "<demo><display width=\"320\" height=\"240\"/><music mute=\"nosound\"/></demo>");
    struct Case {
        const char* when;
        bool inTheSetUp;
        int step;
    };
    const Case cases[] = {
        {"no toggle", false, ToggleDuringTheLoading::kNever},
        {"in the effect's set-up", true, ToggleDuringTheLoading::kNever},
        {"before the first step", false, 0},
        {"before a middle step", false, ToggleDuringTheLoading::kMiddle},
        {"before the last step", false, ToggleDuringTheLoading::kLast},
        {"in the fade", false, ToggleDuringTheLoading::kFade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        TestEngine engine(true);
        engine.setup(-1.0f);
        engine.registerEffect<TargetEffect>("target");
        auto* effect = static_cast<TargetEffect*>(engine.addEffect("target", "T"));
        effect->setSpan(-1.0f, 100.0f);
        ToggleDuringTheLoading toggle(engine, c.step);
        effect->beforeTheReport = [&] {
            DisplayGLFW& window = windowOf(engine);
            toggle.setDisplay(&window);
            if (c.inTheSetUp)
                Hook::altEnter(window);
        };
        GLObjects live, held;
        effect->afterTheFirstFrame = [&] {
            live = countGLObjects();
            held = countResources(*engine.getDisplayGL());
            Hook::key(windowOf(engine), glfwKey(zolvane::display::GLFW2_KEY_ESC), Hook::PRESS);
        };
        engine.run();
        toggle.setDisplay(nullptr);
        EXPECT_EQ(toggle.sent, c.step != ToggleDuringTheLoading::kNever) << toggle.steps << " steps";
        // The effect's three resources (its target may restore its texture), and the editor's
        // font, unless the toggle restored them all first.
        if (!c.inTheSetUp) {
            EXPECT_GE(toggle.steps, 3);
        }
        EXPECT_EQ(live, held) << toggle.steps << " steps";
        ASSERT_EQ(effect->drawnGreen.size(), static_cast<size_t>(TargetEffect::kSize * TargetEffect::kSize * 4));
        for (int pixel : {0, TargetEffect::kSize * TargetEffect::kSize - 1}) {
            const unsigned char* rgba = &effect->drawnGreen[static_cast<size_t>(pixel) * 4];
            EXPECT_EQ(static_cast<int>(rgba[0]), 0) << pixel;
            EXPECT_EQ(static_cast<int>(rgba[1]), 255) << pixel;
        }
    }
}

// Presses keys in its set-up, while the loading screen shows, and calls back in every frame of
// the demo.
class KeysWhileLoadingEffect : public zolvane::quarnel::Effect {
public:
    void setupWithProgress(zolvane::quarnel::EffectProgressUpdate& progress) override
    {
        zolvane::test::pinGLDriver();
        if (duringTheLoading)
            duringTheLoading();
        progress.update(0.0f);
    }
    void renderPass(float, float, float, int pass) override
    {
        if (pass == PASS_UPDATE && inEachFrame)
            inEachFrame();
    }
    std::function<void()> duringTheLoading;
    std::function<void()> inEachFrame;
};

TEST_F(EngineRun, KeysThatPauseSeekOrSetTheStartWaitForTheProgrammeWhileItLoads)
{
    writeTune(24000); // 3 s
    dir.write("setup.xml", "<demo><time start=\"1\"/><display width=\"160\" height=\"120\"/>"
                           "<music filename=\"tune.wav\"/></demo>");
    const float start = 1.0f;
    struct Key {
        const char* name;
        int code;
        int modifier; // held around the presses; 0 for none
    };
    using zolvane::display::GLFW2_KEY_LALT;
    using zolvane::display::GLFW2_KEY_LCTRL;
    const Key keys[] = {
        {"Space", zolvane::display::GLFW2_KEY_SPACE, 0},
        {"Left", zolvane::display::GLFW2_KEY_LEFT, 0},
        {"Right", zolvane::display::GLFW2_KEY_RIGHT, 0},
        {"T", 'T', 0},
        {"Ctrl+T", 'T', GLFW2_KEY_LCTRL},
        {"Alt+T", 'T', GLFW2_KEY_LALT},
    };
    for (const Key& key : keys) {
        // A held key repeats: an odd or an even number of presses.
        for (int presses = 1; presses <= 3; ++presses) {
            SCOPED_TRACE(std::string(key.name) + " x" + std::to_string(presses));
            TestEngine engine(true);
            engine.setup(-1.0f);
            engine.registerEffect<KeysWhileLoadingEffect>("keys");
            auto* effect = static_cast<KeysWhileLoadingEffect*>(engine.addEffect("keys", "K"));
            effect->setSpan(-1.0f, 100.0f);
            bool musicTouched = false;
            std::chrono::steady_clock::time_point keysSent;
            effect->duringTheLoading = [&] {
                DisplayGLFW& window = windowOf(engine);
                if (key.modifier != 0)
                    Hook::key(window, glfwKey(key.modifier), Hook::PRESS);
                for (int i = 0; i < presses; ++i) {
                    Hook::key(window, glfwKey(key.code), i == 0 ? Hook::PRESS : Hook::REPEAT);
                }
                Hook::key(window, glfwKey(key.code), Hook::RELEASE);
                if (key.modifier != 0)
                    Hook::key(window, glfwKey(key.modifier), Hook::RELEASE);
                musicTouched = !engine.mMusic.isFinished(); // it plays, or stands paused
                keysSent = std::chrono::steady_clock::now();
            };
            // The first frame's time and the seconds since the keys (the music can have played
            // no longer since the loading ended), then the time and the music's once the music
            // has played 0.3 s (which takes real time: a frame waits 2 ms).
            float first = -1.0f, sinceTheKeys = -1.0f, time = -1.0f, music = -1.0f;
            int frames = 0;
            effect->inEachFrame = [&] {
                zolvane::test::pinGLDriver();
                if (frames++ == 0) {
                    first = engine.getTime();
                    sinceTheKeys = std::chrono::duration<float>(std::chrono::steady_clock::now() - keysSent).count();
                }
                if (engine.mMusicTime >= start + 0.3f || frames == 2000) {
                    time = engine.getTime();
                    music = engine.mMusicTime;
                    Hook::key(windowOf(engine), glfwKey(zolvane::display::GLFW2_KEY_ESC), Hook::PRESS);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            engine.run();

            EXPECT_FALSE(musicTouched);
            EXPECT_FLOAT_EQ(engine.getStart(), start);
            // The programme starts at the start: not before it (Left, Alt+T), and no further on
            // than the music has played since (Right: 5 s on), however late the frame came.
            EXPECT_GE(first, start);
            EXPECT_LE(first, start + sinceTheKeys + zolvane::quarnel::MusicClock::kLeadSeconds);
            ASSERT_GE(music, start + 0.3f) << "the music did not play";
            EXPECT_NEAR(time, music, 0.05f);
        }
    }
}

// M, O and Ctrl+O act at once while the demo loads; the write-back then keeps them as it keeps
// those pressed while it plays. A run whose keys changed nothing in the end writes nothing, though
// the music's length goes into its time tag.
TEST_F(EngineRun, SetupKeysPressedWhileItLoadsAreWrittenBack)
{
    writeTune(24000); // 3 s
    const std::string setup = "<demo>\n\t<display width=\"160\" height=\"120\"/>\n"
                              "\t<music filename=\"tune.wav\" mute=\"off\"/>\n"
                              "\t<osd show=\"on\" location=\"top\" delay=\"2.00\"/>\n</demo>\n";
    using zolvane::display::GLFW2_KEY_LCTRL;
    struct Case {
        const char* what;
        int code;
        int modifier; // held around the presses; 0 for none
        int presses;
        const char* written; // null: the file stays as it was
    };
    const Case cases[] = {
        {"no key", 0, 0, 0, nullptr},
        {"M", 'M', 0, 1, "<music filename=\"tune.wav\" mute=\"on\"/>"},
        {"M twice", 'M', 0, 2, nullptr},
        // The first shows the bar, the second moves it.
        {"O twice", 'O', 0, 2, "<osd show=\"on\" location=\"middle\" delay=\"2.00\"/>"},
        {"Ctrl+O", 'O', GLFW2_KEY_LCTRL, 1, "<osd show=\"off\" location=\"top\" delay=\"2.00\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(fs::path(dir.path()) / "setup.local.xml");
        dir.write("setup.local.xml", setup);
        {
            TestEngine engine(true);
            engine.setup(-1.0f);
            engine.registerEffect<KeysWhileLoadingEffect>("keys");
            auto* effect = static_cast<KeysWhileLoadingEffect*>(engine.addEffect("keys", "K"));
            effect->setSpan(-1.0f, 100.0f);
            effect->duringTheLoading = [&] {
                DisplayGLFW& window = windowOf(engine);
                if (c.modifier != 0)
                    Hook::key(window, glfwKey(c.modifier), Hook::PRESS);
                for (int i = 0; i < c.presses; ++i) {
                    Hook::key(window, glfwKey(c.code), Hook::PRESS);
                    Hook::key(window, glfwKey(c.code), Hook::RELEASE);
                }
                if (c.modifier != 0)
                    Hook::key(window, glfwKey(c.modifier), Hook::RELEASE);
            };
            effect->inEachFrame = [&] {
                zolvane::test::pinGLDriver();
                Hook::key(windowOf(engine), glfwKey(zolvane::display::GLFW2_KEY_ESC), Hook::PRESS);
            };
            engine.run();
            EXPECT_EQ(engine.finish(), 0);
        }
        const std::string saved = dir.read("setup.local.xml");
        if (c.written == nullptr) {
            EXPECT_EQ(saved, setup);
        } else {
            EXPECT_NE(saved.find(c.written), std::string::npos) << saved;
            EXPECT_NE(saved.find("<time start=\"0.00\" length=\"3\" loop=\"off\"/>"), std::string::npos) << saved;
        }
        EXPECT_FALSE(dir.exists("setup.local.xml.bak"));
    }
}

// Fails its set-up, which the engine runs once the author switches it on while the demo
// plays.
class LateFailingEffect : public zolvane::quarnel::Effect {
public:
    void setup() override { throw zolvane::Exception("File late/scene.q3d not found!"); }
};

// Throws from a key handler, inside GLFW's event callback.
class ThrowingListener : public zolvane::display::Listener {
public:
    int onKeyDown(const zolvane::display::KeyEvent*) override { throw std::runtime_error("the key handler broke"); }
};

// Raises a signal from inside its own set-up, while the loading screen shows.
class SignallingEffect : public zolvane::quarnel::Effect {
public:
    void setupWithProgress(zolvane::quarnel::EffectProgressUpdate& progress) override
    {
        zolvane::test::pinGLDriver();
        std::raise(SIGTERM);
        progress.update(0.0f);
        *reachedEnd = true;
    }
    bool* reachedEnd = nullptr;
};

// The program's whole life, as the demo's main runs it, with a test effect: its status and
// its standard error. during(engine, frame) runs after each drawn frame of the demo.
struct ProgramRun : EngineRun {
    int status = -1;
    std::string errors;
    LogCapture log;

    void run(const std::function<void(zolvane::quarnel::Quarnel&, EngineTestEffect&, int)>& during,
             const std::function<void(zolvane::quarnel::Quarnel&)>& more = nullptr)
    {
        ::testing::internal::CaptureStderr();
        status = zolvane::quarnel::runProgram([&](zolvane::quarnel::Quarnel& engine) {
            engine.registerEffect<EngineTestEffect>("test");
            auto* bars = static_cast<EngineTestEffect*>(engine.addEffect("test", "Bars"));
            bars->afterFrame = [&engine, bars, during](int drawn) {
                zolvane::test::pinGLDriver();
                during(engine, *bars, drawn);
            };
            if (more)
                more(engine);
        });
        errors = ::testing::internal::GetCapturedStderr();
    }

    // The author's edit: Alt+T makes 0 the start (from the setup's 5).
    static void editTheStart(zolvane::quarnel::Quarnel& engine)
    {
        const zolvane::display::KeyEvent altT = zolvane::test::keyEvent('T', zolvane::display::MOD_LALT);
        engine.onKeyDown(&altT);
    }
    bool startWasSaved() const { return dir.read("setup.local.xml").find("<time start=\"0.00\"") != std::string::npos; }
};

const char kPlayingSetup[] = "<demo>\n\t<time start=\"5\" length=\"60\"/>\n\t<display width=\"160\" height=\"120\"/>\n"
                             "\t<music mute=\"nosound\"/>\n</demo>\n";

TEST_F(ProgramRun, FailureWhileItPlaysWritesTheEditsBackFirst)
{
    struct Case {
        const char* what;
        bool fromACallback;
        bool scriptsUnwritable;
        int status;
        const char* errors;
    };
    // (The late set-up alone is a row of the program's own runs.)
    const Case cases[] = {
        {"a key handler", true, false, 1, "the key handler broke\n"},
        // Then some edits are lost after all, which the status says first.
        {"a late set-up, the scripts not writable", false, true, 2,
         "File late/scene.q3d not found!\n"
         "The edits are not all saved: 1 file could not be written, the log says why.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(dir.path()) / "script");
        dir.write("setup.local.xml", kPlayingSetup);
        dir.write("script/late.Late.xml", "<effect>\n\t<option inactive=\"1\" locked=\"0\"/>\n</effect>\n");
        zolvane::quarnel::Effect* late = nullptr;
        ThrowingListener thrower;
        run(
            [&](zolvane::quarnel::Quarnel& engine, EngineTestEffect&, int drawn) {
                if (drawn == 2) {
                    editTheStart(engine);
                    if (c.scriptsUnwritable) {
                        fs::rename(fs::path(dir.path()) / "script", fs::path(dir.path()) / "scripts.kept");
                        dir.write("script", "a file where the scripts' folder was");
                    }
                    if (c.fromACallback) {
                        DisplayGLFW& window = *static_cast<DisplayGLFW*>(engine.getDisplayGL());
                        window.addListener(&thrower);
                        Hook::key(window, glfwKey('K'), Hook::PRESS);
                    } else {
                        late->setInactive(false); // the author switches it on
                    }
                }
                ASSERT_LT(drawn, 3) << "the failure did not end the run";
            },
            [&](zolvane::quarnel::Quarnel& engine) {
                engine.registerEffect<LateFailingEffect>("late");
                late = engine.addEffect("late", "Late");
            });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(startWasSaved()) << dir.read("setup.local.xml");
        if (c.scriptsUnwritable) {
            fs::remove(fs::path(dir.path()) / "script");
            fs::rename(fs::path(dir.path()) / "scripts.kept", fs::path(dir.path()) / "script");
            EXPECT_FALSE(dir.exists("script/test.Bars.xml"));
            continue;
        }
        // The script of an effect nobody changed is not made.
        EXPECT_FALSE(dir.exists("script/test.Bars.xml"));
        // The switch was the author's edit too, though the set-up it caused failed.
        const bool switchedOn = dir.read("script/late.Late.xml").find("<option inactive=\"0\"") != std::string::npos;
        EXPECT_EQ(switchedOn, !c.fromACallback) << dir.read("script/late.Late.xml");
    }
}

TEST_F(ProgramRun, StopSignalsEndTheRunAsEscapeDoes)
{
    // While it runs, the stop signals share one handler, and a file over the size limit or a
    // pipe without a reader fails a write instead of ending the program. One the program was
    // started with ignored (nohup, a job of a script) stays ignored.
    auto handlerOf = [](int signal) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        return now.sa_handler;
    };
    dir.write("setup.local.xml", kPlayingSetup);
    int frames = 0;
    std::vector<void (*)(int)> handlers;
    std::signal(SIGINT, SIG_IGN);
    run([&](zolvane::quarnel::Quarnel& engine, EngineTestEffect&, int drawn) {
        frames = drawn;
        if (drawn == 2) {
            for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE})
                handlers.push_back(handlerOf(signal));
            editTheStart(engine);
            // A closed terminal may send two.
            std::raise(SIGHUP);
            std::raise(SIGHUP);
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(startWasSaved()) << dir.read("setup.local.xml");
    EXPECT_TRUE(log.contains("Quarnel; asked to stop by SIGHUP"));
    ASSERT_EQ(handlers.size(), 5u);
    EXPECT_EQ(handlers[0], SIG_IGN);
    EXPECT_NE(handlers[1], SIG_DFL);
    EXPECT_NE(handlers[1], SIG_IGN);
    EXPECT_EQ(handlers[2], handlers[1]);
    EXPECT_EQ(handlers[3], SIG_IGN);
    EXPECT_EQ(handlers[4], SIG_IGN);
    // The program's handlers are gone with it; the two ignored stay so for the process's
    // last writes.
    EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
    std::signal(SIGINT, SIG_DFL);
    for (int signal : {SIGTERM, SIGHUP})
        EXPECT_EQ(handlerOf(signal), SIG_DFL) << signal;
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGXFSZ), SIG_IGN);

    // During the loading: it ends there, and what was read and not changed is left as it is.
    dir.write("setup.local.xml", kPlayingSetup);
    bool setUpToTheEnd = false;
    run([](zolvane::quarnel::Quarnel&, EngineTestEffect&, int) { FAIL() << "a frame of the demo was drawn"; },
        [&](zolvane::quarnel::Quarnel& engine) {
            engine.registerEffect<SignallingEffect>("signalling");
            static_cast<SignallingEffect*>(engine.addEffect("signalling", "S"))->reachedEnd = &setUpToTheEnd;
        });
    EXPECT_FALSE(setUpToTheEnd);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(log.contains("Quarnel; asked to stop by SIGTERM"));
    EXPECT_FALSE(dir.exists("script/signalling.S.xml"));
    EXPECT_EQ(dir.read("setup.local.xml"), kPlayingSetup);
}

TEST_F(ProgramRun, DumpThatLosesAFrameEndsAsAFailedSave)
{
    dir.write("setup.local.xml", "<demo>\n\t<display width=\"160\" height=\"120\"/>\n"
                                 "\t<dump name=\"blocked/f.png\" fps=\"10\"/>\n\t<osd show=\"on\"/>\n</demo>\n");
    dir.write("blocked", "a file where the frames' folder should be");
    int frames = 0;
    run([&](zolvane::quarnel::Quarnel& engine, EngineTestEffect&, int drawn) {
        frames = drawn;
        // Ctrl+O switches the time bar off: an edit.
        if (drawn == 1) {
            const zolvane::display::KeyEvent ctrlO = zolvane::test::keyEvent('O', zolvane::display::MOD_LCTRL);
            engine.onKeyDown(&ctrlO);
        }
        ASSERT_LT(drawn, 200) << "the dump went on";
    });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors, "The dump stopped, a frame could not be written: Not a directory (blocked/f.000000.png)\n");
    // The edit is written back all the same; the script nobody changed is not made.
    const std::string setup = dir.read("setup.local.xml");
    EXPECT_NE(setup.find("<osd show=\"off\""), std::string::npos) << setup;
    EXPECT_FALSE(dir.exists("script/test.Bars.xml"));
}

// An engine with a real window but no run, for drawing its screens directly.
struct EngineScreen : ::testing::Test {
    TempDir dir;
    TestEngine engine{true};

    EngineScreen()
    {
        engine.mNoSound = true;
        engine.attachDisplay(400, 300);
        zolvane::test::pinGLDriver();
    }
};

TEST_F(EngineScreen, LoadingRingsFillFromTheLeftClockwise)
{
    engine.mFade = 1.0f;
    engine.mProgress = 0.5f;
    engine.drawLoadingScreen();
    PixelReader pixels(400, 300);
    savePicture(pixels, "loading_half.png");

    // The brightest red along a ray of a ring, around its glowing radius (the angle clockwise
    // from the top): the inner colour is exact only at the radius itself.
    auto peak = [](const PixelReader& picture, int ring, float angle) {
        const float centre = (ring - 1) * 0.26f;
        const float radius = ring == 1 ? 0.2f : 0.14f;
        float best = 0.0f;
        for (float r = radius * 0.9f; r <= radius * 1.1f; r += radius * 0.01f) {
            const float x = centre + std::sin(angle) * r * 0.75f;
            const float y = std::cos(angle) * r;
            const int px = static_cast<int>((x + 1.0f) * 200.0f);
            const int py = static_cast<int>((1.0f - y) * 150.0f);
            best = std::max(best, picture.at(px, py).x);
        }
        return best;
    };
    const float degrees = 3.1415927f / 180.0f;
    // Lit side rings glow at 0.2, unlit rings at 0.1; sides facing the middle ring are left out,
    // where the glows add up.
    for (float angle : {0.0f, 180.0f, 270.0f})
        EXPECT_NEAR(peak(pixels, 0, angle * degrees), 0.2f, 0.03f) << "left ring at " << angle;
    for (float angle : {0.0f, 180.0f})
        EXPECT_NEAR(peak(pixels, 1, angle * degrees), 0.1f, 0.03f) << "middle ring at " << angle;
    for (float angle : {20.0f, 90.0f, 160.0f})
        EXPECT_NEAR(peak(pixels, 2, angle * degrees), 0.2f, 0.03f) << "right ring at " << angle;
    for (float angle : {200.0f, 340.0f})
        EXPECT_LT(peak(pixels, 2, angle * degrees), 0.15f) << "right ring at " << angle;
    // Inside a ring nothing is drawn.
    EXPECT_LT(pixels.at(200 - 52, 150).x, 0.05f);

    engine.mProgress = 1.0f;
    engine.drawLoadingScreen();
    PixelReader full(400, 300);
    savePicture(full, "loading_full.png");
    EXPECT_NEAR(peak(full, 1, 0.0f), 1.0f, 0.06f);
    EXPECT_NEAR(peak(full, 1, 200.0f * degrees), 1.0f, 0.06f);
    EXPECT_NEAR(peak(full, 2, 90.0f * degrees), 0.2f, 0.03f);
}

// The time bar over a grey window.
PixelReader drawTimeBar(TestEngine& engine, int location, float length, float start, float musicTime)
{
    engine.mOsdLocation = location;
    engine.mLength = length;
    engine.mStart = start;
    engine.mMusicTime = musicTime;
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    engine.drawOsd();
    return PixelReader(400, 300);
}

TEST_F(EngineScreen, TimeBarShowsTheStartAndTheMusicTime)
{
    const PixelReader pixels = drawTimeBar(engine, 1, 100.0f, 50.0f, 25.0f);
    savePicture(pixels, "timebar.png");

    const int row = 150;
    // Bar: grey darkened by 60 % black.
    EXPECT_NEAR(pixels.at(100, row).x, 0.2f, 0.03f);
    EXPECT_NEAR(pixels.at(100, row - 20).x, 0.5f, 0.03f);
    // Start marker from x = 0.0 (pixel 200), music time marker from x = -0.49 (pixel 102).
    const zolvane::kelmora::Vector4f start = pixels.at(200, row);
    EXPECT_NEAR(start.y, 0.68f, 0.04f);
    EXPECT_NEAR(start.x, 0.08f, 0.04f);
    const zolvane::kelmora::Vector4f now = pixels.at(102, row);
    EXPECT_NEAR(now.x, 0.84f, 0.04f);
    EXPECT_NEAR(pixels.at(106, row).x, 0.2f, 0.03f);
}

TEST_F(EngineScreen, TimeBarWithoutALengthDrawsNoMarkers)
{
    const PixelReader pixels = drawTimeBar(engine, 2, 0.0f, 5.0f, 3.0f);
    const int row = static_cast<int>((1.0f + 0.9313726f) * 150.0f);
    for (int x = 5; x < 395; ++x)
        ASSERT_NEAR(pixels.at(x, row).y, 0.2f, 0.03f) << x;
}

} // namespace
