#include "qrn_quarnel.h"

#include "dis_keys.h"
#include "zlv_system.h"

namespace zolvane::quarnel {

namespace {

constexpr int kKeyM = 77;
constexpr int kKeyO = 79;
constexpr int kKeyP = 80;
constexpr int kKeyQ = 81;
constexpr int kKeyT = 84;

// Seconds Left and Right jump.
constexpr float kSeekStep = 5.0f;

} // namespace

void Quarnel::togglePause()
{
    mPaused = !mPaused;
    if (!mNoSound)
        mMusic.pause(mPaused);
    if (mPaused) {
        // The picture stands at the last frame's time, which the music has played past by the
        // time the key comes (a frame's time and the block in the device): it goes back there,
        // so that both stand at one time and resume from it together.
        seek(mTime);
    } else {
        mTimer.setTime(mPauseTime);
    }
    mOsdShownAt = mTime;
}

bool Quarnel::onClockKey(const display::KeyEvent* event)
{
    switch (event->key) {
    case display::KEY_LEFT:
        seek(mTime - kSeekStep);
        return true;
    case display::KEY_RIGHT:
        seek(mTime + kSeekStep);
        return true;
    case display::KEY_SPACE:
        togglePause();
        return true;
    case kKeyT:
        if (event->isCtrlDown()) {
            mStart = mMusicTime;
        } else if (event->isAltDown()) {
            mStart = 0.0f;
            seek(mStart);
        } else {
            seek(mStart);
        }
        mOsdShownAt = mTime;
        return true;
    default:
        return false;
    }
}

int Quarnel::onKeyDown(const display::KeyEvent* event)
{
    // While the demo loads there is no time of the programme to pause, seek or take as the
    // start: once loaded, run starts the picture and the music together at the start. The
    // clock keys then do nothing; the others act at once.
    if (!mLoading && onClockKey(event))
        return 0;
    switch (event->key) {
    case display::KEY_ESC:
    case kKeyQ:
        return display::RESULT_QUIT;
    case kKeyP:
        ZLV_LOG("log", "app", "%f\n", static_cast<double>(mTime));
        // With music, the position heard at this frame beside it: the two should agree.
        if (!mNoSound)
            ZLV_LOG("log", "app", "music %f\n", static_cast<double>(mMusicTime));
        break;
    case kKeyM:
        mMuted = !mMuted;
        if (!mNoSound)
            mMusic.setMute(mMuted);
        break;
    case kKeyO:
        if (event->isCtrlDown()) {
            mOsdShow = !mOsdShow;
        } else {
            if (mOsdShownAt + mOsdDelay > mTime)
                mOsdLocation = (mOsdLocation + 1) % 3;
            mOsdShownAt = mTime;
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace zolvane::quarnel
