/*
 * Acts as the root control: it owns the renderer, the optional style document and the drag object,
 * and it tracks an open popup menu and a modal control without deleting either. handleEvent passes
 * each event first to the popup, then to the modal control or to the children, then ends any drag
 * with a drop and finally purges deleted controls. drawAll draws the control tree, then the popup
 * over it, then the drag object on top. forgetControl clears each of these pointers that refers to
 * a given control. load reads "font", falling back to kDefaultFont, and tells the windows it
 * loaded the size of the room the layout was made for.
 */
#include "vlr_workspace.h"

#include <string>

#include "dis_displaygl.h"
#include "vlr_contextmenu.h"
#include "vlr_dragobject.h"
#include "vlr_events.h"
#include "vlr_window.h"
#include "xml_parser.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;

namespace {
// The font file used when the workspace element has no "font" attribute.
const char* const kDefaultFont = "fonthelvete2.png";
}

Workspace::Workspace()
    : mDisplay(nullptr), mPopup(nullptr), mJustOpened(true), mModalControl(nullptr), mDragObject(nullptr),
      mButtonsDown(0)
{
    mType = "workspace";
    mId = "workspace";
    mStyled = true;
}

Workspace::~Workspace()
{
    // The pointers are cleared before the children are deleted, so nothing that runs while they go
    // finds the old drag object, popup or modal control.
    DragObject* dragObject = mDragObject;
    mDragObject = nullptr;
    delete dragObject;
    mPopup = nullptr;
    mModalControl = nullptr;
    deleteAllControls();
}

Control* Workspace::create()
{
    return new Workspace();
}

display::DisplayGL* Workspace::getDisplay()
{
    return mDisplay;
}

Workspace* Workspace::getWorkspace()
{
    return this;
}

DragObject* Workspace::getDragObject()
{
    return mDragObject;
}

void Workspace::setDragObject(DragObject* object)
{
    // Passing the current object again does nothing; deleting it would leave mDragObject pointing
    // at freed memory.
    if (object == mDragObject)
        return;
    DragObject* old = mDragObject;
    // The new pointer is stored before the old object is deleted, so code run while the old object
    // is destroyed finds only the new one.
    mDragObject = object;
    delete old;
}

bool Workspace::setModalControl(Control* control)
{
    // Always accepted; passing nullptr ends the modal state.
    mModalControl = control;
    return true;
}

Control* Workspace::getModalControl()
{
    return mModalControl;
}

void Workspace::load(xml::IteratorConst& element)
{
    // Its own "area" is the room the layout was made for; without one, the window it is in.
    const Rectf window = mArea;
    // Only controls added by this load are told the room; windows loaded earlier keep theirs.
    const size_t loadedBefore = mOrder.size();
    Control::load(element);
    // Control::load may read an area and clear the maximized flag; a workspace still maximized
    // counts as having no room of its own.
    const bool roomGiven = !isMaximized();
    const Vector2f room = roomGiven ? Vector2f(mArea.getWidth(), mArea.getHeight())
                                    : Vector2f(window.getWidth(), window.getHeight());
    // The workspace itself keeps the window's area whatever the layout said.
    mArea = window;
    for (size_t i = loadedBefore; i < mOrder.size(); ++i)
        if (auto* placed = dynamic_cast<Window*>(mOrder[i]))
            placed->setPlacedRoom(room);
    const std::string& font = element->getAttribute("font");
    // The renderer is set up only here, and onDraw draws nothing until then.
    mRenderer.setup(mDisplay, font.empty() ? kDefaultFont : font);
}

xml::IteratorConst Workspace::getStyle(const std::string& name)
{
    // Without a style document the iterator is empty, so styles find no entries.
    if (!mStyleDocument)
        return xml::IteratorConst();
    return xml::IteratorConst(mStyleDocument.get(), name);
}

Render* Workspace::getRender()
{
    return &mRenderer;
}

Context* Workspace::getPopup()
{
    return mPopup;
}

void Workspace::openPopup(Context* popup)
{
    if (!popup)
        return;
    // A menu opened on the workspace itself answers to the workspace.
    if (!popup->getParent())
        popup->setParent(this);
    mPopup = popup;
    popup->fitToItems(Vector2f(0.0f, 0.0f));
    // The first left-button release after opening, normally that of the press that opened it,
    // leaves the menu open.
    mJustOpened = true;
}

void Workspace::closePopup()
{
    // Only forgets the menu; it is not deleted here.
    mPopup = nullptr;
}

void Workspace::setStyleDocument(xml::XmlParser* document)
{
    mStyleDocument.reset(document);
}

void Workspace::layout()
{
    // Its windows follow its size first, then everything is laid out in its new place.
    for (Control* child : mOrder)
        if (auto* window = dynamic_cast<Window*>(child))
            window->fitRoom();
    Control::layout();
}

void Workspace::forgetControl(Control* control)
{
    if (mModalControl == control)
        mModalControl = nullptr;
    // A menu whose opener is forgotten closes as well.
    if (mPopup && (mPopup == control || mPopup->getParent() == control)) {
        // The menu may outlive its opener; it must not keep pointing at it.
        if (mPopup->getParent() == control)
            mPopup->setParent(nullptr);
        mPopup = nullptr;
    }
    if (mDragObject && mDragObject->getSource() == control)
        setDragObject(nullptr);
    if (mActiveChild == control)
        mActiveChild = nullptr;
}

int Workspace::handleEvent(Event& event)
{
    const Vector2f p = event.position;
    // Hidden (Tab) while a button is held, it still takes that button's release: the drag the
    // press began ends there instead of following the pointer once it shows again. Nothing
    // is chosen from a menu or dropped unseen.
    const uint32_t button = event.button >= 0 && event.button < 32 ? 1u << event.button : 0u;
    bool releasesAPress = false;
    // Only presses made while visible are counted.
    if (event.name == "mousedown" && mVisible) {
        mButtonsDown |= button;
    } else if (event.name == "mouseup") {
        releasesAPress = (mButtonsDown & button) != 0;
        mButtonsDown &= ~button;
    }
    if (!mVisible && !releasesAPress)
        return 0;
    const bool seen = mVisible;

    if (Context* popup = seen ? mPopup : nullptr) {
        popup->handleEvent(event);
        // The popup may have changed the position; the rest of the pass needs the original
        // workspace coordinates.
        event.position = p;
        // Only the left button closes: the release after opening resets mJustOpened, and the next
        // one closes the menu.
        if (event.name == "mouseup" && event.button == 0) {
            if (mJustOpened)
                mJustOpened = false;
            else
                closePopup();
        }
    }

    int result = 0;
    Control* popupParent = mPopup ? mPopup->getParent() : nullptr;
    // While a menu is open the other controls receive nothing, unless the menu belongs to a
    // menubar.
    if (!mPopup || (popupParent && popupParent->getType() == "menubar")) {
        if (Control* modal = mModalControl) {
            // A modal control without a parent sits in workspace coordinates.
            Control* modalParent = modal->getParent();
            if (modalParent)
                event.position -= topLeft(modalParent->getAbsoluteArea());
            result = modal->handleEvent(event);
        } else {
            result = Control::handleEvent(event);
        }
    }

    if (mDragObject) {
        if (event.name == "mousemove") {
            mDragObject->setPosition(event.absolutePosition);
        } else if (event.name == "mouseup") {
            // The target is the control under p, the position before this pass changed it; while
            // hidden nothing is dropped.
            if (Control* target = seen ? getControlAt(p) : nullptr) {
                Event drop;
                drop.name = "drop";
                drop.absolutePosition = p;
                drop.position = p - topLeft(target->getAbsoluteArea());
                target->handleEvent(drop);
            }
            // The drag ends on any release, whether or not a target took the drop.
            setDragObject(nullptr);
        }
    }

    // Deleted controls are purged last, after every use of them in this pass.
    purgeDeleted();
    return result;
}

void Workspace::drawAll()
{
    if (!mVisible)
        return;
    // A 10000-pixel square serves as own, parent and clip area for the top-level draw.
    const Rectf everything(0.0f, 0.0f, 10000.0f, 10000.0f);
    Control::draw(everything, everything, everything);

    // The popup is drawn after all controls, so it lies over them, clipped to the window.
    if (Context* popup = mPopup) {
        mRenderer.setClip(everything);
        const Rectf area = popup->getArea();
        // Its style is applied on each draw, just before it is drawn.
        popup->applyStyle();
        Rectf window;
        if (mDisplay) {
            const display::WindowMode mode = mDisplay->getWindowMode();
            window = Rectf(0.0f, 0.0f, static_cast<float>(mode.width), static_cast<float>(mode.height));
        }
        popup->draw(area, everything, window);
    }

    if (mDragObject) {
        mRenderer.setClip(Render::NO_CLIP);
        const Vector2f position = mDragObject->getPosition();
        // The drag object is drawn only when both coordinates exceed 0.5, unclipped and after
        // everything else.
        if (position.x > 0.5f && position.y > 0.5f)
            mDragObject->draw();
    }
}

} // namespace zolvane::velloria
