/*
 * Draws a group box: the panel fills its area, strokes an outline whose top edge breaks around the
 * caption, and prints the caption on that edge. Children added to the panel go into a PanelFrame
 * that the constructor makes the panel's first child and that layout keeps inside the border. The
 * frame paints its back colours at half value, alpha included, under its own children.
 */
#include "vlr_panel.h"

#include <GL/glew.h>

#include <cmath>

#include "vlr_render.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

PanelFrame::PanelFrame()
{
    mType = "panelframe";
    mId = "panelframe";
    // draw halves both colours, so the frame fades from white at alpha 0.1 along its top edge to
    // 0.35 along its bottom edge.
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 1.0f, 1.0f, 0.2f), Vector4f(1.0f, 1.0f, 1.0f, 0.7f));
}

PanelFrame::~PanelFrame() = default;

Control* PanelFrame::create()
{
    return new PanelFrame();
}

void PanelFrame::load(xml::IteratorConst& element)
{
    Control::load(element);
}

void PanelFrame::draw(Rectf own, Rectf parent, Rectf clip)
{
    if (Render* render = getRender()) {
        const ColorPair& colors = getColors(PART_BACK, STATE_COLOR);
        render->setColors(colors.first * 0.5f, colors.second * 0.5f);
        render->fillRect(own, 0);
    }
    Control::draw(own, parent, clip);
}

Panel::Panel() : mFrame(new PanelFrame())
{
    mType = "panel";
    mId = "panel";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 1.0f, 1.0f, 0.6f), Vector4f(1.0f, 1.0f, 0.0f, 0.2f));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), getColors(PART_TEXT, STATE_COLOR).second);
    // layout overwrites this area once the panel has a size.
    mFrame->setArea(0.0f, 0.0f, 100.0f, 100.0f);
    // The base version adds the frame to the panel itself; Panel::addControl would route it into
    // mFrame.
    Control::addControl(mFrame, -1);
}

Panel::~Panel() = default;

Control* Panel::create()
{
    return new Panel();
}

void Panel::load(xml::IteratorConst& element)
{
    Control::load(element);
    mCaption = element->getAttribute("caption");
}

void Panel::layout()
{
    const Rectf area = getArea();
    // Example: a 200 by 100 panel gets a frame from (6, 15) to (194, 94), leaving 6 pixels at the
    // sides and bottom and 15 on top for the caption line.
    mFrame->setArea(6.0f, 15.0f, area.getWidth() - 6.0f, area.getHeight() - 6.0f);
}

void Panel::addControl(Control* child, int)
{
    mFrame->addControl(child, -1);
}

void Panel::deleteControl(uint32_t index)
{
    // The index counts the frame's children, not the panel's.
    mFrame->deleteControl(index);
}

void Panel::draw(Rectf own, Rectf parent, Rectf clip)
{
    if (Render* render = getRender()) {
        const float half = render->getFontHeight() / 2.0f;
        const float captionWidth = render->getTextWidth(mCaption);
        const float y = own.y1 + half;
        const ColorPair& back = getColors(PART_BACK, STATE_COLOR);

        // Render::NONE makes the fill one flat colour, the second back colour.
        render->setColors(back.second, Render::NONE);
        render->fillRect(own, 0);

        // The outline leaves a gap in its top edge for the caption.
        render->setLineWidth(1.0f);
        glEnable(GL_LINE_SMOOTH);
        const float x1 = std::floor(own.x1);
        const float x2 = std::floor(own.x2);
        const float top = std::floor(y);
        const float y2 = std::floor(own.y2);
        glColor4f(back.first.x, back.first.y, back.first.z, back.first.w);
        glBegin(GL_LINE_STRIP);
        // Example: a caption 40 wide starts the strip at x1 + 55 and ends it at x1 + 5, so the
        // text drawn from x1 + 10 sits in the 50-pixel break.
        glVertex2f(x1 + 10.0f + captionWidth + 5.0f, top);
        glVertex2f(x2, top);
        glVertex2f(x2, y2);
        glVertex2f(x1, y2);
        glVertex2f(x1, top);
        glVertex2f(x1 + 5.0f, top);
        glEnd();

        render->setTextAlign(0);
        render->setColors(getColors(PART_TEXT, STATE_COLOR).first, Render::NONE);
        // Drawn at the same y as the outline's top edge.
        render->drawText(mCaption, own.x1 + 10.0f, y);
    }
    Control::draw(own, parent, clip);
}

} // namespace zolvane::velloria
