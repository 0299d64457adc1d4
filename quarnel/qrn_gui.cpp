/*
 * Builds the editor from the layout file, checks that each required control exists and has the
 * type it is used as, and registers the Gui as callback on the scrollbars, the timeline window and
 * the picker controls. init must run before the per-frame work does anything: the control pointers
 * stay null until then, which is why onDraw checks mScrollbars and mRuler. Each frame onDraw
 * resizes the timeline to its boxes and moves the ruler's two markers to the engine's start and
 * current time. It also folds the latest render time into a running average and reads the
 * joystick. A pause is only recorded here; the engine polls isPauseRequested and acts on it.
 */
#include "qrn_gui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dis_keys.h"
#include "qrn_effect.h"
#include "qrn_quarnel.h"
#include "vlr_layoutstack.h"
#include "vlr_ruler.h"
#include "vlr_scrollbars.h"
#include "vlr_stat.h"
#include "vlr_window.h"
#include "zlv_system.h"

namespace zolvane::quarnel {

namespace {

const char kLayoutFile[] = "layout.xml";

// The margin after the demo's end on the timeline, and after the last box's end.
constexpr float kTimelineMargin = 11.0f;
// Room below the lowest box, where nothing is stacked.
constexpr float kRoomBelowBoxes = Effect::kTitleHeight;

// Frame times are averaged over at least this many milliseconds.
constexpr float kStatisticsPeriod = 100.0f;

// Joystick buttons and axes of the editor.
constexpr int kPauseButton = 0;
constexpr int kScrubButtonA = 5;
constexpr int kScrubButtonB = 7;
constexpr int kScrubBackAxis = 9;
constexpr int kScrubForwardAxis = 11;
constexpr float kScrubSpeed = 0.1f;

} // namespace

// init checks these in order, and require throws on the first one missing, naming it and the
// layout file.
const char* const Gui::kRequiredControls[kRequiredControlCount] =
    {"effects",   "main_ruler", "main_body", "main_window", "main_scrollbars_horisontal",
     "main_stat", "fps",        "picker",    "picker_ok",   "picker_window"};

Gui::Gui(display::DisplayGL* display, Quarnel* engine)
    : mRoot(display), mEngine(engine), mRuler(nullptr), mStat(nullptr), mFps(nullptr), mPauseRequest(false),
      mJoystick(-1), mRenderTime(0.0f), mScrollbars(nullptr), mBody(nullptr), mEffects(nullptr), mTimelineWidth(0.0f),
      mTimeSum(0.0f), mFrameCount(0), mButtons{}
{
}

Gui::~Gui() = default;

float Gui::timelineWidth(float length)
{
    // A 60 s demo gives 60 times kPixelsPerSecond plus the 11-pixel margin.
    return length * Effect::kPixelsPerSecond + kTimelineMargin;
}

velloria::Control* Gui::require(const std::string& id)
{
    velloria::Control* control = mRoot.findControl(id);
    if (control == nullptr)
        throw Exception("Gui::init; the editor layout has no control '%s' (%s)", id.c_str(), kLayoutFile);
    return control;
}

void Gui::init()
{
    mRoot.load(kLayoutFile);
    // Without its style the layout's controls are not loaded: say so, not which one is missing.
    if (!mRoot.getStyleFailure().empty())
        throw Exception("Gui::init; %s", mRoot.getStyleFailure().c_str());
    // This loop checks presence only; the dynamic_casts below check the type of the four controls
    // that are used through a subclass.
    for (const char* id : kRequiredControls)
        require(id);
    if (dynamic_cast<velloria::LayoutStack*>(require("effects")) == nullptr)
        throw Exception("Gui::init; the control 'effects' is no layout stack (%s)", kLayoutFile);
    mRuler = dynamic_cast<velloria::Ruler*>(require("main_ruler"));
    if (mRuler == nullptr)
        throw Exception("Gui::init; the control 'main_ruler' is no ruler (%s)", kLayoutFile);
    mStat = dynamic_cast<velloria::Stat*>(require("main_stat"));
    if (mStat == nullptr)
        throw Exception("Gui::init; the control 'main_stat' is no statistics graph (%s)", kLayoutFile);
    mFps = require("fps");
    mScrollbars = dynamic_cast<velloria::Scrollbars*>(require("main_scrollbars_horisontal"));
    if (mScrollbars == nullptr)
        throw Exception("Gui::init; the control 'main_scrollbars_horisontal' is no scrollbars (%s)", kLayoutFile);
    mEffects = require("effects");
    mBody = require("main_body");
    // A layout that names no anchors for the timeline (an older one) has it span the bottom edge.
    if (auto* timeline = dynamic_cast<velloria::Window*>(require("main_window")); timeline && !timeline->hasAnchors())
        timeline->setAnchors(velloria::Anchor::BOTH, velloria::Anchor::END);

    // Stored once here; fitTimeline uses it as the least width the timeline may have.
    mTimelineWidth = timelineWidth(mEngine->getLength());
    fitTimeline();

    // Registered after the first fit: from now on, events from these controls reach onCallback,
    // which refits the timeline.
    mScrollbars->addCallback(this);
    require("main_window")->addCallback(this);
    require("picker")->addCallback(this);
    require("picker_ok")->addCallback(this);

    display::DisplayGL* display = mRoot.getDisplay();
    // -1 means no joystick, and updateJoystick then returns at once.
    mJoystick = display != nullptr ? display::findFirstJoystick(display->getJoystick()) : -1;
    // Cleared so that no request left from before init pauses the engine.
    mPauseRequest = false;
}

void Gui::onCallback(velloria::Control* source, int)
{
    const std::string id = source->getId();
    // A scroll or a resize of the window may change the visible area, so the timeline is refitted
    // and the source laid out again.
    if (id == "main_scrollbars_horisontal" || id == "main_window") {
        fitTimeline();
        source->layout();
    } else if (id == "picker_ok") {
        if (velloria::Control* window = mRoot.findControl("picker_window"))
            window->setVisible(false);
    }
}

int Gui::onKeyDown(const display::KeyEvent* event)
{
    // "workspace" is optional, so it is looked up with findControl rather than require, and Tab
    // does nothing without it; the key is never consumed (0 in every case).
    if (event->key == display::KEY_TAB) {
        std::printf("key tab\n");
        if (velloria::Control* workspace = mRoot.findControl("workspace"))
            workspace->setVisible(!workspace->isVisible());
    }
    return 0;
}

void Gui::fitTimeline()
{
    // The body holds every box and the ruler the body, so the scrollbars, which measure the
    // ruler, reach every box and track; both fill at least the visible part.
    const kelmora::Rectf view = mScrollbars->getInnerFrame()->getArea();
    const kelmora::Rectf stack = mEffects->getStoredArea();
    float width = mTimelineWidth;
    // Hidden boxes are skipped. Example: stack.x1 20 and a box ending at 900 give 931, which
    // replaces a demo width of 671.
    for (uint32_t i = 0; i < mEffects->getNumChildren(); ++i) {
        velloria::Control* box = mEffects->getChild(i);
        if (box->isVisible())
            width = std::max(width, stack.x1 + box->getStoredArea().x2 + kTimelineMargin);
    }
    const float strip = mRuler->getStripHeight();
    // With stack.y2 300, view height 500 and strip 20, the body is max(300 plus the title height,
    // 480).
    const float bodyHeight = std::max(stack.y2 + kRoomBelowBoxes, view.getHeight() - strip);
    const kelmora::Rectf body = mBody->getStoredArea();
    const kelmora::Rectf ruler = mRuler->getStoredArea();
    // onDraw calls this every frame, so the relayout runs only when a size differs; exact float
    // equality holds because the same computed values were stored last time.
    if (body.getWidth() == width && body.getHeight() == bodyHeight && ruler.getWidth() == width &&
        ruler.getHeight() == strip + bodyHeight)
        return;
    mBody->setArea(body.x1, body.y1, body.x1 + width, body.y1 + bodyHeight);
    // The ruler sits at the origin and spans the strip plus the body, and it is what the
    // scrollbars measure.
    mRuler->setArea(0.0f, 0.0f, width, strip + bodyHeight);
    mScrollbars->layout();
}

void Gui::onDraw()
{
    if (mScrollbars != nullptr)
        fitTimeline();
    if (mRuler != nullptr) {
        // Both markers are in pixels: the times in seconds multiplied by kPixelsPerSecond.
        mRuler->setMarker1(mEngine->getStart() * Effect::kPixelsPerSecond);
        mRuler->setMarker2(mEngine->getTime() * Effect::kPixelsPerSecond);
    }
    updateStatistics();
    updateJoystick();
}

void Gui::updateStatistics()
{
    const float ms = mRenderTime * 1000.0f;
    ++mFrameCount;
    // A render time outside (0, 1000) ms is not added to the sum, but the frame has already been
    // counted.
    if (!(ms > 0.0f && ms < 1000.0f))
        return;
    mTimeSum += ms;
    // A period closes once more than 100 ms has accumulated. Example: 104 ms over 8 frames gives
    // "13.00ms (77 fps)".
    if (mTimeSum > kStatisticsPeriod && mFrameCount > 0) {
        const float average = mTimeSum / static_cast<float>(mFrameCount);
        char caption[64];
        std::snprintf(caption, sizeof caption, "Speed: %.02fms (%.0f fps)", static_cast<double>(average),
                      static_cast<double>(1000.0f / average));
        if (mFps != nullptr)
            mFps->setCaption(caption);
        if (mStat != nullptr)
            mStat->addSample(average);
        // The next period starts empty.
        mTimeSum = 0.0f;
        mFrameCount = 0;
    }
}

void Gui::updateJoystick()
{
    display::DisplayGL* display = mRoot.getDisplay();
    if (mJoystick < 0 || display == nullptr)
        return;
    const display::JoystickSource& joystick = display->getJoystick();
    unsigned char buttons[display::JoystickSource::kMaxButtons];
    float axes[display::JoystickSource::kMaxAxes];
    joystick.getButtons(mJoystick, buttons, display::JoystickSource::kMaxButtons);
    joystick.getAxes(mJoystick, axes, display::JoystickSource::kMaxAxes);

    // The press is detected on an edge: the request is true only on the read where the button goes
    // from up (previous read in mButtons) to down. Holding the button therefore pauses once.
    mPauseRequest = buttons[kPauseButton] != 0 && mButtons[kPauseButton] == 0;
    // While either scrub button is held, the time moves each frame by the forward axis minus the
    // back axis, times 0.1. Axes at 1 and 0 give +0.1 s per frame.
    if (buttons[kScrubButtonA] != 0 || buttons[kScrubButtonB] != 0)
        mEngine->seek(mEngine->getTime() + (axes[kScrubForwardAxis] - axes[kScrubBackAxis]) * kScrubSpeed);
    // Kept for the next read's edge test.
    std::memcpy(mButtons, buttons, sizeof mButtons);
}

} // namespace zolvane::quarnel
