#include "qrn_quarnel.h"

#include "am_imagescale.h"
#include "am_videofile.h"
#include "dis_display_glfw.h"
#include "dis_keys.h"
#include "qrn_effect.h"
#include "qrn_gui.h"
#include "qrn_stopsignals.h"
#include "zlv_system.h"

#include <cstdio>

namespace zolvane::quarnel {

// The engine's log sink lives in a unit of its own so that test programs can bring theirs;
// naming it here, in an object no build may drop, pulls it into every program that runs the
// engine and has no sink of its own.
extern void (*const gEngineLogSink)(const LogRecord&);
void (*const gEngineLogSink)(const LogRecord&) = &zolvane::writeLogRecord;

Quarnel::Quarnel()
    : mLoading(false), mProgress(0.0f), mFade(0.0f), mDisplay(nullptr), mLoopMode(display::LOOP_FREE), mGui(nullptr),
      mNoSound(false), mMuted(false), mLength(500.0f), mStage(Stage::Constructed), mHasDisplay(false), mLoop(false),
      mPaused(false), mStart(0.0f), mLastTime(0.0f), mMusicTime(0.0f), mTime(0.0f), mPauseTime(0.0f),
      mFullscreen(false), mAspect(-1.0f), mHeight(0), mWidth(0), mSamples(0), mOsdShow(true), mOsdLocation(OSD_TOP),
      mOsdDelay(2.0f), mOsdShownAt(-100.0f), mWriter(nullptr), mDumpFps(60.0f), mConsole(false), mRunEnded(false),
      mUnsavedFiles(0)
{
}

void Quarnel::registerEffect(const std::string& type, EffectFactoryBase* factory)
{
    auto found = mFactories.find(type);
    if (found != mFactories.end() && found->second != factory)
        mReplacedFactories.push_back(found->second);
    mFactories[type] = factory;
}

Effect* Quarnel::addEffect(const std::string& type, const std::string& name)
{
    auto found = mFactories.find(type);
    if (found == mFactories.end() || found->second == nullptr) {
        ZLV_LOG("log", "app", "Effect %s not found.", type.c_str());
        return nullptr;
    }
    Effect* effect = found->second->create();
    if (effect == nullptr) {
        ZLV_LOG("log", "app", "Effect %s not found.", type.c_str());
        return nullptr;
    }
    effect->setEffectType(type);
    effect->setName(name);
    effect->setSpan(0.0f, 10.0f);
    mEffects.push_back(effect);
    return effect;
}

display::DisplayGL* Quarnel::createDisplay()
{
    return display::DisplayGLFW::create();
}

void Quarnel::seek(float time)
{
    if (time < 0.0f)
        time = 0.0f;
    if (!mNoSound) {
        mMusic.setPosition(time);
        time = mMusic.getPosition();
        mLastTime = time;
    }
    mTimer.setTime(time);
    if (mPaused)
        mPauseTime = time;
    mOsdShownAt = time;
    // Until the next frame reads the clock, keys go on from the time sought: five Left presses
    // in one frame go back five steps, and P prints where the seek went. A dump's clock is
    // its own.
    if (mWriter == nullptr) {
        mTime = time;
        mMusicTime = time;
    }
}

void Quarnel::updateTime()
{
    if (mWriter != nullptr) {
        mTime += 1.0f / mDumpFps;
        return;
    }
    if (mNoSound) {
        mTime = mPaused ? mPauseTime : mTimer.getTime();
        mMusicTime = mTime;
        return;
    }
    mMusicTime = mMusic.getPlayedPosition();
    // The music is the time: a stopwatch of its own would part from it whenever the process
    // or the output is held up, or the output runs at a speed of its own. Muted, the music
    // still plays (at no volume) and still leads.
    if (!mPaused)
        mTimer.setTime(mMusicClock.follow(mTimer.getTime(), mMusicTime, MusicClock::now()));
    mTime = mPaused ? mPauseTime : mTimer.getTime();
}

bool Quarnel::hasReachedTheLength(float time) const
{
    // A setup without a length gives the demo no end of its own.
    return mLength > 0.0f && time >= mLength;
}

bool Quarnel::hasDumpReachedTheEnd() const
{
    // At the length itself no effect that ends with the demo is active any more (spans are
    // open at both ends), so that frame is the first one left out.
    return mWriter != nullptr && hasReachedTheLength(mTime);
}

bool Quarnel::hasSilentPlayReachedTheEnd() const
{
    return mNoSound && mWriter == nullptr && !mPaused && hasReachedTheLength(mTimer.getTime());
}

void Quarnel::endRun(const char* reason)
{
    if (!mRunEnded)
        ZLV_LOG("log", "app", "%s", reason);
    mRunEnded = true;
}

bool Quarnel::isStopRequested()
{
    const int signal = StopSignals::getRequest();
    if (signal == 0)
        return false;
    const std::string reason = std::string("Quarnel; asked to stop by ") + StopSignals::getName(signal);
    endRun(reason.c_str());
    return true;
}

bool Quarnel::isOsdDrawn() const
{
    return (mOsdShow && mOsdShownAt + mOsdDelay > mMusicTime) || mWriter != nullptr;
}

void Quarnel::onDraw()
{
    if (mLoading) {
        drawLoadingScreen();
        return;
    }

    if (mGui != nullptr && mGui->isPauseRequested()) {
        display::KeyEvent space;
        space.key = display::KEY_SPACE;
        onKeyDown(&space);
    }

    // The end of the music is a normal end: this frame is drawn, then the loop stops and the
    // edits are written back as on Escape. Without music the timer stands in for it. Looping
    // starts the programme over as a seek to 0 does: music, clock and time bar together.
    const bool musicEnded = !mNoSound && mMusic.isFinished();
    const bool ended = musicEnded || hasSilentPlayReachedTheEnd();
    if (ended && mLoop)
        seek(0.0f);

    updateTime();
    if (ended && !mLoop) {
        char reason[96];
        std::snprintf(reason, sizeof reason, "Quarnel; the %s at %.2f s",
                      musicEnded ? "music ended" : "demo reached its end", static_cast<double>(mTime));
        endRun(reason);
    }
    if (hasDumpReachedTheEnd()) {
        // A dump renders the demo once: from its length on no effect draws, and every further
        // frame would be one more empty file. The loop ends as at the end of the music.
        endRun("Quarnel; the dump reached the end of the demo");
        return;
    }
    const float t0 = mDisplay != nullptr ? mDisplay->getTime() : 0.0f;

    for (int pass = Effect::PASS_UPDATE; pass < Effect::PASS_COUNT; ++pass) {
        for (Effect* effect : mEffects) {
            if (effect->isInactive())
                continue;
            if (!effect->isSetUp()) {
                effect->setup();
                effect->setSetUp(true);
            }
            const float start = effect->getStart();
            const float end = effect->getEnd();
            if (start < mTime && mTime < end) {
                const float local = mTime - start;
                effect->updatePlugins(local);
                effect->renderPass(local, mTime - mLastTime, local / (end - start), pass);
            }
        }
    }
    mLastTime = mTime;

    if (mGui != nullptr && mDisplay != nullptr)
        mGui->setRenderTime(mDisplay->getTime() - t0);

    if (mWriter != nullptr)
        captureFrame();

    if (isOsdDrawn() && mDisplay != nullptr) {
        mDisplay->resetState();
        drawOsd();
    }
}

void Quarnel::captureFrame()
{
    if (mDisplay == nullptr || mDumpImage.isNull())
        return;
    const display::WindowMode mode = mDisplay->getWindowMode();
    if (mDumpImage->getWidth() == mode.width && mDumpImage->getHeight() == mode.height) {
        mDisplay->getScreenShot(mDumpImage);
        mScaledFromWidth = mScaledFromHeight = 0;
    } else {
        // Every frame of a dump has the size it started with, or a video encoder cannot take the
        // sequence: a window resized or toggled to full screen meanwhile (which shows the frame
        // stretched over it) is scaled back.
        if (mWindowShot.isNull())
            mWindowShot = am::Image(new am::ImageObject(0, 0, nullptr, nullptr, std::string()));
        if (mWindowShot->getWidth() != mode.width || mWindowShot->getHeight() != mode.height)
            mWindowShot->resize(mode.width, mode.height);
        mDisplay->getScreenShot(mWindowShot);
        am::scalePixels(mWindowShot->getData(), mode.width, mode.height, mDumpImage->getWriteData(),
                        mDumpImage->getWidth(), mDumpImage->getHeight());
        if (mode.width != mScaledFromWidth || mode.height != mScaledFromHeight) {
            ZLV_LOG("warning", "app", "Quarnel; the window is %dx%d while dumping: the frames stay %dx%d, scaled",
                    mode.width, mode.height, mDumpImage->getWidth(), mDumpImage->getHeight());
            mScaledFromWidth = mode.width;
            mScaledFromHeight = mode.height;
        }
    }
    mWriter->writeFrame();
    // Frames after a hole are of no use: the dump ends, as a failed save.
    if (!mWriter->getFailure().empty())
        endRun("Quarnel; the dump stopped at a frame that could not be written");
}

} // namespace zolvane::quarnel
