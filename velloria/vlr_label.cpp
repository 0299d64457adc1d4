/*
 * Holds text and alignment read from the layout and draws the text after the base control, so it
 * sits above any children. getAnchor picks the point given to the text call. Its x is the left
 * edge, the right edge or the centre, following the horizontal alignment that is also handed to
 * the render. Its y is half a font height inside the top or bottom edge, or the centre.
 */
#include "vlr_label.h"

#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

Label::Label() : mHAlign(ALIGN_LEFT), mVAlign(VALIGN_MIDDLE)
{
    mType = "label";
    mId = "label";
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0, 0, 0, 1), getColors(PART_TEXT, STATE_COLOR).second);
}

Label::~Label() = default;

Control* Label::create()
{
    return new Label();
}

void Label::load(xml::IteratorConst& element)
{
    setMaximized(true);
    Control::load(element);
    const xml::XmlNode* node = &*element;
    mText = node->getAttribute("text");
    const std::string& align = node->getAttribute("align");
    // Any other or missing value means left.
    mHAlign = (align == "center" || align == "middle") ? ALIGN_CENTER : align == "right" ? ALIGN_RIGHT : ALIGN_LEFT;
    const std::string& valign = node->getAttribute("valign");
    // A missing valign means top after load, while a label built in code keeps the constructor's
    // middle.
    mVAlign = (valign == "center" || valign == "middle") ? VALIGN_MIDDLE
              : valign == "bottom"                       ? VALIGN_BOTTOM
                                                         : VALIGN_TOP;
}

// Example: area (0,0,100,30) with font height 12 gives y 6 for top, 24 for bottom and 15 for
// middle.
Vector2f Label::getAnchor(const Rectf& own, float fontHeight) const
{
    Vector2f anchor = own.getCenter();
    if (mVAlign == VALIGN_TOP)
        anchor.y = own.y1 + fontHeight / 2.0f;
    else if (mVAlign == VALIGN_BOTTOM)
        anchor.y = own.y2 - fontHeight / 2.0f;
    if (mHAlign == ALIGN_LEFT)
        anchor.x = own.x1;
    else if (mHAlign == ALIGN_RIGHT)
        anchor.x = own.x2;
    return anchor;
}

void Label::draw(Rectf own, Rectf parent, Rectf clip)
{
    Control::draw(own, parent, clip);
    Render* render = getRender();
    if (!render)
        return;
    const Vector2f anchor = getAnchor(own, render->getFontHeight());
    render->setTextAlign(mHAlign);
    render->setColors(getColors(PART_TEXT, STATE_COLOR).first, Render::NONE);
    // The label's area cut to the given clip, so the text spills out of neither.
    Rectf textClip = own;
    textClip.intersect(clip);
    render->setClip(textClip);
    render->drawText(mText, anchor.x, anchor.y);
}

} // namespace zolvane::velloria
