// GUI fixtures: a font of fixed glyph widths, a GUI on a fake (or real) display with its
// files in a temporary directory, input helpers, a recording callback and pixel read-back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "am_archivemanager.h"
#include "km_rect.h"
#include "km_vector4.h"
#include "ts_fake_display.h"
#include "ts_temp_dir.h"
#include "vlr_control.h"
#include "vlr_events.h"
#include "vlr_velloria.h"

namespace zolvane::test {

// Every glyph of the test font advances this far; its cells are this high.
constexpr float kTestGlyphWidth = 8.0f;
constexpr float kTestFontHeight = 16.0f;
// The renderer sets the space to this width.
constexpr float kTestSpaceWidth = 3.0f;

// A 256 x 256 PNG of 16 x 16 cells; every cell but the space inks columns 0 to 6 of rows
// 2 to 13 in red, so every glyph is kTestGlyphWidth wide.
std::string makeTestFontPng();

// A GUI with its archive in a fresh temporary directory that holds the test font under the
// default font name. Without a display of its own it runs on a fake 800 x 600 one.
class GuiHarness {
public:
    explicit GuiHarness(display::DisplayGL* display = nullptr);
    ~GuiHarness();
    GuiHarness(const GuiHarness&) = delete;
    GuiHarness& operator=(const GuiHarness&) = delete;

    TempDir& dir() { return mDir; }
    am::ArchiveManager& archive() { return mArchive; }
    display::DisplayGL* display() { return mDisplay; }
    // Null when the harness runs on a real display.
    FakeDisplay* fake() { return mFake.get(); }
    velloria::Velloria& gui() { return *mGui; }
    velloria::Workspace& workspace() { return *mGui->getWorkspace(); }

    void write(const std::string& name, const std::string& text) { mDir.write(name, text); }
    // Writes "style.xml" (when given) and "layout.xml" and loads the layout. A layout text
    // without a root of its own is wrapped in <velloria><workspace style="style.xml">.
    void load(const std::string& layout, const std::string& style = std::string());
    // Loads an empty workspace, so the renderer has its font.
    void loadEmpty() { load("<child/>"); }

    // Input as the display delivers it (the pointer position is remembered for keys). A press
    // or release away from the pointer first moves it there, as the display reports motion
    // before the button.
    int mouseDown(float x, float y, int button = 0, bool doubleClick = false);
    int mouseUp(float x, float y, int button = 0);
    int mouseMove(float x, float y);
    int wheel(float delta);
    int keyDown(int key);
    int keyUp(int key);
    int charDown(int character);
    // A press and a release at one point.
    void click(float x, float y, int button = 0);

    template <typename T>
    T* find(const std::string& id)
    {
        return dynamic_cast<T*>(mGui->findControl(id));
    }

private:
    void fill(display::Event& event) const;

    TempDir mDir;
    am::ArchiveManager mArchive;
    std::unique_ptr<FakeDisplay> mFake;
    display::DisplayGL* mDisplay;
    std::unique_ptr<velloria::Velloria> mGui;
    float mPointerX = 0.0f;
    float mPointerY = 0.0f;
};

// A plain control that records the events routed to it (after the base routing, so the
// position is local) and can run a hook on each; its destructor can report itself.
class ProbeControl : public velloria::Control {
public:
    struct Seen {
        std::string name;
        kelmora::Vector2f entry;    // as handed to this control
        kelmora::Vector2f position; // after the base routing made it local
        kelmora::Vector2f absolutePosition;
        std::string command;
        int button;
        int key;
    };

    explicit ProbeControl(const std::string& id = "probe");
    ProbeControl(const std::string& id, float x1, float y1, float x2, float y2);
    ~ProbeControl() override;
    velloria::Control* create() override { return new ProbeControl(); }
    int handleEvent(velloria::Event& event) override;

    // The names seen, without the "reset" waves.
    std::vector<std::string> names() const;
    bool saw(const std::string& name) const;

    std::vector<Seen> seen;
    int result = 0;                                // returned for every event but "reset"
    std::function<void(velloria::Event&)> onEvent; // runs after the base routing
    std::vector<std::string>* deaths = nullptr;    // receives the id on destruction
};

// Records what a control reports.
class RecordingCallback : public velloria::Callback {
public:
    void onCommand(velloria::Control* source, std::string command) override;
    void onCallback(velloria::Control* source, int code) override;

    // The notification codes alone, in the order they came.
    std::vector<int> codeList() const;

    std::vector<std::pair<velloria::Control*, int>> codes;
    std::vector<std::pair<velloria::Control*, std::string>> commands;
};

// Pixels of the current GL framebuffer (back buffer), rows top-down, RGBA.
class PixelReader {
public:
    // Reads the whole viewport of a window of that size.
    PixelReader(int width, int height);
    // GUI coordinates: origin top-left, y down.
    kelmora::Vector4f at(int x, int y) const;
    uint32_t rgba(int x, int y) const;
    // Writes the picture as a PNG file (for looking at it while developing).
    void savePng(const std::string& path) const;

    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mPixels; // rows top-down
};

// What a call prints on standard output; the capture ends even when the call throws.
template <typename Call>
std::string captureStdout(Call&& call)
{
    testing::internal::CaptureStdout();
    try {
        call();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

// The rectangle has exactly these corners; the failure message names both.
testing::AssertionResult rectIs(const kelmora::Rectf& r, float x1, float y1, float x2, float y2);

// True when every channel differs by at most tolerance (0 to 1).
bool colorNear(const kelmora::Vector4f& a, const kelmora::Vector4f& b, float tolerance = 0.02f);

} // namespace zolvane::test
