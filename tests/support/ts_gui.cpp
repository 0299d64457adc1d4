/*
 * Provides helpers for GUI tests. GuiHarness sets up the GUI on a given display, or on its own
 * FakeDisplay when given none. It writes a generated font image and the layout files into mDir,
 * serves them through mArchive, and sends synthetic input to the GUI while tracking the pointer
 * position. ProbeControl and RecordingCallback record what the GUI delivers to them. PixelReader
 * copies the GL back buffer top row first so tests can check pixels. rectIs and colorNear are
 * comparisons for assertions.
 */
#include "ts_gui.h"

#include <GL/glew.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "dis_events.h"
#include "ts_image_writer.h"
#include "vlr_workspace.h"

namespace zolvane::test {

// Builds a 256x256 PNG with colour type 2 (RGB) laid out as a 16x16 grid of 16-pixel cells.
// Character code c uses column c%16 and row c/16. For example, 65 gives cellX 16 and cellY 64.
// Each glyph is a solid block spanning x 0..6 and y 2..13 of its cell, drawn in the red channel
// only.
std::string makeTestFontPng()
{
    PngSpec spec;
    spec.width = 256;
    spec.height = 256;
    spec.colorType = 2;
    spec.samples.assign(256 * 256 * 3, 0);
    for (int c = 0; c < 256; ++c) {
        // Skipping code 32 leaves the space glyph blank.
        if (c == 32)
            continue;
        const int cellX = (c % 16) * 16;
        const int cellY = (c / 16) * 16;
        for (int y = 2; y <= 13; ++y) {
            for (int x = 0; x <= 6; ++x)
                spec.samples[((cellY + y) * 256 + cellX + x) * 3] = 255;
        }
    }
    return makePng(spec);
}

// With a null display, the harness owns a FakeDisplay through mFake. The font must be in the
// archive, and the archive must be set on the display, before the GUI is built on that display.
GuiHarness::GuiHarness(display::DisplayGL* display) : mDisplay(display)
{
    if (!mDisplay) {
        mFake = std::make_unique<FakeDisplay>();
        mDisplay = mFake.get();
    }
    mDir.write("fonthelvete2.png", makeTestFontPng());
    mArchive.addArchive(mDir.path());
    mDisplay->setArchive(&mArchive);
    mGui = std::make_unique<velloria::Velloria>(mDisplay);
}

// Destroys the GUI first so nothing reaches the archive through the display after it is detached;
// mArchive is a member and outlives this call.
GuiHarness::~GuiHarness()
{
    mGui.reset();
    mDisplay->setArchive(nullptr);
}

// Wraps a bare fragment, so "<button/>" with a style becomes <velloria><workspace
// style="style.xml"><button/></workspace></velloria>. Text that already contains "<velloria" is
// used as given, and the style file is still written.
void GuiHarness::load(const std::string& layout, const std::string& style)
{
    std::string text = layout;
    if (text.find("<velloria") == std::string::npos) {
        text = std::string("<velloria><workspace") + (style.empty() ? "" : " style=\"style.xml\"") + ">" + layout +
               "</workspace></velloria>";
    }
    if (!style.empty())
        mDir.write("style.xml", style);
    mDir.write("layout.xml", text);
    mGui->load("layout.xml");
}

// The relative position divides by the current window size, so pointer (400, 300) in an 800x600
// window gives (0.5, 0.5).
void GuiHarness::fill(display::Event& event) const
{
    event.position = kelmora::Vector2f(mPointerX, mPointerY);
    const display::WindowMode mode = mDisplay->getWindowMode();
    event.relativePosition = kelmora::Vector2f(mPointerX / static_cast<float>(mode.width),
                                               mPointerY / static_cast<float>(mode.height));
}

// A press at a new point first sends a move, so the GUI sees the pointer arrive before the button
// goes down. The return value is the GUI's result bits.
int GuiHarness::mouseDown(float x, float y, int button, bool doubleClick)
{
    if (x != mPointerX || y != mPointerY)
        mouseMove(x, y);
    display::MouseButtonEvent event;
    fill(event);
    event.button = button;
    event.doubleClick = doubleClick;
    return mGui->onMouseDown(&event);
}

int GuiHarness::mouseUp(float x, float y, int button)
{
    if (x != mPointerX || y != mPointerY)
        mouseMove(x, y);
    display::MouseButtonEvent event;
    fill(event);
    event.button = button;
    return mGui->onMouseUp(&event);
}

int GuiHarness::mouseMove(float x, float y)
{
    display::MouseMoveEvent event;
    // movement is old minus new, so going from (10, 10) to (15, 12) gives (-5, -2).
    event.movement = kelmora::Vector2f(mPointerX - x, mPointerY - y);
    // Updated before fill so the event carries the new position.
    mPointerX = x;
    mPointerY = y;
    fill(event);
    return mGui->onMouseMove(&event);
}

// The wheel goes through a MouseMoveEvent at the current pointer and does not move it.
int GuiHarness::wheel(float delta)
{
    display::MouseMoveEvent event;
    fill(event);
    event.wheelDelta = delta;
    return mGui->onMouseWheel(&event);
}

int GuiHarness::keyDown(int key)
{
    display::KeyEvent event;
    fill(event);
    event.key = key;
    return mGui->onKeyDown(&event);
}

int GuiHarness::keyUp(int key)
{
    display::KeyEvent event;
    fill(event);
    event.key = key;
    return mGui->onKeyUp(&event);
}

int GuiHarness::charDown(int character)
{
    display::CharEvent event;
    fill(event);
    event.character = character;
    return mGui->onCharDown(&event);
}

// mouseUp finds the pointer already moved by mouseDown, so a click sends at most one move.
void GuiHarness::click(float x, float y, int button)
{
    mouseDown(x, y, button);
    mouseUp(x, y, button);
}

ProbeControl::ProbeControl(const std::string& id)
{
    mId = id;
    mType = "probe";
}

ProbeControl::ProbeControl(const std::string& id, float x1, float y1, float x2, float y2) : ProbeControl(id)
{
    setArea(x1, y1, x2, y2);
}

// When deaths is set, the id is appended on destruction so a test can see when the GUI freed the
// probe; the list must outlive the probe.
ProbeControl::~ProbeControl()
{
    if (deaths)
        deaths->push_back(mId);
}

// entry is kept before the base handler runs, so the record holds the position both before and
// after routing. "reset" events are not recorded. A non-zero result replaces the routed result.
int ProbeControl::handleEvent(velloria::Event& event)
{
    const kelmora::Vector2f entry = event.position;
    const int routed = velloria::Control::handleEvent(event);
    if (event.name == "reset")
        return routed;
    seen.push_back({event.name, entry, event.position, event.absolutePosition, event.command, event.button, event.key});
    if (onEvent)
        onEvent(event);
    return result != 0 ? result : routed;
}

std::vector<std::string> ProbeControl::names() const
{
    std::vector<std::string> out;
    for (const Seen& s : seen)
        out.push_back(s.name);
    return out;
}

bool ProbeControl::saw(const std::string& name) const
{
    for (const Seen& s : seen) {
        if (s.name == name)
            return true;
    }
    return false;
}

void RecordingCallback::onCommand(velloria::Control* source, std::string command)
{
    commands.emplace_back(source, command);
}

void RecordingCallback::onCallback(velloria::Control* source, int code)
{
    codes.emplace_back(source, code);
}

// Keeps only the codes, in arrival order, and drops the sources.
std::vector<int> RecordingCallback::codeList() const
{
    std::vector<int> list;
    for (const auto& entry : codes)
        list.push_back(entry.second);
    return list;
}

// Needs a current GL context. glFinish waits for pending drawing, and pack alignment 1 keeps rows
// at exactly width*4 bytes. GL returns the bottom row first, so the rows are flipped; with height
// 600, GL row 0 becomes y 599.
PixelReader::PixelReader(int width, int height) : mWidth(width), mHeight(height)
{
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    mPixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy(bottomUp.begin() + static_cast<long>((height - 1 - y) * row),
                  bottomUp.begin() + static_cast<long>((height - y) * row),
                  mPixels.begin() + static_cast<long>(y * row));
    }
}

// Packs red into the high byte and alpha into the low byte, so (255, 0, 0, 255) gives 0xFF0000FF.
uint32_t PixelReader::rgba(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        throw std::out_of_range("PixelReader: outside the window");
    const uint8_t* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Scales each byte to 0..1, so 128 gives about 0.502.
kelmora::Vector4f PixelReader::at(int x, int y) const
{
    const uint32_t v = rgba(x, y);
    return kelmora::Vector4f(((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f,
                             (v & 255) / 255.0f);
}

void PixelReader::savePng(const std::string& path) const
{
    PngSpec spec;
    spec.width = mWidth;
    spec.height = mHeight;
    // PNG colour type 6 is RGBA, which matches the four bytes per pixel in mPixels.
    spec.colorType = 6;
    spec.samples = mPixels;
    // Opaque, so a viewer shows the colours rather than the framebuffer's alpha.
    for (size_t i = 3; i < spec.samples.size(); i += 4)
        spec.samples[i] = 255;
    const std::string bytes = makePng(spec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares exactly, with no tolerance; the failure message prints both rectangles.
testing::AssertionResult rectIs(const kelmora::Rectf& r, float x1, float y1, float x2, float y2)
{
    if (r.x1 == x1 && r.y1 == y1 && r.x2 == x2 && r.y2 == y2)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ") is not ("
                                       << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ")";
}

// Each of the four components must lie within tolerance, inclusive.
bool colorNear(const kelmora::Vector4f& a, const kelmora::Vector4f& b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}

} // namespace zolvane::test
