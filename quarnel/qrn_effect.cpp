/*
 * Implements a timeline effect box that holds named plugins, lays out their controls under a title
 * bar and lets the pointer move or resize its time span. load reads script/<type>.<name>.xml from
 * the working directory through readScript and records in mScriptFile whether the file must be
 * kept. save regenerates the text with writeScript and writes it back only when it differs from
 * what was read. Dragging updates mStart and mEnd from pixels and calls layoutPlugins, which
 * passes mOldWidth so a Ctrl-drag rescales plugin keys. A lock reduces the box to its title bar.
 */
#include "qrn_effect.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include "am_archivemanager.h"
#include "am_file.h"
#include "qrn_plugin.h"
#include "qrn_valuereader.h"
#include "vlr_container.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_parser.h"
#include "zlv_system.h"

namespace zolvane::quarnel {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

// These labels also form the commands "context.on/off" and "context.lock/unlock" that handleEvent
// compares against.
const char kMenuOnOff[] = "on/off";
const char kMenuLock[] = "lock/unlock";

// Scripts are read from and written to the working directory alone, never to other archives.
const char kScriptArchive[] = "./";
// Together with makeScriptPath this gives paths such as script/<type>.<name>.xml.
const char kScriptFolder[] = "script";

// Drag handles at both ends of the title bar.
constexpr float kHandleWidth = 10.0f;

// A box narrower than three handles gets narrower ones, so that its middle still moves it.
float handleWidthFor(float boxWidth)
{
    // For example, a 24-wide box gets 8-wide handles, and any box 30 or wider gets the full 10.
    return std::max(0.0f, std::min(kHandleWidth, boxWidth / 3.0f));
}

bool isDirectory(const char* path)
{
    struct stat info;
    // A path that cannot be stat'ed counts as no folder.
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A comment or text a hand put among the tags is nothing the effect reads, and a save would
// drop it: each is told, shortened to a line's part.
void noteWhatIsNoTag(const xml::XmlNode& node, ValueReader& values)
{
    // Longer text is cut to 40 characters plus "...".
    constexpr std::size_t kShown = 40;
    for (int i = 0; i < node.getNumChildren(); ++i) {
        const xml::XmlNode& child = *node.getChild(i);
        if (child.getType() == xml::XmlTag::TAGTYPE_ELEMENT) {
            noteWhatIsNoTag(child, values);
            continue;
        }
        std::string text = child.getName();
        if (text.size() > kShown)
            text = text.substr(0, kShown) + "...";
        const char* what = child.getType() == xml::XmlTag::TAGTYPE_COMMENT ? "a comment" : "text";
        values.note(std::string(what) + " \"" + text + "\" in <" + node.getName() + "> is dropped");
    }
}

} // namespace

void EffectProgressUpdate::updateStep(int index, int count)
{
    // The step just finished is reported, so index 0 of 4 gives 0.25 and the last index gives 1.0.
    update(static_cast<float>(index + 1) / static_cast<float>(count));
}

Effect::Effect()
    : mStart(0.0f), mEnd(10.0f), mDisplay(nullptr), mDragMode(DRAG_NONE), mDragging(false), mLocked(false),
      mOldWidth(0.0f), mSetUp(false), mScriptRead(false), mScriptFile(std::string(), "script")
{
    mContext.clearItems();
    mContext.addItem(kMenuOnOff, "");
    mContext.addItem(kMenuLock, "");
}

Effect::~Effect()
{
    // Plugin controls are taken out of both child lists, and out of the active slot, before the
    // base class is torn down.
    for (Control* control : mPluginControls) {
        mChild.erase(std::remove(mChild.begin(), mChild.end(), control), mChild.end());
        mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), control), mOrder.end());
        if (mActiveChild == control)
            mActiveChild = nullptr;
    }
    mPluginControls.clear();
}

Rectf Effect::getBounds()
{
    if (mLocked) {
        const Rectf area = getArea();
        // When locked, only the title row counts as the box's bounds.
        return Rectf(area.x1, area.y1, area.x2, area.y1 + kTitleHeight);
    }
    return Control::getBounds();
}

bool Effect::acceptsEvent(velloria::Event& event)
{
    // Once a handle or the bar is targeted, events keep arriving even off the box.
    return Control::acceptsEvent(event) || mDragMode != DRAG_NONE;
}

bool Effect::isSetUp()
{
    return mSetUp;
}

void Effect::setSetUp(bool setUp)
{
    mSetUp = setUp;
}

void Effect::setup()
{
}

void Effect::setupWithProgress(EffectProgressUpdate& progress)
{
    progress.update(0.0f);
    setup();
    progress.update(1.0f);
}

void Effect::updatePlugins(float time)
{
    for (PluginBase* plugin : mPlugins)
        plugin->update(time);
}

void Effect::render(float, float, float)
{
}

void Effect::renderPass(float time, float step, float fraction, int pass)
{
    if (pass == PASS_UPDATE)
        render(time, step, fraction);
}

void Effect::addPlugin(const std::string& name, PluginBase* plugin)
{
    std::printf("Adding %s to list of plugins\n", name.c_str());
    // This name is what readScript matches against <plugin name="...">.
    plugin->setName(name);
    mPlugins.push_back(plugin);
}

void Effect::setSpan(float start, float end)
{
    mStart = start;
    mEnd = end;
}

std::string Effect::makeScriptPath() const
{
    return std::string(kScriptFolder) + "/" + mType + "." + mName + ".xml";
}

void Effect::load(display::DisplayGL* display)
{
    mDisplay = display;
    // The manager searches the working directory alone, so scripts in other archives are not read.
    am::ArchiveManager scripts;
    scripts.addArchive(kScriptArchive);
    mScriptPath = makeScriptPath();
    ZLV_LOG("log", "app", "effect::load: filename: %s\n", mScriptPath.c_str());
    // A fresh AuthorFile is created on each load, so nothing about an earlier file carries over.
    mScriptRead = true;
    mScriptFile = AuthorFile(mScriptPath, "script");

    const am::ReadResult read = scripts.readFile(mScriptPath, am::kXmlReadLimit);
    // Far larger than any script: a broken input, not a script to keep aside and replace.
    if (read.isTooLarge())
        read.require("%s", mScriptPath.c_str());
    const am::File file = read.getFile();
    mScriptFile.setRead(file);
    // Something is there that cannot be read: the save must not take its place unkept.
    if (read.isUnreadable()) {
        mScriptFile.setKeep(AuthorFile::KEEP_UNREADABLE);
        ZLV_LOG("warning", "app",
                "effect::load; could not read the script: %s; the effect runs on its defaults, and %s (%s)",
                read.getReason().c_str(), mScriptFile.describeKeeping().c_str(), mScriptPath.c_str());
    }
    // A missing file is no error: the effect keeps its defaults, and the final setTextAsRead makes
    // an unchanged run write nothing.
    if (read.isFound()) {
        try {
            std::vector<std::string> unusable;
            if (!readScript(reinterpret_cast<const char*>(file->getData()), static_cast<size_t>(file->getSize()),
                            &unusable)) {
                mScriptFile.setKeep(AuthorFile::KEEP_UNREADABLE);
                ZLV_LOG("warning", "app",
                        "effect::load; the script's root is not <effect>, the effect runs on its defaults, and %s (%s)",
                        mScriptFile.describeKeeping().c_str(), mScriptPath.c_str());
            } else if (!unusable.empty()) {
                mScriptFile.setKeep(AuthorFile::KEEP_UNUSABLE);
                ZLV_LOG("warning", "app",
                        "effect::load; the script holds what the effect cannot use (a value that is not a number "
                        "reads as 0, a tag for no track is dropped), and %s: %s (%s)",
                        mScriptFile.describeKeeping().c_str(), describeNotes(unusable).c_str(), mScriptPath.c_str());
            }
        } catch (const Exception& error) {
            // Parse errors are rethrown carrying the script's path.
            throwForFile(mScriptPath, error);
        }
    }
    // What a run that changes nothing would write: such a run leaves the file as it is, and
    // makes none where there was none.
    mScriptFile.setTextAsRead(writeScript());
}

bool Effect::readScript(const char* data, size_t size, std::vector<std::string>* unusable)
{
    xml::XmlParser document;
    document.parse(data, size);
    // A wrong root is the only false result. Every other problem becomes a note and the load goes
    // on.
    if (document.getName() != "effect")
        return false;

    ValueReader values;
    xml::IteratorConst option = document.getChildren("option");
    if (++option) {
        // Any non-zero value sets the option; a missing or non-numeric value reads as 0 and leaves
        // it off.
        if (values.getInt(*option, "inactive") != 0)
            setInactive(true);
        if (values.getInt(*option, "locked") != 0)
            mLocked = true;
    }
    xml::IteratorConst time = document.getChildren("time");
    if (++time) {
        mStart = values.getFloat(*time, "start");
        mEnd = values.getFloat(*time, "end");
    }
    // Only the first of each is read, and the save writes one: a second one is a hand edit lost.
    for (const char* name : {"option", "time"}) {
        int count = 0;
        for (xml::IteratorConst tag = document.getChildren(name); ++tag;)
            ++count;
        if (count > 1)
            values.note(std::string("a second <") + name + "> is not read");
    }
    // Each <plugin> tag whose name matches is passed to that plugin's load in turn, so duplicates
    // are all loaded. The plugin's reader notes are then gathered with its name added.
    for (PluginBase* plugin : mPlugins) {
        xml::IteratorConst tag = document.getChildren("plugin");
        while (++tag)
            if (tag->getAttribute("name") == plugin->getName())
                plugin->load(tag);
        for (const std::string& what : plugin->getReader().takeNotes())
            values.note(what + " in plugin \"" + plugin->getName() + "\"");
    }
    noteWhatIsNoTag(document, values);
    for (xml::IteratorConst tag = document.getChildren("plugin"); ++tag;) {
        // Tags naming no plugin are reported, because the next save would drop them.
        const std::string& name = tag->getAttribute("name");
        if (std::none_of(mPlugins.begin(), mPlugins.end(),
                         [&](const PluginBase* plugin) { return plugin->getName() == name; }))
            values.note("<plugin name=\"" + name + "\"> is the name of no track");
    }
    if (unusable != nullptr)
        *unusable = values.takeNotes();
    return true;
}

std::string Effect::writeScript() const
{
    xml::XmlParser document;
    document.setName("effect");
    // Each insertion goes after the current child and becomes it: the tags stay in order.
    xml::Iterator cursor = document.getChildren();
    xml::XmlTag option("option");
    // Options are written as 1 or 0, as readScript reads them back.
    option.setAttribute("inactive", mInactive ? 1 : 0);
    option.setAttribute("locked", mLocked ? 1 : 0);
    cursor.insert(option);
    xml::XmlTag time("time");
    time.setAttribute("start", static_cast<double>(mStart));
    time.setAttribute("end", static_cast<double>(mEnd));
    cursor.insert(time);
    for (PluginBase* plugin : mPlugins) {
        xml::XmlTag tag("plugin");
        tag.setAttribute("type", plugin->getType());
        tag.setAttribute("name", plugin->getName());
        cursor.insert(tag);
        // The cursor now stands on the plugin's tag, and the plugin writes its data as that tag's
        // children.
        plugin->save(cursor);
    }
    std::string text;
    document.write(text, "\t");
    return text;
}

bool Effect::save()
{
    mScriptPath = makeScriptPath();
    const std::string text = writeScript();
    // Returning true here means nothing changed: no file is touched and none is created.
    if (mScriptFile.getPath() == mScriptPath && mScriptFile.isUnchanged(text))
        return true;
    ZLV_LOG("log", "app", "effect::save: filename: %s\n", mScriptPath.c_str());

    // The archive would create the folder; a missing one means scripts are not kept here.
    if (!isDirectory(kScriptFolder)) {
        ZLV_LOG("warning", "app", "effect::save; could not write the script, no folder '%s' (%s)", kScriptFolder,
                mScriptPath.c_str());
        return false;
    }
    // A renamed effect starts a new AuthorFile, so what is kept for the old path is not applied to
    // the new one.
    if (mScriptFile.getPath() != mScriptPath)
        mScriptFile = AuthorFile(mScriptPath, "script");
    return mScriptFile.writeBack(text, "effect::save");
}

void Effect::createTimelineBox()
{
    // Styles are looked up through the parent: a box outside a tree keeps its colours.
    if (getParent() != nullptr) {
        xml::IteratorConst style = getStyle("effect");
        if (++style)
            loadStyle(style);
    }
    setArea(0.0f, 0.0f, 0.0f, 0.0f);

    velloria::Container* title = new velloria::Container();
    title->setCaption("hej");
    title->setArea(0.0f, 0.0f, 200.0f, kTitleHeight);
    addControl(title, 0);
    // mPluginControls is rebuilt here so the destructor removes exactly these controls.
    mPluginControls.clear();
    for (PluginBase* plugin : mPlugins) {
        velloria::Control* control = plugin->getControl();
        mPluginControls.push_back(control);
        addControl(control, 0);
    }

    const Rectf bounds = getBounds();
    // Seconds become pixels: mStart 2 and mEnd 5 span x 2·kPixelsPerSecond to 5·kPixelsPerSecond.
    setArea(mStart * kPixelsPerSecond, bounds.y1, mEnd * kPixelsPerSecond, bounds.y2);
    layoutPlugins();
}

void Effect::layoutPlugins()
{
    const float width = getArea().getWidth();
    for (PluginBase* plugin : mPlugins)
        plugin->resize(width, mOldWidth);
    // A Ctrl-drag's step moves the keys once: laying the box out again (lock, unlock) must
    // not move them by that step again.
    mOldWidth = -1.0f;
    restack(true);
}

int Effect::handleEvent(velloria::Event& event)
{
    // The pointer as the box's parent delivers it; the base routing makes it local.
    const Vector2f pointer = event.position;
    if (event.name == "reset" && !mDragging)
        mDragMode = DRAG_NONE;

    const int result = Control::handleEvent(event);
    // A child that handled the event ends the box's own handling.
    if (result != 0)
        return result;

    const Rectf area = getArea();
    const bool inTitle = pointer.y < area.y1 + kTitleHeight;
    if (event.name == "mousemove") {
        if (!mLocked)
            onPointerMove(event, pointer);
    } else if (event.name == "mousedown" && event.button == 0) {
        // A left press in the title starts a drag in whichever mode the last move chose.
        if (mHover && Rectf(area.x1, area.y1, area.x2, area.y1 + kTitleHeight).contains(pointer))
            mDragging = true;
    } else if (event.name == "mousedown" && event.button == 1) {
        if (inTitle) {
            mContext.setPosition(event.absolutePosition);
            openPopup(&mContext);
        }
    } else if (event.name == "mouseup" && event.button == 0) {
        mDragging = false;
    } else if (event.name == "context") {
        if (event.command == std::string("context.") + kMenuOnOff) {
            setInactive(!isInactive());
        } else if (event.command == std::string("context.") + kMenuLock) {
            // Locking changes getBounds, so the plugins are laid out again.
            mLocked = !mLocked;
            layoutPlugins();
        }
    }
    return 0;
}

void Effect::onPointerMove(const velloria::Event& event, const Vector2f& pointer)
{
    if (mDragging) {
        dragBox(event);
        return;
    }
    const Rectf area = getArea();
    // Over the title the bar moves the box by default, and the end handles resize it. The right
    // handle is tested last, but with handles at most a third of the width the two never overlap.
    if (mHover && pointer.y < area.y1 + kTitleHeight) {
        const float handle = handleWidthFor(area.getWidth());
        mDragMode = DRAG_MOVE;
        if (Rectf(area.x1, area.y1, area.x1 + handle, area.y2).contains(pointer))
            mDragMode = DRAG_LEFT;
        if (Rectf(area.x2 - handle, area.y1, area.x2, area.y2).contains(pointer))
            mDragMode = DRAG_RIGHT;
    } else {
        mDragMode = DRAG_NONE;
    }
}

void Effect::dragBox(const velloria::Event& event)
{
    Rectf area = getArea();
    // With Ctrl held the current width is recorded, so layoutPlugins rescales plugin keys with the
    // box.
    mOldWidth = event.isCtrlDown() ? area.getWidth() : -1.0f;
    float d = event.movement.x;
    // Shift gives a tenth of the motion: -20 becomes -2.
    if (event.isShiftDown())
        d *= 0.1f;
    switch (mDragMode) {
    case DRAG_LEFT:
        // The left edge stays at least kTitleHeight short of the right edge and never goes below
        // 0.
        area.x1 -= d;
        if (area.x1 > area.x2 - kTitleHeight)
            area.x1 = area.x2 - kTitleHeight;
        if (area.x1 < 0.0f)
            area.x1 = 0.0f;
        break;
    case DRAG_MOVE:
        area.x1 -= d;
        area.x2 -= d;
        // The width is kept: a box pushed past 0 is shifted back to start there.
        if (area.x1 < 0.0f) {
            area.x2 -= area.x1;
            area.x1 = 0.0f;
        }
        break;
    default:
        // Any other mode moves the right edge, keeping the width at least kTitleHeight.
        area.x2 -= d;
        if (area.x1 + kTitleHeight > area.x2)
            area.x2 = area.x1 + kTitleHeight;
        break;
    }
    setArea(area.x1, area.y1, area.x2, area.y2);
    // The span is taken from the clamped pixels, so mStart never goes below 0.
    mStart = area.x1 / kPixelsPerSecond;
    mEnd = area.x2 / kPixelsPerSecond;
    layoutPlugins();
}

void Effect::draw(Rectf own, Rectf parent, Rectf clip)
{
    velloria::Render* render = getRender();
    if (!render) {
        Control::draw(own, parent, clip);
        return;
    }
    useColors(PART_CAPTION, STATE_BORDER);
    render->fillRect(own, 0);
    useColors(PART_BACK, STATE_BORDER);
    render->drawFrame(own);

    Rectf title(own.x1, own.y1, own.x2, own.y1 + kTitleHeight);
    useColors(PART_BACK, STATE_BORDER);
    render->fillRect(title, 0);

    Rectf inner = title;
    inner.grow(-2.0f);
    int part = PART_BACK;
    int state = STATE_COLOR;
    if (mParent && mParent->getActiveChild() == this)
        state = STATE_PUSHED;
    // Inactive overrides the pushed state, and locked overrides both.
    if (isInactive())
        state = STATE_INACTIVE;
    if (mLocked) {
        part = PART_CAPTION;
        state = STATE_INACTIVE;
    }
    useColors(part, state);
    render->fillRect(inner, 0);
    if (mLocked && isInactive()) {
        // Locked and off: the lower half tells that it is off too.
        useColors(PART_BACK, STATE_INACTIVE);
        render->fillRect(Rectf(inner.x1, inner.getCenter().y, inner.x2, inner.y2), 0);
    }
    // Hovering the bar highlights the whole inner title, and a drag shows it pushed.
    if (mDragMode == DRAG_MOVE) {
        useColors(PART_BACK, mDragging ? STATE_PUSHED : STATE_HIGHLIGHT);
        render->fillRect(inner, 0);
    }

    // The handles as wide as the pointer finds them.
    const float handle = handleWidthFor(own.getWidth());
    Rectf left(inner.x1, inner.y1, inner.x1 + handle, inner.y2);
    left.grow(-1.0f);
    useColors(PART_CAPTION, mDragMode == DRAG_LEFT ? (mDragging ? STATE_PUSHED : STATE_HIGHLIGHT) : STATE_COLOR);
    render->fillRect(left, 0);
    Rectf right(inner.x2 - handle, inner.y1, inner.x2, inner.y2);
    right.grow(-1.0f);
    useColors(PART_CAPTION, mDragMode == DRAG_RIGHT ? (mDragging ? STATE_PUSHED : STATE_HIGHLIGHT) : STATE_COLOR);
    render->fillRect(right, 0);

    const int textState = mDragMode == DRAG_MOVE ? (mDragging ? STATE_PUSHED : STATE_HIGHLIGHT) : STATE_COLOR;
    render->setColors(getColors(PART_TEXT, textState).first, velloria::Render::NONE);
    render->setTextAlign(2);
    const float width = render->getTextWidth(mName);
    float x = own.getCenter().x;
    // The name starts at the centre but is pulled left to end at the clip edge. For example, a
    // centre of 500, width 80 and clip.x2 550 give x 470.
    if (x + width > clip.x2)
        x = clip.x2 - width;
    render->drawText(mName, x, inner.y1 + 0.5f * inner.getHeight());

    // The base draw comes last, so child controls draw over the box.
    Control::draw(own, parent, clip);
}

} // namespace zolvane::quarnel
