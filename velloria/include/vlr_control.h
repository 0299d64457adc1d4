// Base of every control of the editor's interface: a rectangle in its parent, style colours,
// two lists of the same children (drawing order and insertion order), callbacks and flags.
//
// Ownership: a control owns its children. addControl hands the child over; the parent's
// destructor, deleteControl, deleteChild and deleteAllControls delete it. A control that
// must go while an event is being handled (a window closing itself, a menu choosing) is
// marked with markDeleted instead and deleted by the workspace's purge after that event, so
// no handler up the call chain meets a freed control. Callbacks are not owned. A child that
// belongs to someone else (an effect's tracks are members of the effect) must be taken out of
// both lists before the parent goes, never deleted by it.
//
// The two child orders: mChild is the drawing order, back to front. Activating a child
// (setActiveChild, as a click on a window does) moves it to the end, so it draws on top and
// gets pointer events first (events walk mChild from the end). mOrder keeps the order in
// which the children were added, for what must not change when a child comes to the front:
// the layout of a flow, a layout stack restacked in insertion order, the pages of a tab
// view, getChildInOrder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "km_rect.h"
#include "km_vector2.h"
#include "km_vector4.h"
#include "xml_iterator.h"

namespace zolvane::am {
class ArchiveManager;
}

namespace zolvane::display {
class DisplayGL;
}

namespace zolvane::velloria {

class Context;
class Control;
class DragObject;
class Event;
class Render;
class Workspace;

// Codes a control reports through Control::notify.
enum NotifyCode : int {
    NOTIFY_PRESSED = 0,           // button press or toggled on; colour wheel pick
    NOTIFY_CLICKED = 1,           // button click or toggled off
    NOTIFY_CHECKED = 2,           // radio button or check box option checked
    NOTIFY_UNCHECKED = 3,         // ... unchecked
    NOTIFY_COLOR_CHANGED = 4,     // colour chooser
    NOTIFY_DELETED = 6,           // markDeleted
    NOTIFY_SELECTION_CHANGED = 7, // dropdown
    NOTIFY_KNOB_CHANGED = 8,      // knob value
    NOTIFY_RADIO_CHANGED = 9,     // radio button selection
    NOTIFY_SCROLLING = 10,        // scrollbars moving
    NOTIFY_SCROLLED = 11,         // scrollbars change finished
    NOTIFY_SLIDER_CHANGING = 12,  // slider moving
    NOTIFY_SLIDER_RELEASED = 13,  // slider released
    NOTIFY_KEY_MOVED = 14,        // spline key dragged
    NOTIFY_TEXT = 17,             // text input
    NOTIFY_TREE = 18,             // tree view
    NOTIFY_RESIZED = 19           // caption maximize toggled, scrollbars corner resize
};

// How a control reports to its owner.
class Callback {
public:
    virtual ~Callback();
    // A command text chosen from a context menu.
    virtual void onCommand(Control* source, std::string command);
    virtual void onCallback(Control* source, int code) = 0;
};

// The two ends of a gradient.
struct ColorPair {
    kelmora::Vector4f first;
    kelmora::Vector4f second;
};

class Control {
public:
    // Colour table indices: part, then state; named "part.state" in style files.
    enum ColorPart { PART_BACK = 0, PART_CAPTION = 1, PART_TEXT = 2, PART_COUNT = 3 };
    enum ColorState {
        STATE_BORDER = 0,
        STATE_COLOR = 1,
        STATE_HIGHLIGHT = 2,
        STATE_PUSHED = 3,
        STATE_INACTIVE = 4,
        STATE_COUNT = 5
    };

    Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Deletes the children, then tells the workspace to forget whatever it held of this control.
    virtual ~Control();
    // A new default instance of the most derived class.
    virtual Control* create() = 0;
    virtual std::string getType();
    virtual display::DisplayGL* getDisplay();
    virtual void setParent(Control* parent);
    virtual Control* getParent();
    virtual Workspace* getWorkspace();
    // p in this control's own coordinates; the deepest visible descendant under it.
    virtual Control* getControlAt(kelmora::Vector2f p);
    virtual uint32_t getNumChildren();
    virtual Control* getChild(uint32_t index);
    virtual Control* getChildInOrder(uint32_t index);
    // Up to four pairs of hexadecimal digits: red, green, blue, alpha.
    virtual kelmora::Vector4f parseColor(const std::string& text);
    virtual DragObject* getDragObject();
    virtual void setDragObject(DragObject* object);
    virtual void setModal(bool on);
    virtual bool setModalControl(Control* control);
    virtual Control* getModalControl();
    virtual bool isModal();
    // Reads the common attributes and children of the element the cursor stands on.
    virtual void load(xml::IteratorConst& element);
    virtual void loadStyle(xml::IteratorConst& styleElement);
    virtual xml::IteratorConst getStyle(const std::string& name);
    virtual void setStyle(const std::string& name);
    virtual void setStyleClass(const std::string& name);
    // Applies the style class once, then lays out.
    virtual void applyStyle();
    // Creates, adds, styles and loads the child the element describes.
    virtual void loadChildren(xml::IteratorConst& element);
    virtual void loadFile(const std::string& path, am::ArchiveManager* archives);
    virtual std::string getId();
    virtual void setId(const std::string& id);
    virtual std::string getCaption();
    virtual void setCaption(const std::string& caption);
    virtual void setInactive(bool inactive);
    virtual bool isInactive();
    virtual void setVisible(bool visible);
    virtual bool isVisible();
    // In the parent's client coordinates.
    virtual kelmora::Rectf getArea();
    // In workspace coordinates.
    virtual kelmora::Rectf getAbsoluteArea();
    virtual void layout();
    virtual void setArea(float x1, float y1, float x2, float y2);
    virtual void setPosition(kelmora::Vector2f p);
    virtual kelmora::Vector2f getChildOffset();
    virtual void setChildOffset(kelmora::Vector2f offset);
    virtual bool isMaximized();
    virtual void setMaximized(bool maximized);
    virtual kelmora::Rectf getBounds();
    // index -1 (or any index outside 0 to the child count) appends.
    virtual void addControl(Control* child, int index);
    virtual void deleteControl(uint32_t index);
    virtual void deleteChild(Control* child);
    virtual void deleteAllControls();
    // Deleted by the purge after the current event; notifies NOTIFY_DELETED at once.
    virtual void markDeleted();
    virtual bool isMarkedDeleted();
    virtual void purgeDeleted();
    virtual Control* findControl(const std::string& id);
    virtual void clearCallbacks();
    // Not owned.
    virtual void addCallback(Callback* callback);
    // To this control's callbacks, else up to the nearest ancestor that has some.
    virtual void notify(int code, Control* source = nullptr);
    // To this control's callbacks only.
    virtual void sendCommand(Control* source, const std::string& command);
    // Whether the control wants pointer events outside its area.
    virtual bool acceptsEvent(Event& event);
    // The event's position is in the parent's coordinates on entry and local on return.
    virtual int handleEvent(Event& event);
    virtual Render* getRender();
    virtual Control* getActiveChild();
    virtual void setActiveChild(Control* child);
    virtual void clearActiveChild();
    virtual Context* getPopup();
    virtual void openPopup(Context* popup);
    virtual void closePopup();
    // own and parent: absolute rectangles of this control and its parent; clip in workspace
    // coordinates. The base draws the children.
    virtual void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip);

    // The top-left corner of the stored area.
    kelmora::Vector2f getPosition() const { return kelmora::Vector2f(mArea.x1, mArea.y1); }
    // The area as stored, before the parent's child offset or maximizing apply.
    const kelmora::Rectf& getStoredArea() const { return mArea; }

    const ColorPair& getColors(int part, int state) const { return mColors[part][state]; }
    void setColors(int part, int state, const kelmora::Vector4f& first, const kelmora::Vector4f& second);
    const std::string& getStyleClass() const { return mStyleClass; }
    bool isStyled() const { return mStyled; }
    bool isHover() const { return mHover; }
    bool isDragging() const { return mDragging; }

protected:
    // The renderer's colours from one entry of the table.
    void useColors(int part, int state);

    kelmora::Rectf mArea;
    ColorPair mColors[PART_COUNT][STATE_COUNT];
    std::string mId;
    std::string mCaption;
    std::string mType;
    Control* mParent;
    Control* mActiveChild;
    bool mDragging;
    kelmora::Vector2f mChildOffset;
    std::vector<Control*> mChild;
    std::vector<Control*> mOrder;
    std::vector<Callback*> mCallbacks;
    bool mHover;
    bool mInactive;
    bool mVisible;
    bool mMaximized;
    std::string mStyleClass;
    bool mStyled;
    Render* mRender;
    bool mDeleted;

private:
    void removeFromOrder(Control* child);
};

// The top-left corner of a rectangle.
inline kelmora::Vector2f topLeft(const kelmora::Rectf& r)
{
    return kelmora::Vector2f(r.x1, r.y1);
}

} // namespace zolvane::velloria
