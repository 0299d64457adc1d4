// One GUI on a display: a listener that turns the display's input into named events for its
// workspace, draws the tree every frame, and loads the tree from a layout file.
#pragma once

#include <string>

#include "dis_displaygl.h"
#include "km_vector2.h"
#include "vlr_registry.h"
#include "vlr_workspace.h"

namespace zolvane::velloria {

class Velloria : public display::Listener {
public:
    explicit Velloria(display::DisplayGL* display);
    ~Velloria() override;

    int onMouseUp(const display::MouseButtonEvent* event) override;
    int onMouseDown(const display::MouseButtonEvent* event) override;
    int onMouseMove(const display::MouseMoveEvent* event) override;
    int onMouseWheel(const display::MouseMoveEvent* event) override;
    int onKeyDown(const display::KeyEvent* event) override;
    int onKeyUp(const display::KeyEvent* event) override;
    int onCharDown(const display::CharEvent* event) override;
    int onCharUp(const display::CharEvent* event) override;
    // The workspace takes the window's size (the arguments are not used) and its windows
    // follow (Workspace::layout); a menu open when the size changed closes.
    void onResize(int width, int height) override;
    void onDraw() override;
    virtual void addControl(Control* control);
    // Loads the "workspace" elements of a layout file read through the display's archive.
    virtual void load(const std::string& path);

    Control* findControl(const std::string& id);
    Workspace* getWorkspace() { return &mWorkspace; }
    // Why the last load stopped at a style file (missing, or not a style document); empty
    // when it did not.
    const std::string& getStyleFailure() const { return mStyleFailure; }

private:
    int dispatch(Event& event);

    Workspace mWorkspace;
    ControlRegistry mRegistry;
    kelmora::Vector2f mViewOffset;
    int mLastMoveX;
    int mLastMoveY;
    std::string mStyleFailure;
};

} // namespace zolvane::velloria
