// Pieces the engine's tests share: an engine whose window is a fake display (or the real one)
// with its fields in reach, and effects that record what the engine asks of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qrn_effect.h"
#include "qrn_quarnel.h"
#include "ts_fake_display.h"

namespace zolvane::test {

// One renderPass call as an effect saw it.
struct PassCall {
    std::string effect;
    int pass;
    float time;
    float step;
    float fraction;
};

// Counts set-ups and renders and appends every pass to a shared list.
class RecordingEffect : public quarnel::Effect {
public:
    void setup() override { ++setups; }
    void render(float, float, float) override { ++renders; }
    void renderPass(float time, float step, float fraction, int pass) override
    {
        if (calls)
            calls->push_back(PassCall{getName(), pass, time, step, fraction});
        if (onPass)
            onPass(time, pass);
        Effect::renderPass(time, step, fraction, pass);
    }

    std::vector<PassCall>* calls = nullptr;
    std::function<void(float, int)> onPass;
    int setups = 0;
    int renders = 0;
};

// The engine with its state open to the tests. Without a real display it runs on a fake one
// that it owns like its window.
class TestEngine : public quarnel::Quarnel {
public:
    explicit TestEngine(bool realDisplay = false) : mRealDisplay(realDisplay) {}

    FakeDisplay* fake() const { return mRealDisplay ? nullptr : static_cast<FakeDisplay*>(mDisplay); }
    // Opens the engine's window (fake or real) without a setup file; returns the fake one.
    FakeDisplay* attachDisplay(int width = 800, int height = 600);

    RecordingEffect* addRecording(const std::string& name, float start, float end,
                                  std::vector<PassCall>* calls = nullptr);

    using Quarnel::enterStage;
    using Quarnel::isOsdDrawn;
    using Quarnel::mAspect;
    using Quarnel::mConsole;
    using Quarnel::mDumpFps;
    using Quarnel::mDumpImage;
    using Quarnel::mFade;
    using Quarnel::mFullscreen;
    using Quarnel::mGui;
    using Quarnel::mHasDisplay;
    using Quarnel::mHeight;
    using Quarnel::mLastTime;
    using Quarnel::mLength;
    using Quarnel::mLoading;
    using Quarnel::mLoop;
    using Quarnel::mLoopMode;
    using Quarnel::mMusic;
    using Quarnel::mMusicFile;
    using Quarnel::mMusicTime;
    using Quarnel::mMuted;
    using Quarnel::mNoSound;
    using Quarnel::mOsdDelay;
    using Quarnel::mOsdLocation;
    using Quarnel::mOsdShow;
    using Quarnel::mOsdShownAt;
    using Quarnel::mPaused;
    using Quarnel::mPauseTime;
    using Quarnel::mProgress;
    using Quarnel::mRunEnded;
    using Quarnel::mSamples;
    using Quarnel::mStart;
    using Quarnel::mTime;
    using Quarnel::mTimer;
    using Quarnel::mTitle;
    using Quarnel::mWidth;
    using Quarnel::mWriter;

protected:
    display::DisplayGL* createDisplay() override;

private:
    bool mRealDisplay;
};

// A key press as the display delivers it.
display::KeyEvent keyEvent(int key, int modifiers = 0);

} // namespace zolvane::test
