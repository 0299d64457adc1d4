// The root control of a tree: owns the renderer, the style document and the drag object,
// knows the display, the open pop-up and the modal control, and draws the whole tree.
#pragma once

#include <memory>
#include <string>

#include "vlr_control.h"
#include "vlr_render.h"

namespace zolvane::xml {
class XmlParser;
}

namespace zolvane::velloria {

class Workspace : public Control {
public:
    Workspace();
    ~Workspace() override;

    Control* create() override;
    display::DisplayGL* getDisplay() override;
    Workspace* getWorkspace() override;
    DragObject* getDragObject() override;
    // The workspace owns the drag object: a replaced one is deleted.
    void setDragObject(DragObject* object) override;
    bool setModalControl(Control* control) override;
    Control* getModalControl() override;
    // The common attributes and children, then the renderer's font. An "area" element gives
    // the size of the room the layout's windows were placed in; the workspace itself keeps
    // the window's size.
    void load(xml::IteratorConst& element) override;
    // The style elements of that tag under the style document's root.
    xml::IteratorConst getStyle(const std::string& name) override;
    // The entry into the tree: pop-up first, then the tree or the modal control, then the
    // drag object, then the purge of marked controls.
    int handleEvent(Event& event) override;
    Render* getRender() override;
    Context* getPopup() override;
    void openPopup(Context* popup) override;
    void closePopup() override;
    // Owned from now on; a previous document is released.
    virtual void setStyleDocument(xml::XmlParser* document);
    virtual void drawAll();
    // Its windows follow its size (Window::fitRoom), then every child is laid out.
    void layout() override;

    void setDisplay(display::DisplayGL* display) { mDisplay = display; }
    void setClipboard(const std::string& text) { mClipboard = text; }
    std::string getClipboard() const { return mClipboard; }
    bool isJustOpened() const { return mJustOpened; }

    // Called by a control that is being destroyed: every pointer into it is dropped.
    void forgetControl(Control* control);

private:
    display::DisplayGL* mDisplay;
    Render mRenderer;
    Context* mPopup;
    bool mJustOpened;
    Control* mModalControl;
    DragObject* mDragObject;
    // The buttons pressed while it was shown and not yet released, one bit each.
    uint32_t mButtonsDown;
    std::string mClipboard;
    std::unique_ptr<xml::XmlParser> mStyleDocument;
};

} // namespace zolvane::velloria
