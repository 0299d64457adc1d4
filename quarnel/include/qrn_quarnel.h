// The engine: setup file, effect registry and list, demo clock, the eight passes per frame,
// loading phase, keys, time bar and frame dump.
//
// One Quarnel lives per process; runProgram below drives its whole life. Its parts, by file
// of quarnel/:
//   qrn_program.cpp   runProgram: setup, the caller's effects, run, the write-back, the exit
//                     status and the one line on standard error
//   qrn_setup.cpp     the steps between the engine's stages, the setup file (read, applied,
//                     written back), open, openDisplay, openMusic, run (window, music,
//                     scripts, editor, loading, frame loop), finish and the release of what
//                     the engine holds
//   qrn_main.cpp      the effect registry and list, the clock (updateTime, seek) and onDraw:
//                     the eight passes (Effect::Pass) over the active effects, then the frame
//                     capture of a dump and the time bar
//   qrn_loading.cpp   the loading phase: every effect's set-up with its progress screen
//   qrn_keys.cpp      the keys: quit, pause, seek, start time, mute, time bar, print the
//                     time (Tab for the editor is the editor's own, in qrn_gui.cpp)
//   qrn_timebar.cpp   the time bar drawn over the frame
//   qrn_gui.cpp       the editor window (Gui, qrn_gui.h) that run creates and onDraw feeds
//   qrn_logsink.cpp   the log sink: one line per message on standard output
// The effect base is qrn_effect.h, its tracks qrn_plugin.h and the files named after them; the
// music player is qrn_music.h.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "am_archivemanager.h"
#include "am_image.h"
#include "dis_displaygl.h"
#include "dis_timer.h"
#include "qrn_authorfile.h"
#include "qrn_effectfactory.h"
#include "qrn_music.h"

namespace zolvane::am {
class VideoFile;
}

namespace zolvane::xml {
class XmlNode;
}

namespace zolvane::quarnel {

class Effect;
class Gui;
class ValueReader;

class Quarnel : public display::Listener {
public:
    // Time bar places.
    enum OsdLocation { OSD_TOP = 0, OSD_MIDDLE = 1, OSD_BOTTOM = 2 };

    // The engine's life. It only moves on, along the steps enterStage allows: Constructed to
    // SetUp to Playing to Finished, SetUp to Finished (a run that ended before its frame loop),
    // and Constructed or SetUp to Abandoned.
    enum class Stage {
        // Nothing read: there is nothing to write back.
        Constructed,
        // The setup file was read and applied: the end writes it back.
        SetUp,
        // The frame loop was reached: from then on the author may have edited the demo, and
        // a failure writes the edits back too.
        Playing,
        // Written back, once.
        Finished,
        // A failure before the frame loop: nothing is written back.
        Abandoned
    };

    Quarnel();
    // Writes back as finish does unless that ran or the run was abandoned, then releases the
    // editor, the effects and the display.
    ~Quarnel() override;

    // Reads "setup.local.xml", else "setup.xml"; only the first successful call reads, and
    // none after the engine was abandoned.
    void setup(float aspect);

    // A later registration under the same key replaces the factory; the engine keeps both.
    void registerEffect(const std::string& type, EffectFactoryBase* factory);
    template <typename T>
    void registerEffect(const std::string& type)
    {
        registerEffect(type, new EffectFactory<T>());
    }
    // Null (and a log line) for an unregistered type.
    Effect* addEffect(const std::string& type, const std::string& name);

    // Window, music, scripts, editor, loading and the frame loop; returns when it ends, also
    // when the music ends without looping.
    void run();
    void open();
    void openDisplay(int width, int height, bool fullscreen, const std::string& title);
    void openMusic(const std::string& fileName);
    // Writes "setup.local.xml" and the scripts that were read; the number of files that could
    // not be written (each logged with its cause).
    int saveSetup();

    // The end of a run, also of one that failed once it played: waits for the frames of a dump
    // still being written, then writes a setup that was read back, once. The number of files
    // not written.
    int finish();
    // After a failure before the frame loop: nothing is written back, now or at the engine's
    // destruction. Refused once the demo played or the run finished.
    void abandon() { enterStage(Stage::Abandoned); }
    // The frame loop was reached and the run has not finished yet.
    bool hasStartedPlaying() const { return mStage == Stage::Playing; }
    Stage getStage() const { return mStage; }
    // After finish: empty when every frame of a dump was written (or there was no dump),
    // otherwise why the first one that was not failed and its name in brackets.
    const std::string& getDumpFailure() const { return mDumpFailure; }

    float getTime() const { return mTime; }
    float getStart() const { return mStart; }
    float getLength() const { return mLength; }
    // Music, timer and time bar to the time (from 0 on). Until the next frame reads the clock,
    // getTime is that time (a dump's clock counts frames instead), so that keys handled in one
    // frame go on from each other.
    void seek(float time);
    void updateTime();

    // Loading phase: false when the window was closed (or a key asked to quit) meanwhile.
    bool initEffects();
    bool progress(float fraction);
    void drawLoadingScreen();
    void drawOsd();

    // display::Listener
    void onDraw() override;
    int onKeyDown(const display::KeyEvent* event) override;
    void onResize(int width, int height) override;

    display::DisplayGL* getDisplayGL() const { return mDisplay; }
    Gui* getGui() const { return mGui; }
    const std::vector<Effect*>& getEffects() const { return mEffects; }
    am::ArchiveManager& getArchives() { return mArchives; }

protected:
    // The window the engine runs in; tests put a display of their own in its place.
    virtual display::DisplayGL* createDisplay();

    // Whether the time bar shows this frame (also on every frame of a dump).
    bool isOsdDrawn() const;
    // The time is at or past the demo's length, when the setup gives it one.
    bool hasReachedTheLength(float time) const;
    // A dump's clock has reached the demo's length: the frame is neither drawn nor written,
    // and the run ends.
    bool hasDumpReachedTheEnd() const;
    // Playing without music (none set up, or "nosound"), the timer has reached the demo's
    // length and is not held by a pause.
    bool hasSilentPlayReachedTheEnd() const;
    // The frame loop ends after this frame; the reason is logged once.
    void endRun(const char* reason);
    // A stop signal arrived: the run ends as on Escape (logged once).
    bool isStopRequested();
    // Frees the editor, the effects, the factories and the frame writer.
    void releaseObjects();
    // Moves the engine on to next when its life has that step from the stage it is in; false,
    // the stage unchanged, when it has not.
    bool enterStage(Stage next);

    bool mLoading;
    float mProgress;
    float mFade;
    std::map<std::string, EffectFactoryBase*> mFactories;
    std::vector<Effect*> mEffects;
    display::DisplayGL* mDisplay;
    int mLoopMode;
    // The demo's stopwatch; while the music plays, mMusicClock keeps it on the music.
    display::Timer mTimer;
    MusicClock mMusicClock;
    Gui* mGui;
    bool mNoSound;
    bool mMuted;
    Music mMusic;
    float mLength;
    std::string mMusicFile;
    Stage mStage;
    // The setup has a "display" tag: run opens a window and plays. A setting, read with the rest.
    bool mHasDisplay;
    bool mLoop;
    bool mPaused;
    float mStart;
    float mLastTime;
    // The music's played position at this frame (the demo's time without music).
    float mMusicTime;
    float mTime;
    float mPauseTime;
    bool mFullscreen;
    float mAspect;
    std::string mTitle;
    int mHeight;
    int mWidth;
    int mSamples;
    bool mOsdShow;
    int mOsdLocation;
    float mOsdDelay;
    float mOsdShownAt;
    am::ArchiveManager mArchives;
    am::VideoFile* mWriter;
    am::Image mDumpImage;
    float mDumpFps;
    bool mConsole;
    // The setup file that was read, for messages.
    std::string mSetupName;
    // "setup.local.xml" as read at the start (none when the other setup was read).
    AuthorFile mLocalSetup{"setup.local.xml", "setup"};
    // The text of the setup file that was read, which the run's values are compared in.
    std::string mSetupAsRead;
    // The frame loop ends after this frame: the music (or, without music, the timer) reached
    // the end with looping off, a dump reached the demo's length or lost a frame, or a stop
    // signal came. Not a stage: a signal can ask it before the loop, and the draw handler
    // without a run.
    bool mRunEnded;
    // What finish could not write; 0 until it ran.
    int mUnsavedFiles;
    std::string mDumpFailure;
    // The window's pixels, when a resized window no longer matches the dump's frames.
    am::Image mWindowShot;
    // The window size last scaled from (0 while the window matched the frames).
    int mScaledFromWidth = 0;
    int mScaledFromHeight = 0;

private:
    // The tag groups of the setup file, in their reading order.
    // Values that are not numbers are noted in values.
    void applySetup(const xml::XmlNode& root, ValueReader& values);
    // What a normal exit writes back into "setup.local.xml".
    struct WrittenSettings {
        bool fullscreen;
        float start;
        float length;
        bool loop;
        bool muted;
        bool osdShow;
        int osdLocation;
        float osdDelay;
        bool console;
    };
    // As they are now.
    WrittenSettings getWrittenSettings() const;
    // Sets the attributes that carry the settings.
    static void updateSetup(xml::XmlNode& root, const WrittenSettings& settings);
    // The setup as read with those settings.
    std::string makeSetupText(const WrittenSettings& settings) const;
    // The settings as the setup file gave them: what keys change from the start on, also while
    // the demo loads, is the run's change.
    WrittenSettings mSettingsAsRead{};
    void captureFrame();
    void togglePause();
    // Left, Right, Space and T, the keys that pause, seek or set the start: handles the event
    // and says so when it is one of them.
    bool onClockKey(const display::KeyEvent* event);
    // The loading walk's resource is still the display's and not yet on the GPU.
    bool isStillWaiting(display::Resource* resource) const;
    // Factories replaced by a later registration; kept until the engine goes.
    std::vector<EffectFactoryBase*> mReplacedFactories;
};

// The whole life of a program on the engine: set-up, the effects that addEffects adds, the run
// and the write-back. SIGINT, SIGTERM and SIGHUP end the run as Escape does. A failure before
// the demo plays ends the program with one line on standard error and status 1, writing
// nothing; one while it plays writes the edits back first, then gives the same. Files that
// could not be written back, or a dump that lost a frame, give status 2. The X server lost while
// it plays is such a failure; lost after the frame loop, it adds its line to the end the run had.
int runProgram(const std::function<void(Quarnel&)>& addEffects);

// The four corners of a time-bar rectangle around the centre line y, and the first corner
// again when closed; emits vertices only, the caller brackets them with glBegin/glEnd.
void drawOsdRect(float y, float x1, float dy1, float x2, float dy2, bool closed);

} // namespace zolvane::quarnel
