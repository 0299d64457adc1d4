#include "vlr_window.h"

#include <algorithm>

#include "vlr_caption.h"
#include "xml_node.h"
#include "zlv_system.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

WindowFrame::WindowFrame()
{
    mType = "windowframe";
    mId = "windowframe";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1.0f, 0.0f, 1.0f, 1.0f), getColors(PART_BACK, STATE_COLOR).second);
}

WindowFrame::~WindowFrame() = default;

Control* WindowFrame::create()
{
    return new WindowFrame();
}

void WindowFrame::load(xml::IteratorConst& element)
{
    Control::load(element);
    ZLV_LOG("warning", "app", "WindowFrame::load; a client frame outside a window is loaded as a plain frame (%s)",
            mId.c_str());
}

Window::Window() : mCaptionBar(new Caption()), mClientFrame(new WindowFrame())
{
    mType = "window";
    mId = "window";
    // The flow's own addControl: both parts are the window's children, not the frame's.
    Flow::addControl(mCaptionBar, -1);
    Flow::addControl(mClientFrame, -1);
    setSize(mCaptionBar, 22.0f);
    setPercent(mClientFrame, 100.0f);
}

Window::~Window()
{
    Window::deleteAllControls();
}

Control* Window::create()
{
    return new Window();
}

void Window::load(xml::IteratorConst& element)
{
    Flow::load(element);
    const std::string& caption = element->getAttribute("caption");
    if (!caption.empty())
        mCaptionBar->setTitle(caption);
    std::string styleClass = element->getAttribute("class");
    if (styleClass.empty())
        styleClass = element->getName();
    setStyleClass(styleClass);
    mCaptionBar->setStyleClass(styleClass);
    mClientFrame->setStyleClass("windowframe");
}

void Window::setStyle(const std::string& name)
{
    mClientFrame->setStyle(name);
    mCaptionBar->setStyle(name);
}

std::string Window::getCaption()
{
    return mCaptionBar->getTitle();
}

void Window::setCaption(const std::string& caption)
{
    mCaptionBar->setTitle(caption);
}

void Window::moveInside(Vector2f p)
{
    if (Control* parent = getParent()) {
        const Rectf room = parent->getArea();
        p.x = std::min(p.x, room.getWidth() - mArea.getWidth());
        p.y = std::min(p.y, room.getHeight() - mArea.getHeight());
    }
    p.x = std::max(p.x, 0.0f);
    p.y = std::max(p.y, 0.0f);
    Control::setPosition(p);
}

void Window::setPosition(Vector2f p)
{
    moveInside(p);
    if (Control* parent = getParent()) {
        mPlaced = true;
        mPlacedAt = Vector2f(mArea.x1, mArea.y1);
        mPlacedIn = Vector2f(parent->getArea().getWidth(), parent->getArea().getHeight());
    }
}

void Window::followRoom(Vector2f before, Vector2f room)
{
    if (!mPlaced) {
        mPlaced = true;
        mPlacedAt = Vector2f(mArea.x1, mArea.y1);
        mPlacedIn = before;
    }
    const float width = mArea.getWidth();
    const float height = mArea.getHeight();
    Vector2f p = mPlacedAt;
    // One that did not fit its room stays at its left (top) edge.
    const float right = mPlacedIn.x - (mPlacedAt.x + width);
    if (right >= 0.0f && right < mPlacedAt.x)
        p.x = room.x - right - width;
    const float bottom = mPlacedIn.y - (mPlacedAt.y + height);
    if (bottom >= 0.0f && bottom < mPlacedAt.y)
        p.y = room.y - bottom - height;
    moveInside(p);
}

void Window::addControl(Control* child, int)
{
    mClientFrame->addControl(child, -1);
}

void Window::deleteControl(uint32_t index)
{
    mClientFrame->deleteControl(index);
}

void Window::deleteAllControls()
{
    mClientFrame->deleteAllControls();
}

void Window::draw(Rectf own, Rectf parent, Rectf clip)
{
    Flow::draw(own, parent, clip);
}

} // namespace zolvane::velloria
