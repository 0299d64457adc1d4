/*
 * Keeps the caption and pointer position of a dragged item. The base class draws nothing;
 * TextDragObject draws its caption with the renderer of the control that started the drag.
 */
#include "vlr_dragobject.h"

#include "km_rect.h"
#include "vlr_control.h"
#include "vlr_render.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

DragObject::DragObject(Control* source) : mCaption("no caption set"), mSource(source)
{
}

DragObject::~DragObject() = default;

std::string DragObject::getCaption()
{
    return mCaption;
}

void DragObject::setCaption(const std::string& caption)
{
    mCaption = caption;
}

Vector2f DragObject::getPosition()
{
    return mPosition;
}

void DragObject::setPosition(Vector2f position)
{
    mPosition = position;
}

void DragObject::draw()
{
}

TextDragObject::TextDragObject(Control* source) : DragObject(source)
{
}

TextDragObject::~TextDragObject() = default;

std::string TextDragObject::getType()
{
    return "text";
}

// Nothing is drawn without a source or a renderer. The box starts 10 units above the pointer, is
// the caption width plus 10 wide and one font height tall, and the white fill, 1 unit smaller,
// leaves a black border. Example: pointer (100,50), text width 40 and font height 16 give
// (100,40)-(150,56).
void TextDragObject::draw()
{
    Render* render = mSource ? mSource->getRender() : nullptr;
    if (!render)
        return;
    const Vector2f corner = mPosition + Vector2f(0.0f, -10.0f);
    Rectf box(corner.x, corner.y, corner.x + 10.0f + render->getTextWidth(mCaption),
              corner.y + render->getFontHeight());
    const Vector4f black(0.0f, 0.0f, 0.0f, 1.0f);
    render->setColors(black, Render::NONE);
    render->fillRect(box, 0);
    box.grow(-1.0f);
    render->setColors(Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Render::NONE);
    render->fillRect(box, 0);
    render->setColors(black, Render::NONE);
    render->setTextAlign(2);
    const Vector2f centre = box.getCenter();
    render->drawText(mCaption, centre.x, centre.y);
}

} // namespace zolvane::velloria
