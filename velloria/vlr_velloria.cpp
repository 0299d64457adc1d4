/*
 * Connects a display to a Workspace: each display callback builds a named Event, shifts it by the
 * view offset and passes it to the workspace, which routes it to its controls. load reads a layout
 * file through the display's archive manager, checks its <velloria> root and, for each "workspace"
 * element, attaches an optional style document, loads the workspace and sizes it to the window.
 * onResize and onDraw keep the workspace matched to the window mode, and drawing waits until a
 * load has set up the renderer. A style that is missing, unreadable or has the wrong root is
 * described in mStyleFailure and ends the load.
 */
#include "vlr_velloria.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "am_archivemanager.h"
#include "vlr_events.h"
#include "vlr_xmlutil.h"
#include "xml_parser.h"
#include "zlv_system.h"

namespace zolvane::velloria {

using kelmora::Vector2f;

namespace {

// The layout or style file, read within the bound of XML files.
am::ReadResult readThrough(display::DisplayGL* display, const std::string& path)
{
    // Without a display or an archive manager the path is reported as missing rather than read.
    am::ArchiveManager* archive = display ? display->getArchive() : nullptr;
    return archive ? archive->readFile(path, am::kXmlReadLimit) : am::ReadResult::missing(path);
}

// A malformed file's error names the file.
void parseFile(xml::XmlParser& document, const am::File& file, const std::string& path)
{
    try {
        document.parse(reinterpret_cast<const char*>(file->getData()), static_cast<size_t>(file->getSize()));
    } catch (const Exception& error) {
        throwForFile(path, error);
    }
}

} // namespace

Velloria::Velloria(display::DisplayGL* display) : display::Listener(display), mLastMoveX(0), mLastMoveY(0)
{
    // The C library's rand is seeded from the clock once per Velloria, so its sequence differs
    // between runs.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    mWorkspace.setDisplay(display);
    if (display) {
        const display::WindowMode mode = display->getWindowMode();
        // The workspace starts at the window's size; with a null display it keeps the area its
        // constructor gave it.
        mWorkspace.setArea(0.0f, 0.0f, static_cast<float>(mode.width), static_cast<float>(mode.height));
    }
    mRegistry.registerStandardTypes();
}

Velloria::~Velloria() = default;

int Velloria::dispatch(Event& event)
{
    // The offset is added before the copy, so position and absolutePosition start out equal in the
    // shifted coordinates.
    event.position += mViewOffset;
    event.absolutePosition = event.position;
    // Every event requests a redraw, whether or not any control reacts to it.
    if (display::DisplayGL* display = getDisplay())
        display->setRedraw(true);
    return mWorkspace.handleEvent(event);
}

namespace {

Event buttonEvent(const display::MouseButtonEvent* event, const char* name)
{
    // The Event is built from the display event; each helper then sets the name and the one field
    // its kind of event carries.
    Event e(*event);
    e.name = name;
    e.button = event->button;
    return e;
}

Event keyEvent(const display::KeyEvent* event, const char* name)
{
    Event e(*event);
    e.name = name;
    e.key = event->key;
    return e;
}

Event charEvent(const display::CharEvent* event, const char* name)
{
    Event e(*event);
    e.name = name;
    e.character = event->character;
    return e;
}

} // namespace

int Velloria::onMouseUp(const display::MouseButtonEvent* event)
{
    Event e = buttonEvent(event, "mouseup");
    return dispatch(e);
}

int Velloria::onMouseDown(const display::MouseButtonEvent* event)
{
    Event e = buttonEvent(event, "mousedown");
    // Only presses carry the double-click flag; TreeView reads it on "mousedown" to toggle a row.
    e.doubleClick = event->doubleClick;
    return dispatch(e);
}

int Velloria::onMouseMove(const display::MouseMoveEvent* event)
{
    // Moves within one pixel are not events.
    const int x = static_cast<int>(event->position.x);
    const int y = static_cast<int>(event->position.y);
    // Coordinates are truncated toward zero: a move from x 10.2 to 10.8 at the same y gives 10
    // both times and is not dispatched, nor is a repeated report of the same point.
    if (x == mLastMoveX && y == mLastMoveY)
        return 0;
    // Stored only for moves that are dispatched, so the next move is compared with the last one
    // sent on.
    mLastMoveX = x;
    mLastMoveY = y;
    Event e(*event);
    e.name = "mousemove";
    e.movement = event->movement;
    dispatch(e);
    // Always 0: the workspace's result for a move is not passed back.
    return 0;
}

int Velloria::onMouseWheel(const display::MouseMoveEvent* event)
{
    Event e(*event);
    e.name = "mousewheel";
    e.wheelDelta = event->wheelDelta;
    return dispatch(e);
}

int Velloria::onKeyDown(const display::KeyEvent* event)
{
    Event e = keyEvent(event, "keydown");
    return dispatch(e);
}

int Velloria::onKeyUp(const display::KeyEvent* event)
{
    Event e = keyEvent(event, "keyup");
    return dispatch(e);
}

int Velloria::onCharDown(const display::CharEvent* event)
{
    Event e = charEvent(event, "keychardown");
    return dispatch(e);
}

int Velloria::onCharUp(const display::CharEvent* event)
{
    Event e = charEvent(event, "keycharup");
    return dispatch(e);
}

// Both sizes are ignored and the window mode is read instead, which is why load may call it with
// placeholder values.
void Velloria::onResize(int, int)
{
    display::DisplayGL* display = getDisplay();
    if (!display)
        return;
    const display::WindowMode mode = display->getWindowMode();
    const kelmora::Rectf before = mWorkspace.getArea();
    const float width = static_cast<float>(mode.width);
    const float height = static_cast<float>(mode.height);
    // An open menu was placed for the old size, beside what opened it: it closes rather than
    // stay there, detached or outside.
    if (before.getWidth() != width || before.getHeight() != height)
        mWorkspace.closePopup();
    // The area is set even when the size is unchanged, so the call after each workspace load puts
    // the window's size back in place.
    mWorkspace.setArea(0.0f, 0.0f, width, height);
}

void Velloria::onDraw()
{
    display::DisplayGL* display = getDisplay();
    Render* render = mWorkspace.getRender();
    // Nothing was loaded into the workspace (or its style was missing): nothing to draw.
    if (!display || !render->getDisplay())
        return;
    const display::WindowMode mode = display->getWindowMode();
    // Window size and view offset go to the renderer on each frame, so a resize or a new offset
    // shows on the next draw.
    render->setupDraw(Vector2f(static_cast<float>(mode.width), static_cast<float>(mode.height)), mViewOffset);
    // Blending is switched on before each draw, so the translucent colours of controls, such as
    // tree rows with alpha 0.1, mix with what lies beneath.
    glEnable(GL_BLEND);
    mWorkspace.drawAll();
}

void Velloria::addControl(Control* control)
{
    // The qualified call uses Control's addControl rather than any Workspace override; index -1
    // appends.
    mWorkspace.Control::addControl(control, -1);
}

Control* Velloria::findControl(const std::string& id)
{
    return mWorkspace.findControl(id);
}

void Velloria::load(const std::string& path)
{
    display::DisplayGL* display = getDisplay();
    // require is given a message naming the path for a layout that cannot be found.
    const am::File file = readThrough(display, path).require("Could not find the file '%s'.", path.c_str());
    xml::XmlParser document;
    parseFile(document, file, path);
    // The failure text is cleared only once the layout has been parsed.
    mStyleFailure.clear();
    if (document.getName() != "velloria") {
        // A wrong root is logged and nothing loads, but mStyleFailure stays empty.
        ZLV_LOG("warning", "app", "Velloria::load; Root tag must be <velloria>, nothing loaded (%s)", path.c_str());
        return;
    }

    xml::IteratorConst element(&document, "workspace");
    // Every "workspace" element loads into the same single workspace, one after another.
    while (++element) {
        if (!isElement(&*element))
            continue;
        mWorkspace.setDisplay(display);
        const std::string& styleName = element->getAttribute("style");
        if (!styleName.empty()) {
            const am::ReadResult styleRead = readThrough(display, styleName);
            const am::File styleFile = styleRead.getFile();
            if (styleFile.isNull()) {
                const std::string& problem = styleRead.getReason();
                std::printf("Velloria::load: Warning: Style not found!\n");
                std::fflush(stdout);
                // With style "dark.xml" in "ui.xml" this reads "the style file 'dark.xml' that
                // ui.xml names is missing".
                mStyleFailure = "the style file '" + styleName + "' that " + path +
                                (problem.empty() ? " names is missing" : " names cannot be read: " + problem);
                // The return skips this workspace and every later one; those loaded before stay
                // loaded.
                return;
            }
            // The unique_ptr frees the parsed style if parsing throws or the root is wrong; only
            // an accepted style is handed to the workspace.
            auto style = std::make_unique<xml::XmlParser>();
            parseFile(*style, styleFile, styleName);
            if (style->getName() != "velloria") {
                mStyleFailure = "the root of the style file '" + styleName + "' that " + path +
                                " names is not <velloria>";
                return;
            }
            mWorkspace.setStyleDocument(style.release());
        }
        mWorkspace.load(element);
        // Each workspace loaded is sized to the window at once, closing a popup if the size
        // changed.
        onResize(1, 1);
    }
}

} // namespace zolvane::velloria
