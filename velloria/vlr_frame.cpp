/*
 * Fills the control's area in the back colour (white by default) and outlines it in the border
 * colour (black by default). The base control then draws, so children land on top of the frame;
 * without a render only the base drawing runs.
 */
#include "vlr_frame.h"

#include "vlr_render.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector4f;

Frame::Frame()
{
    mType = "frame";
    mId = "frame";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    setColors(PART_BACK, STATE_BORDER, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
}

Frame::~Frame() = default;

Control* Frame::create()
{
    return new Frame();
}

void Frame::draw(Rectf own, Rectf parent, Rectf clip)
{
    if (Render* render = getRender()) {
        useColors(PART_BACK, STATE_COLOR);
        render->fillRect(own, 0);
        useColors(PART_BACK, STATE_BORDER);
        render->drawFrame(own);
    }
    Control::draw(own, parent, clip);
}

} // namespace zolvane::velloria
