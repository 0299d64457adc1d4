// What a drag-and-drop gesture carries between controls. The workspace moves it with the
// pointer, draws it on top and owns it until the drop.
#pragma once

#include <string>

#include "km_vector2.h"

namespace zolvane::velloria {

class Control;

class DragObject {
public:
    explicit DragObject(Control* source);
    virtual ~DragObject();
    DragObject(const DragObject&) = delete;
    DragObject& operator=(const DragObject&) = delete;

    virtual std::string getType() = 0;
    virtual std::string getCaption();
    virtual void setCaption(const std::string& caption);
    // Workspace coordinates.
    virtual kelmora::Vector2f getPosition();
    virtual void setPosition(kelmora::Vector2f position);
    virtual void draw();

    // The control that started the drag; its renderer draws the object.
    Control* getSource() const { return mSource; }

protected:
    std::string mCaption;
    kelmora::Vector2f mPosition;
    Control* mSource;
};

// A text, drawn as a white box with a black border just above the pointer.
class TextDragObject : public DragObject {
public:
    explicit TextDragObject(Control* source);
    ~TextDragObject() override;
    std::string getType() override;
    void draw() override;
};

} // namespace zolvane::velloria
