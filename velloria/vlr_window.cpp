/*
 * Builds a window as a Flow of two children, a caption bar and a client frame, and sends content
 * added to the window into the frame. For a window whose parent is the workspace, it keeps a
 * placement: the rectangle it was placed at (mPlaced), its natural size and the parent's size at
 * that time (mPlacedIn). fitRoom derives the shown area from these for the parent's present size,
 * one axis at a time through fitAxis, using the anchors read from "anchor" and the limits from
 * "maxwidth" and "maxheight". setArea and setPosition record a new placement, while setPlacedRoom,
 * setAnchors and load only fit again. Other windows are laid out by Flow as given.
 */
#include "vlr_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "vlr_caption.h"
#include "xml_node.h"
#include "zlv_system.h"

namespace zolvane::velloria {

namespace {
// Also the smallest size fitAxis gives a window that stretches along an axis.
constexpr float kCaptionHeight = 22.0f;
}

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
    // The caption bar gets a fixed kCaptionHeight and the client frame a share of 100.
    setSize(mCaptionBar, kCaptionHeight);
    setPercent(mClientFrame, 100.0f);
}

Window::~Window()
{
    // The qualified call deletes only the content of the client frame; the caption bar and the
    // frame stay children of the flow.
    Window::deleteAllControls();
}

Control* Window::create()
{
    return new Window();
}

namespace {

// "30%" as 30; 0 for an empty text, -1 for anything but a share from above 0 to 100 %.
float parseShare(const std::string& text)
{
    if (text.empty())
        return 0.0f;
    if (text.back() != '%')
        return -1.0f;
    const std::string number = text.substr(0, text.size() - 1);
    char* end = nullptr;
    const float percent = std::strtof(number.c_str(), &end);
    // The number must fill everything before '%' and lie above 0 and up to 100: "30%" gives 30,
    // while "0%", "150%", "3x%", "%" and "30" give -1.
    if (number.empty() || end != number.c_str() + number.size() || !(percent > 0.0f && percent <= 100.0f))
        return -1.0f;
    return percent;
}

} // namespace

void Window::loadPlacement(xml::IteratorConst& element)
{
    // An empty "anchor" leaves the anchors and mAnchored as they were.
    const std::string& anchor = element->getAttribute("anchor");
    if (!anchor.empty()) {
        bool left = false, right = false, top = false, bottom = false;
        std::istringstream words(anchor);
        std::string word;
        bool valid = true;
        // Words are split on whitespace, in any order, and repeats do no harm: "top left" gives
        // START on both axes.
        while (words >> word) {
            bool* edge = word == "left"     ? &left
                         : word == "right"  ? &right
                         : word == "top"    ? &top
                         : word == "bottom" ? &bottom
                                            : nullptr;
            if (edge == nullptr) {
                ZLV_LOG("warning", "app",
                        "Window::load; the anchor '%s' is none of left, right, top and bottom: the window keeps "
                        "to its nearer edges (%s)",
                        word.c_str(), mId.c_str());
                valid = false;
                // The loop stops at the first unknown word and the anchors are then not assigned,
                // so even the edges named correctly are dropped.
                break;
            }
            *edge = true;
        }
        const auto axis = [](bool start, bool end) {
            // Per axis: both edges give BOTH, one gives START or END, neither gives NEARER.
            return start && end ? Anchor::BOTH : start ? Anchor::START : end ? Anchor::END : Anchor::NEARER;
        };
        if (valid) {
            mAnchorX = axis(left, right);
            mAnchorY = axis(top, bottom);
            mAnchored = true;
        }
    }
    const std::pair<const char*, float*> shares[] = {{"maxwidth", &mMaxWidthPercent},
                                                     {"maxheight", &mMaxHeightPercent}};
    for (const auto& share : shares) {
        const std::string& text = element->getAttribute(share.first);
        const float value = parseShare(text);
        // A refused share warns and, like an empty one, is stored as 0, which fitRoom reads as no
        // limit.
        if (value < 0.0f) {
            ZLV_LOG("warning", "app",
                    "Window::load; %s '%s' is no share of the room above 0%% and up to 100%%: the window may take the "
                    "whole room (%s)",
                    share.first, text.c_str(), mId.c_str());
        }
        *share.second = std::max(value, 0.0f);
    }
}

void Window::load(xml::IteratorConst& element)
{
    // The area Flow::load sets is what fitRoom starts from, with the anchors and limits just read;
    // fitRoom does nothing unless the parent is a workspace with a positive size.
    Flow::load(element);
    loadPlacement(element);
    fitRoom();
    const std::string& caption = element->getAttribute("caption");
    if (!caption.empty())
        mCaptionBar->setTitle(caption);
    std::string styleClass = element->getAttribute("class");
    if (styleClass.empty())
        styleClass = element->getName();
    setStyleClass(styleClass);
    mCaptionBar->setStyleClass(styleClass);
    // The client frame takes "windowframe" whatever class the window has.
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
        // In a parent 800 wide a window 300 wide is moved from x 600 to 500; one 900 wide gets
        // -100 here and 0 below.
        p.x = std::min(p.x, room.getWidth() - mArea.getWidth());
        p.y = std::min(p.y, room.getHeight() - mArea.getHeight());
    }
    p.x = std::max(p.x, 0.0f);
    p.y = std::max(p.y, 0.0f);
    Control::setPosition(p);
}

bool Window::followsRoom()
{
    // Only a direct child of the workspace follows the room; a window nested deeper keeps Flow's
    // plain layout.
    return mParent != nullptr && mParent->getType() == "workspace";
}

void Window::setArea(float x1, float y1, float x2, float y2)
{
    if (!followsRoom()) {
        Flow::setArea(x1, y1, x2, y2);
        return;
    }
    // The given rectangle becomes the placement in the parent's present size; fitRoom may then
    // move or shrink it, so a window 500 wide limited to 50 % of a room 600 wide shows 300 wide.
    mPlaced = Rectf(x1, y1, x2, y2);
    mNaturalSize = Vector2f(x2 - x1, y2 - y1);
    mPlacedIn = Vector2f(mParent->getArea().getWidth(), mParent->getArea().getHeight());
    fitRoom();
}

void Window::setPosition(Vector2f p)
{
    moveInside(p);
    // Outside the workspace a move is only the clamp.
    if (!followsRoom())
        return;
    // Where the author leaves it, as large as it is shown; it grows back when there is room.
    if (mNaturalSize.x <= 0.0f && mNaturalSize.y <= 0.0f)
        mNaturalSize = Vector2f(mArea.getWidth(), mArea.getHeight());
    // The clamped area, not p, becomes the placement, so a move past an edge is remembered at the
    // edge.
    mPlaced = mArea;
    mPlacedIn = Vector2f(mParent->getArea().getWidth(), mParent->getArea().getHeight());
}

void Window::setPlacedRoom(Vector2f room)
{
    // The placement itself is kept and read as made for a room of this size; Workspace::load uses
    // this for the room the layout was made for.
    mPlacedIn = room;
    fitRoom();
}

void Window::setAnchors(Anchor horizontal, Anchor vertical)
{
    mAnchorX = horizontal;
    mAnchorY = vertical;
    // Anchors set here replace any read from "anchor" and apply at once.
    mAnchored = true;
    fitRoom();
}

namespace {

// Start and size along one axis of a room of the given size, for a window placed from
// placedStart to placedEnd in a room of placedRoom; maxSize limits the size.
void fitAxis(Anchor anchor, float placedStart, float placedEnd, float placedRoom, float natural, float maxSize,
             float room, float& start, float& size)
{
    const float before = placedStart;
    const float after = placedRoom - placedEnd;
    if (anchor == Anchor::NEARER)
        anchor = after >= 0.0f && after < before ? Anchor::END : Anchor::START;
    // A window that did not fit the room it was placed in keeps no distance to its far side.
    // One that stretches keeps at least the height of its caption bar.
    size = anchor == Anchor::BOTH ? std::max(room - std::max(before, 0.0f) - std::max(after, 0.0f), kCaptionHeight)
                                  : natural;
    // With BOTH, placed at 100..700 in 800 and now in 1000, the size is 1000 - 100 - 100 = 800;
    // every size is then cut to the limit and the room, and never drops below 0.
    size = std::max(0.0f, std::min({size, maxSize, room}));
    // END keeps the distance to the far edge: the window at 600..750 in 800, now in 1000, starts
    // at 1000 - 50 - 150 = 800.
    start = anchor == Anchor::END ? room - std::max(after, 0.0f) - size : before;
    // Keeps the window inside the room; one as large as the room starts at 0.
    start = std::max(0.0f, std::min(start, room - size));
}

} // namespace

void Window::fitRoom()
{
    if (!followsRoom())
        return;
    const Rectf parentArea = mParent->getArea();
    const Vector2f room(parentArea.getWidth(), parentArea.getHeight());
    // A room of zero or negative size, such as before the workspace has an area, skips fitting and
    // leaves area and placement as they are.
    if (!(room.x > 0.0f && room.y > 0.0f))
        return;
    // Checked after the room test, so the window's own area is taken as its placement only once a
    // room of positive size exists.
    if (!(mPlacedIn.x > 0.0f && mPlacedIn.y > 0.0f)) {
        // Never placed in a room of its own: where it is, in this one.
        mPlaced = mArea;
        mNaturalSize = Vector2f(mArea.getWidth(), mArea.getHeight());
        mPlacedIn = room;
    }
    const auto limit = [](float percent, float extent) {
        // A limit of 50 % of 1001 floors to 500; a share of 0 means the whole extent.
        return percent > 0.0f ? std::floor(percent * extent / 100.0f) : extent;
    };
    float x, y, width, height;
    fitAxis(mAnchorX, mPlaced.x1, mPlaced.x2, mPlacedIn.x, mNaturalSize.x, limit(mMaxWidthPercent, room.x), room.x, x,
            width);
    fitAxis(mAnchorY, mPlaced.y1, mPlaced.y2, mPlacedIn.y, mNaturalSize.y, limit(mMaxHeightPercent, room.y), room.y, y,
            height);
    // Flow::setArea is called directly, so the fitted area never overwrites the placement it came
    // from.
    Flow::setArea(x, y, x + width, y + height);
}

void Window::addControl(Control* child, int)
{
    // The index is ignored; content always goes to the end of the client frame.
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
