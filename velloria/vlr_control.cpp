/*
 * Implements the base node of the widget tree. Each control owns its children, keeps its area in
 * its parent's local coordinates, and passes workspace, display, pop-up and renderer requests up
 * the parent chain. Children sit in two lists: mChild is the drawing and hit-test order, and
 * setActiveChild changes it by moving the activated child to the end; mOrder keeps insertion
 * order. Deletion is either immediate (deleteControl, deleteChild) or deferred, where markDeleted
 * flags a control and its parent's purgeDeleted frees it later. Notifications bubble up to the
 * nearest control with callbacks.
 */
#include "vlr_control.h"

#include <algorithm>
#include <cassert>

#include "vlr_contextmenu.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "vlr_workspace.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

Callback::~Callback() = default;

void Callback::onCommand(Control*, std::string)
{
}

Control::Control()
    : mId("control"), mCaption("control"), mType("control"), mParent(nullptr), mActiveChild(nullptr), mDragging(false),
      mHover(false), mInactive(false), mVisible(true), mMaximized(false), mStyled(false), mRender(nullptr),
      mDeleted(false)
{
    mColors[PART_BACK][STATE_COLOR].first = Vector4f(0.1f, 0.1f, 0.1f, 1.0f);
    mColors[PART_BACK][STATE_COLOR].second = Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
}

Control::~Control()
{
    // Children go first, while this control and its parent link are still whole, so their
    // destructors can still walk up to the workspace.
    deleteAllControls();
    // No event or draw may reach this control through the workspace afterwards.
    if (Workspace* workspace = Control::getWorkspace())
        workspace->forgetControl(this);
}

std::string Control::getType()
{
    return mType;
}

display::DisplayGL* Control::getDisplay()
{
    return mParent ? mParent->getDisplay() : nullptr;
}

void Control::setParent(Control* parent)
{
    mParent = parent;
}

Control* Control::getParent()
{
    return mParent;
}

Workspace* Control::getWorkspace()
{
    return mParent ? mParent->getWorkspace() : nullptr;
}

// Scans from last to first because the last child in mChild is drawn on top, and shifts p into
// each child's coordinates before recursing. It returns the deepest visible control, or null when
// p is over no child; it never returns this control. Example: a child at (10,10)-(50,50) hit at
// (20,30) is searched with (10,20).
Control* Control::getControlAt(Vector2f p)
{
    for (size_t i = mChild.size(); i-- > 0;) {
        Control* child = mChild[i];
        const Rectf area = child->getArea();
        if (child->isVisible() && area.contains(p)) {
            Control* deeper = child->getControlAt(p - topLeft(area));
            return deeper ? deeper : child;
        }
    }
    return nullptr;
}

uint32_t Control::getNumChildren()
{
    return static_cast<uint32_t>(mChild.size());
}

Control* Control::getChild(uint32_t index)
{
    return index < mChild.size() ? mChild[index] : nullptr;
}

Control* Control::getChildInOrder(uint32_t index)
{
    return index < mOrder.size() ? mOrder[index] : nullptr;
}

DragObject* Control::getDragObject()
{
    Workspace* workspace = getWorkspace();
    return workspace ? workspace->getDragObject() : nullptr;
}

void Control::setDragObject(DragObject* object)
{
    if (Workspace* workspace = getWorkspace())
        workspace->setDragObject(object);
}

void Control::setModal(bool on)
{
    setModalControl(on ? this : nullptr);
}

// Returns false and changes nothing when no workspace is reachable; otherwise the active chain
// under this control is cleared as well.
bool Control::setModalControl(Control* control)
{
    Workspace* workspace = getWorkspace();
    if (!workspace)
        return false;
    workspace->setModalControl(control);
    setActiveChild(nullptr);
    return true;
}

Control* Control::getModalControl()
{
    Workspace* workspace = getWorkspace();
    return workspace ? workspace->getModalControl() : nullptr;
}

bool Control::isModal()
{
    return getModalControl() == this;
}

std::string Control::getId()
{
    return mId;
}

void Control::setId(const std::string& id)
{
    mId = id;
}

std::string Control::getCaption()
{
    return mCaption;
}

void Control::setCaption(const std::string& caption)
{
    mCaption = caption;
}

void Control::setInactive(bool inactive)
{
    mInactive = inactive;
}

bool Control::isInactive()
{
    return mInactive;
}

void Control::setVisible(bool visible)
{
    mVisible = visible;
}

bool Control::isVisible()
{
    return mVisible;
}

// A maximized control fills its parent from (0,0), because it is given in the parent's local
// coordinates; with no parent it keeps its stored area. Otherwise the parent's child offset is
// subtracted: a stored area at y 40 under an offset of (0,30) is reported at y 10.
Rectf Control::getArea()
{
    if (mMaximized) {
        if (!mParent)
            return mArea;
        const Rectf parentArea = mParent->getArea();
        return Rectf(0.0f, 0.0f, parentArea.getWidth(), parentArea.getHeight());
    }
    Rectf area = mArea;
    if (mParent)
        area -= mParent->getChildOffset();
    return area;
}

Rectf Control::getAbsoluteArea()
{
    Rectf area = getArea();
    if (mParent)
        area += topLeft(mParent->getAbsoluteArea());
    return area;
}

void Control::layout()
{
    for (size_t i = 0; i < mChild.size(); ++i)
        mChild[i]->layout();
}

void Control::setArea(float x1, float y1, float x2, float y2)
{
    mArea = Rectf(x1, y1, x2, y2);
    layout();
}

// Keeps the size and skips layout: moving (0,0)-(20,10) to (5,5) gives (5,5)-(25,15).
void Control::setPosition(Vector2f p)
{
    const float width = mArea.getWidth();
    const float height = mArea.getHeight();
    mArea = Rectf(p.x, p.y, p.x + width, p.y + height);
}

Vector2f Control::getChildOffset()
{
    return mChildOffset;
}

void Control::setChildOffset(Vector2f offset)
{
    mChildOffset = offset;
}

bool Control::isMaximized()
{
    return mMaximized;
}

void Control::setMaximized(bool maximized)
{
    mMaximized = maximized;
}

Rectf Control::getBounds()
{
    Rectf bounds = getArea();
    for (Control* child : mChild)
        if (child->isVisible())
            bounds.unite(child->getArea());
    return bounds;
}

// A null child is ignored. The child is inserted at the same index in each list, and the first
// child added sets the style class to the type when none is set.
void Control::addControl(Control* child, int index)
{
    if (!child)
        return;
    const int count = static_cast<int>(mChild.size());
    // An index outside the lists appends rather than corrupting them.
    if (index < 0 || index > count)
        index = count;
    child->mParent = this;
    mChild.insert(mChild.begin() + index, child);
    mOrder.insert(mOrder.begin() + index, child);
    if (mStyleClass.empty())
        mStyleClass = mType;
}

void Control::removeFromOrder(Control* child)
{
    auto it = std::find(mOrder.begin(), mOrder.end(), child);
    if (it != mOrder.end())
        mOrder.erase(it);
}

// The index counts in mChild, the drawing order. Deactivating the child first leaves this control
// active in its parent with no active child.
void Control::deleteControl(uint32_t index)
{
    assert(mChild.size() == mOrder.size());
    if (index >= mChild.size())
        return;
    Control* child = mChild[index];
    removeFromOrder(child);
    if (child == mActiveChild)
        setActiveChild(nullptr);
    // Out of the list before its destructor runs, so nothing can reach it half-destroyed.
    mChild.erase(std::find(mChild.begin(), mChild.end(), child));
    delete child;
    assert(mChild.size() == mOrder.size());
}

void Control::deleteChild(Control* child)
{
    auto it = std::find(mChild.begin(), mChild.end(), child);
    if (it != mChild.end())
        deleteControl(static_cast<uint32_t>(it - mChild.begin()));
}

void Control::deleteAllControls()
{
    // The lists are moved aside first: no child's destructor meets a freed sibling in them.
    std::vector<Control*> children;
    children.swap(mChild);
    mOrder.clear();
    mActiveChild = nullptr;
    for (Control* child : children)
        delete child;
}

// Only flags the control and sends NOTIFY_DELETED up to the nearest callbacks; removing and
// freeing it happen later, in the parent's purgeDeleted.
void Control::markDeleted()
{
    mDeleted = true;
    notify(NOTIFY_DELETED, this);
}

bool Control::isMarkedDeleted()
{
    return mDeleted;
}

// Walks the tree depth first. i only advances past kept children, because erasing a child shifts
// the next one into slot i. A marked child is deleted together with its subtree, and that subtree
// is not purged first.
void Control::purgeDeleted()
{
    size_t i = 0;
    while (i < mChild.size()) {
        Control* child = mChild[i];
        if (!child->isMarkedDeleted()) {
            child->purgeDeleted();
            ++i;
            continue;
        }
        // Leaving the modal state re-activates the child's chain, which may reorder mChild.
        if (child->isModal())
            child->setModal(false);
        // Checked after setModal(false), because that call makes the marked child this control's
        // active child again.
        if (mActiveChild == child)
            mActiveChild = nullptr;
        // Searched for again rather than taken from slot i, since the reordering may have moved it
        // to the end.
        auto it = std::find(mChild.begin(), mChild.end(), child);
        if (it != mChild.end())
            mChild.erase(it);
        removeFromOrder(child);
        delete child;
    }
}

// Searches depth first in drawing order, this control before its children; when ids repeat, the
// first match wins.
Control* Control::findControl(const std::string& id)
{
    if (mId == id)
        return this;
    for (size_t i = 0; i < mChild.size(); ++i)
        if (Control* found = mChild[i]->findControl(id))
            return found;
    return nullptr;
}

void Control::clearCallbacks()
{
    mCallbacks.clear();
}

void Control::addCallback(Callback* callback)
{
    mCallbacks.push_back(callback);
}

// A control with callbacks consumes the notification. Otherwise it bubbles up with the original
// source, so that higher callbacks see which control raised it.
void Control::notify(int code, Control* source)
{
    if (!source)
        source = this;
    if (!mCallbacks.empty()) {
        // By index: a callback may register or clear callbacks while it runs.
        for (size_t i = 0; i < mCallbacks.size(); ++i)
            mCallbacks[i]->onCallback(source, code);
        return;
    }
    if (mParent)
        mParent->notify(code, source);
}

void Control::sendCommand(Control* source, const std::string& command)
{
    for (size_t i = 0; i < mCallbacks.size(); ++i)
        mCallbacks[i]->onCommand(source, command);
}

// Caches the first renderer found up the chain; while none is found, the lookup repeats on every
// call.
Render* Control::getRender()
{
    if (!mRender && mParent)
        mRender = mParent->getRender();
    return mRender;
}

Control* Control::getActiveChild()
{
    return mActiveChild;
}

// Builds the active chain from the root down. The parent's call clears its whole subtree, this
// control included, so mActiveChild must be set after it. Without a parent nothing is set. The
// activated child moves to the end of mChild, which puts it on top and makes it hit first.
void Control::setActiveChild(Control* child)
{
    clearActiveChild();
    if (!mParent)
        return;
    mParent->setActiveChild(this);
    mActiveChild = child;
    if (!child || child == this)
        return;
    auto it = std::find(mChild.begin(), mChild.end(), child);
    if (it == mChild.end() || it + 1 == mChild.end())
        return;
    mChild.erase(it);
    mChild.push_back(child);
}

void Control::clearActiveChild()
{
    mActiveChild = nullptr;
    for (size_t i = 0; i < mChild.size(); ++i)
        mChild[i]->clearActiveChild();
}

Context* Control::getPopup()
{
    return mParent ? mParent->getPopup() : nullptr;
}

// A pop-up without a parent is adopted by the control that opens it; the request then goes up the
// parent chain.
void Control::openPopup(Context* popup)
{
    if (!popup)
        return;
    if (!popup->getParent())
        popup->setParent(this);
    if (mParent)
        mParent->openPopup(popup);
}

void Control::closePopup()
{
    if (mParent)
        mParent->closePopup();
}

void Control::setColors(int part, int state, const Vector4f& first, const Vector4f& second)
{
    mColors[part][state].first = first;
    mColors[part][state].second = second;
}

void Control::useColors(int part, int state)
{
    if (Render* render = getRender())
        render->setColors(mColors[part][state].first, mColors[part][state].second);
}

// own is unused. parent is the parent's absolute area, and each child's absolute area and clip are
// built from it. A child clipped to under one pixel in width or height is skipped, except under a
// "workspace". Hidden children still get their style applied but are not drawn.
void Control::draw(Rectf, Rectf parent, Rectf clip)
{
    Render* render = getRender();
    if (!render)
        return;
    const Rectf absolute = getArea() + topLeft(parent);
    Control* modal = getModalControl();
    for (size_t i = 0; i < mChild.size(); ++i) {
        Control* child = mChild[i];
        child->applyStyle();
        const Rectf childAbsolute = child->getArea() + topLeft(absolute);
        Rectf childClip = clip;
        childClip.intersect(childAbsolute);
        const bool large = childClip.getWidth() >= 1.0f && childClip.getHeight() >= 1.0f;
        if (!large && mType != "workspace")
            continue;
        if (child == modal) {
            // Darkens everything drawn before the modal control.
            render->setClip(Render::NO_CLIP);
            render->setColors(Vector4f(0.0f, 0.0f, 0.0f, 0.5f), Vector4f(0.0f, 0.0f, 0.0f, 0.7f));
            render->fillRect(Rectf(0.0f, 0.0f, 10000.0f, 10000.0f), 0);
        }
        render->setClip(childClip);
        if (child->isVisible())
            child->draw(childAbsolute, absolute, childClip);
    }
}

} // namespace zolvane::velloria
