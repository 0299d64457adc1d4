#include "qrn_quarnel.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>

#include "am_file.h"
#include "am_videofile.h"
#include "qrn_effect.h"
#include "qrn_gui.h"
#include "qrn_textfile.h"
#include "qrn_valuereader.h"
#include "vlr_layoutstack.h"
#include "xml_parser.h"
#include "zlv_system.h"

namespace zolvane::quarnel {

namespace {

const char kLocalSetup[] = "setup.local.xml";
const char kSetup[] = "setup.xml";

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

std::string formatFixed2(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// Window sides the window system and the render targets of the window's size can take.
constexpr long kMaxWindowSide = 16384;
constexpr float kMaxDumpFps = 1000.0f;

// As getAttributeInt reads it (strtol, base 0), before it is narrowed to an int; a text that is
// not a whole number is noted.
long readLong(ValueReader& values, const xml::XmlTag& tag, const char* name)
{
    values.getInt(tag, name);
    return std::strtol(tag.getAttribute(name).c_str(), nullptr, 0);
}

void checkRange(const char* what, long value, long low, long high)
{
    if (value < low || value > high)
        throw Exception("Quarnel::setup; the %s %ld is outside %ld to %ld", what, value, low, high);
}

const char* osdLocationName(int location)
{
    switch (location) {
    case Quarnel::OSD_MIDDLE:
        return "middle";
    case Quarnel::OSD_BOTTOM:
        return "bottom";
    default:
        return "top";
    }
}

// The steps of the engine's life (Quarnel::Stage).
bool isStep(Quarnel::Stage from, Quarnel::Stage to)
{
    using Stage = Quarnel::Stage;
    switch (to) {
    case Stage::SetUp:
        return from == Stage::Constructed;
    case Stage::Playing:
        return from == Stage::SetUp;
    case Stage::Finished:
        // Also a run that ended before its frame loop: no window, the loading cancelled.
        return from == Stage::SetUp || from == Stage::Playing;
    case Stage::Abandoned:
        return from == Stage::Constructed || from == Stage::SetUp;
    case Stage::Constructed:
        break;
    }
    return false;
}

} // namespace

bool Quarnel::enterStage(Stage next)
{
    if (!isStep(mStage, next))
        return false;
    mStage = next;
    return true;
}

void Quarnel::setup(float aspect)
{
    mAspect = aspect;
    if (mStage != Stage::Constructed)
        return;
    if (mArchives.getNumArchives() == 0)
        mArchives.addArchive("./");
    am::ReadResult read = mArchives.readFile(kLocalSetup, am::kXmlReadLimit);
    // A local setup that is there but cannot be read is no reason to play the other one's
    // settings: only a missing one is.
    const bool local = !read.isMissing();
    if (!local)
        read = mArchives.readFile(kSetup, am::kXmlReadLimit);
    const am::File file = read.require("[Quarnel] Could not load 'setup.[local.]xml'");
    mSetupName = read.getName();
    // What the write-back compares the local setup with: as read, or none.
    mLocalSetup.setRead(local ? file : am::File());
    mSetupAsRead.clear();
    if (file->getSize() > 0)
        mSetupAsRead.assign(reinterpret_cast<const char*>(file->getData()), static_cast<size_t>(file->getSize()));
    try {
        xml::XmlParser document;
        parseFile(document, file);
        if (document.getName() != "demo")
            return;
        ValueReader values;
        applySetup(document, values);
        if (!values.getNotes().empty()) {
            // Only the local setup is written back.
            if (local)
                mLocalSetup.setKeep(AuthorFile::KEEP_UNUSABLE);
            ZLV_LOG("warning", "app", "Quarnel::setup; values that are not numbers read as 0%s%s: %s (%s)",
                    local ? ", and " : "", local ? mLocalSetup.describeKeeping().c_str() : "",
                    values.describe().c_str(), mSetupName.c_str());
        }
        mSettingsAsRead = getWrittenSettings();
        mLocalSetup.setTextAsRead(makeSetupText(mSettingsAsRead));
    } catch (const Exception& error) {
        throwForFile(mSetupName, error);
    }
    enterStage(Stage::SetUp);
}

void Quarnel::applySetup(const xml::XmlNode& root, ValueReader& values)
{
    for (xml::IteratorConst tag = root.getChildren("time"); ++tag;) {
        mStart = values.getFloat(*tag, "start");
        if (tag->getAttribute("loop") == "on")
            mLoop = true;
        mLoopMode = tag->getAttribute("mode") == "vsync" ? display::LOOP_VSYNC : display::LOOP_FREE;
        mLength = values.getFloat(*tag, "length");
    }
    for (xml::IteratorConst tag = root.getChildren("archive"); ++tag;) {
        const std::string& path = tag->getAttribute("path");
        ZLV_LOG("log", "app", "Quarnel: Adding archive: %s\n", path.c_str());
        if (mArchives.addArchive(path) < 0)
            ZLV_LOG("warning", "app", "Quarnel::setup; archive refused (%s)", path.c_str());
    }
    mFullscreen = false;
    long width = mWidth;
    long height = mHeight;
    for (xml::IteratorConst tag = root.getChildren("display"); ++tag;) {
        mSamples = values.getInt(*tag, "samples");
        width = readLong(values, *tag, "width");
        height = readLong(values, *tag, "height");
        if (tag->getAttribute("fullscreen") == "on")
            mFullscreen = true;
        mTitle = tag->getAttribute("title");
        mHasDisplay = true;
    }
    // 0 stands for a size not given, which openDisplay refuses; the window system cannot take
    // the others.
    checkRange("display width", width, 0, kMaxWindowSide);
    checkRange("display height", height, 0, kMaxWindowSide);
    mWidth = static_cast<int>(width);
    mHeight = static_cast<int>(height);
    for (xml::IteratorConst tag = root.getChildren("osd"); ++tag;) {
        mOsdShow = tag->getAttribute("show") == "on";
        const std::string& location = tag->getAttribute("location");
        mOsdLocation = location == "middle" ? OSD_MIDDLE : location == "bottom" ? OSD_BOTTOM : OSD_TOP;
        mOsdDelay = values.getFloat(*tag, "delay");
        if (mOsdDelay == 0.0f)
            mOsdDelay = 2.0f;
    }
    for (xml::IteratorConst tag = root.getChildren("dump"); ++tag;) {
        std::string name = tag->getAttribute("name");
        if (name.empty())
            name = "untitled";
        const std::string& fps = tag->getAttribute("fps");
        mDumpFps = fps.empty() ? 60.0f : values.getFloat(*tag, "fps");
        // Each frame advances the clock by 1/fps: a rate that is not positive never gets anywhere,
        // and the loading screen's fade alone takes fps frames.
        if (!(mDumpFps > 0.0f))
            throw Exception("Quarnel::setup; the dump rate must be positive ('%s')", fps.c_str());
        if (!(mDumpFps <= kMaxDumpFps))
            throw Exception("Quarnel::setup; the dump rate '%s' is above %g frames per second", fps.c_str(),
                            static_cast<double>(kMaxDumpFps));
        am::VideoInfo info;
        info.mFps = static_cast<int32_t>(mDumpFps);
        am::VideoFile* writer = am::VideoFile::createWriter(name, info, &mArchives);
        delete mWriter;
        mWriter = writer;
        ZLV_LOG("log", "app", "Dumping to '%s' (rate='%f'fps)", name.c_str(), static_cast<double>(mDumpFps));
    }
    for (xml::IteratorConst tag = root.getChildren("music"); ++tag;) {
        const std::string& mute = tag->getAttribute("mute");
        if (mute == "nosound")
            mNoSound = true;
        if (mute == "on")
            mMuted = true;
        mMusicFile = tag->getAttribute("filename");
    }
    for (xml::IteratorConst tag = root.getChildren("log"); ++tag;)
        mConsole = tag->getAttribute("console") == "on";

    if (mWriter != nullptr)
        mNoSound = true;
}

Quarnel::WrittenSettings Quarnel::getWrittenSettings() const
{
    return WrittenSettings{mFullscreen, mStart, mLength, mLoop, mMuted, mOsdShow, mOsdLocation, mOsdDelay, mConsole};
}

void Quarnel::updateSetup(xml::XmlNode& root, const WrittenSettings& settings)
{
    xml::Iterator display = root.getChildren("display");
    if (++display)
        display->setAttribute("fullscreen", onOff(settings.fullscreen));

    xml::XmlTag timeValues("time");
    xml::Iterator time = root.getChildren("time");
    xml::XmlTag* timeTag = &timeValues;
    if (++time)
        timeTag = &*time;
    timeTag->setAttribute("start", formatFixed2(settings.start));
    timeTag->setAttribute("length", static_cast<double>(settings.length));
    timeTag->setAttribute("loop", onOff(settings.loop));
    if (timeTag == &timeValues)
        root.addChild(timeValues, 0);

    for (xml::Iterator tag = root.getChildren("music"); ++tag;)
        if (tag->getAttribute("mute") != "nosound")
            tag->setAttribute("mute", onOff(settings.muted));
    for (xml::Iterator tag = root.getChildren("osd"); ++tag;) {
        tag->setAttribute("show", onOff(settings.osdShow));
        tag->setAttribute("location", osdLocationName(settings.osdLocation));
        tag->setAttribute("delay", formatFixed2(settings.osdDelay));
    }
    for (xml::Iterator tag = root.getChildren("log"); ++tag;)
        tag->setAttribute("console", onOff(settings.console));
}

std::string Quarnel::makeSetupText(const WrittenSettings& settings) const
{
    xml::XmlParser document;
    document.parse(mSetupAsRead);
    updateSetup(document, settings);
    std::string text;
    document.write(text, "\t");
    return text;
}

int Quarnel::saveSetup()
{
    int unsaved = 0;
    // Values this run did not change leave the file as it is, whatever is on disk by now: the
    // text they make from the setup as read is the one they made at the start.
    const WrittenSettings settings = getWrittenSettings();
    const std::string asNow = makeSetupText(settings);
    const am::ReadResult read = mLocalSetup.isUnchanged(asNow) ? am::ReadResult::missing(kLocalSetup)
                                                               : mArchives.readFile(kLocalSetup, am::kXmlReadLimit);
    if (read.isUnreadable()) {
        ZLV_LOG("warning", "app", "Quarnel::saveSetup; not written back, it can no longer be read: %s (%s)",
                read.getReason().c_str(), kLocalSetup);
        ++unsaved;
    } else if (read.isFound()) {
        // The edits go into the version on disk, which another instance may have changed; that
        // version is kept beside it then.
        xml::XmlParser document;
        bool parsed = true;
        // A file spoilt while the demo ran is left alone; the scripts are still saved.
        try {
            parseFile(document, read.getFile());
        } catch (const Exception& error) {
            ZLV_LOG("warning", "app", "Quarnel::saveSetup; not written back, it no longer reads: %s (%s)", error.what(),
                    kLocalSetup);
            parsed = false;
            ++unsaved;
        }
        if (parsed) {
            if (document.getName() != "demo") {
                ZLV_LOG("warning", "app",
                        "Quarnel::saveSetup; its root is no longer <demo>: neither it nor a script is written "
                        "back (%s)",
                        kLocalSetup);
                return 1;
            }
            updateSetup(document, settings);
            std::string text;
            document.write(text, "\t");
            if (mLocalSetup.writeBack(text, "Quarnel::saveSetup"))
                mLocalSetup.setTextAsRead(asNow);
            else
                ++unsaved;
        }
    }
    for (Effect* effect : mEffects) {
        if (!effect->isScriptRead())
            continue;
        // One script that fails to save must not cost the others.
        try {
            if (!effect->save())
                ++unsaved;
        } catch (const std::exception& error) {
            ZLV_LOG("warning", "app", "Quarnel::saveSetup; script not saved (%s): %s", effect->getScriptPath().c_str(),
                    error.what());
            ++unsaved;
        }
    }
    return unsaved;
}

int Quarnel::finish()
{
    // Once, and only for a setup that was read and not abandoned.
    if (!enterStage(Stage::Finished))
        return mUnsavedFiles;
    // Nothing may leave the engine's end; what could not be written is logged and counted.
    if (mWriter != nullptr) {
        try {
            mWriter->finish();
            mDumpFailure = mWriter->getFailure();
        } catch (const std::exception& error) {
            mDumpFailure = error.what();
        }
    }
    int unsaved = 1;
    try {
        unsaved = saveSetup();
    } catch (const std::exception& error) {
        ZLV_LOG("warning", "app", "Quarnel::finish; the edits are not saved: %s", error.what());
    }
    mUnsavedFiles = unsaved;
    return mUnsavedFiles;
}

void Quarnel::open()
{
    if (mHasDisplay)
        openDisplay(mWidth, mHeight, mFullscreen, mTitle);
    if (!mNoSound)
        openMusic(mMusicFile);
}

void Quarnel::openDisplay(int width, int height, bool fullscreen, const std::string& title)
{
    if (width <= 0 || height <= 0)
        throw Exception("Quarnel::openDisplay; the display tag gives no window size (width %d, height %d) (%s)", width,
                        height, mSetupName.c_str());
    if (mWriter != nullptr && height % 2 != 0)
        throw Exception("Quarnel::openDisplay; a frame dump needs an even window height (%d) (%s)", height,
                        mSetupName.c_str());

    display::WindowMode mode(title, width, height, fullscreen);
    mode.fsaaSamples = mSamples;
    mode.resizable = true;

    mDisplay = createDisplay();
    setDisplay(mDisplay);

    if (mWriter != nullptr) {
        mode.loopMode = display::LOOP_FIXED_STEP;
        mode.fps = mDumpFps;
        if (mDumpImage.isNull()) {
            mDumpImage = am::Image(new am::ImageObject(0, 0, nullptr, nullptr, std::string()));
            mDumpImage->resize(width, height);
            mWriter->setImage(mDumpImage);
        }
    } else {
        mode.loopMode = mLoopMode;
    }
    mDisplay->open(mode);
    mDisplay->setArchive(&mArchives);
}

void Quarnel::openMusic(const std::string& fileName)
{
    if (mNoSound)
        return;
    if (fileName.empty())
        throw Exception("Quarnel::openMusic; the setup names no music file: a \"music\" tag needs a \"filename\", "
                        "or mute=\"nosound\" (%s)",
                        mSetupName.c_str());
    const am::File file = mArchives.readFile(fileName).require("Could not open the file '%s'!", fileName.c_str());
    if (!mMusic.setup(file))
        mNoSound = true;
}

void Quarnel::run()
{
    // A setup file whose root is not "demo" configures nothing: there is nothing to play.
    if (mStage == Stage::Constructed && !mSetupName.empty())
        throw Exception("Quarnel::run; the setup's root element is not <demo> (%s)", mSetupName.c_str());
    // Asked to stop before the window opened: nothing is opened, no script read.
    if (isStopRequested())
        return;
    open();
    if (!mHasDisplay)
        return;

    for (Effect* effect : mEffects)
        effect->load(mDisplay);

    std::printf("\nLoading gui\n");
    mGui = new Gui(mDisplay, this);
    mGui->setDisplay(mDisplay);
    mGui->init();

    for (Effect* effect : mEffects) {
        auto* effects = dynamic_cast<velloria::LayoutStack*>(mGui->getVelloria().findControl("effects"));
        if (effects == nullptr)
            continue;
        effects->addControl(effect, -1);
        effect->createTimelineBox();
        effects->restack(true);
    }

    if (!initEffects())
        return;

    if (!mNoSound) {
        mMusic.play();
        mLength = mMusic.getLength();
        mMusic.setMute(mMuted);
        // The music's length goes into the setup with the author's edits, but is none itself;
        // a key pressed while the demo loaded is one.
        WrittenSettings asRead = mSettingsAsRead;
        asRead.length = mLength;
        mLocalSetup.setTextAsRead(makeSetupText(asRead));
    }
    std::printf("\n---\n");
    std::fflush(stdout);
    seek(mStart);
    mOsdShownAt = -100.0f;
    enterStage(Stage::Playing);
    // The display's own loop, which also stops at the end of the demo or of a dump (mRunEnded)
    // and when a signal asks to stop.
    while (!mRunEnded && !isStopRequested() && mDisplay->runFrame()) {
    }
}

void Quarnel::onResize(int, int)
{
    if (!(mAspect > 0.0f) || mDisplay == nullptr)
        return;
    const display::WindowMode mode = mDisplay->getWindowMode();
    int w = mode.width;
    int h = static_cast<int>(static_cast<float>(mode.width) / mAspect);
    if (mode.height < h) {
        h = mode.height;
        w = static_cast<int>(static_cast<float>(mode.height) * mAspect);
    }
    mDisplay->setRenderSize(w & ~1, h & ~1);
}

void Quarnel::releaseObjects()
{
    // The frame writer waits for the frames still being written; what failed is logged
    // while the editor and the display still exist.
    delete mWriter;
    mWriter = nullptr;

    // Boxes in the editor's timeline are deleted with its tree; the others are ours.
    std::vector<Effect*> loose;
    for (Effect* effect : mEffects)
        if (effect->getParent() == nullptr)
            loose.push_back(effect);
    delete mGui;
    mGui = nullptr;
    for (Effect* effect : loose)
        delete effect;
    mEffects.clear();

    std::set<EffectFactoryBase*> factories(mReplacedFactories.begin(), mReplacedFactories.end());
    for (const auto& entry : mFactories)
        factories.insert(entry.second);
    for (EffectFactoryBase* factory : factories)
        delete factory;
    mFactories.clear();
    mReplacedFactories.clear();
}

Quarnel::~Quarnel()
{
    finish();
    releaseObjects();
    delete mDisplay;
    mDisplay = nullptr;
    if (!mNoSound)
        mMusic.close();
}

} // namespace zolvane::quarnel
