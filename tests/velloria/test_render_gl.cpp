// What the GUI draws, read back from a real window under Xvfb.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "dis_display_glfw.h"
#include "dis_displaygl.h"
#include "ts_gl_driver.h"
#include "ts_gui.h"
#include "ts_gui_gl.h"
#include "ts_log_capture.h"
#include "vlr_contextmenu.h"
#include "vlr_dragobject.h"
#include "vlr_filedialog.h"
#include "vlr_frame.h"
#include "vlr_panel.h"
#include "vlr_render.h"
#include "vlr_spline.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;
using test::colorNear;
using test::PixelReader;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

const Vector4f kBlack(0, 0, 0, 1);
const Vector4f kWhite(1, 1, 1, 1);
const Vector4f kRed(1, 0, 0, 1);
const Vector4f kBlue(0, 0, 1, 1);

// Counts its draws.
class DrawCounter : public Frame {
public:
    Control* create() override { return new DrawCounter(); }
    void draw(Rectf own, Rectf parent, Rectf clip) override
    {
        ++draws;
        lastOwn = own;
        Frame::draw(own, parent, clip);
    }
    int draws = 0;
    Rectf lastOwn;
};

Frame* solid(float x1, float y1, float x2, float y2, const Vector4f& color)
{
    auto* frame = new Frame();
    frame->setArea(x1, y1, x2, y2);
    frame->setColors(Control::PART_BACK, Control::STATE_COLOR, color, color);
    frame->setColors(Control::PART_BACK, Control::STATE_BORDER, color, color);
    return frame;
}

} // namespace

class GuiGl : public test::GuiGlTestOf<kWidth, kHeight> {
protected:
    void SetUp() override
    {
        test::GuiGlTestOf<kWidth, kHeight>::SetUp();
        gui->loadEmpty();
    }

    Render& render() { return *gui->workspace().getRender(); }
};

TEST_F(GuiGl, ScissorBoxesCountFromTheBottom)
{
    render().setupDraw(Vector2f(kWidth, kHeight), Vector2f(0, 0));
    render().setClip(Rectf(10, 20, 110, 70));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 230);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 50);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    render().setClip(Render::NO_CLIP);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    render().setupDraw(Vector2f(kWidth, kHeight), Vector2f(5, 7));
    const Render::ScissorBox shifted = render().getScissorBox(Rectf(10.9f, 20, 110.5f, 70));
    EXPECT_EQ(shifted.x, 5);
    EXPECT_EQ(shifted.y, 237);
    EXPECT_EQ(shifted.width, 99);
    EXPECT_EQ(shifted.height, 50);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiGl, GradientsRunTopToBottomOrLeftToRight)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    render().setupDraw(Vector2f(kWidth, kHeight), Vector2f(0, 0));
    render().setClip(Render::NO_CLIP);
    render().setColors(kBlack, kWhite);
    render().fillRect(Rectf(0, 0, 100, 100), 0);
    render().fillRect(Rectf(100, 0, 200, 100), 1);
    render().setColors(kRed, Render::NONE);
    render().fillRect(Rectf(200, 0, 300, 100), 0);
    render().drawFrame(Rectf(300, 0, 400, 100));
    render().setColors(kBlue, kRed);
    render().fillEllipse(Rectf(0, 150, 100, 250), -1, 0.0f);
    PixelReader p(kWidth, kHeight);
    p.savePng("/tmp/zolvane-gui-gradients.png");

    EXPECT_LT(p.at(50, 1).x, 0.05f);
    EXPECT_GT(p.at(50, 98).x, 0.95f);
    EXPECT_NEAR(p.at(50, 50).x, 0.5f, 0.03f);
    EXPECT_LT(p.at(101, 50).x, 0.05f);
    EXPECT_GT(p.at(198, 50).x, 0.95f);
    EXPECT_TRUE(colorNear(p.at(250, 10), kRed));
    EXPECT_TRUE(colorNear(p.at(250, 90), kRed));
    // The outline is entirely red too, one pixel wide on each edge.
    EXPECT_TRUE(colorNear(p.at(350, 0), kRed));
    EXPECT_TRUE(colorNear(p.at(350, 99), kRed));
    EXPECT_TRUE(colorNear(p.at(300, 50), kRed));
    EXPECT_TRUE(colorNear(p.at(399, 50), kRed));
    EXPECT_TRUE(colorNear(p.at(350, 50), kBlack));
    // The ellipse is filled in the first colour only.
    EXPECT_TRUE(colorNear(p.at(50, 200), kBlue));
    EXPECT_TRUE(colorNear(p.at(50, 152), kBlue));
    EXPECT_TRUE(colorNear(p.at(3, 153), kBlack));
    EXPECT_EQ(Render::getEllipseSegments(Rectf(0, 0, 10, 10), -1), 31);
    EXPECT_EQ(Render::getEllipseSegments(Rectf(0, 0, 10, 10), 2), 3);
}

TEST_F(GuiGl, ChildrenAreClippedToTheirParentsAndTinyOnesSkipped)
{
    Frame* parent = solid(50, 50, 150, 150, kBlue);
    gui->gui().addControl(parent);
    parent->addControl(solid(80, 80, 300, 300, kRed), -1); // runs out of its parent
    auto* tiny = new DrawCounter();
    tiny->setArea(120, 20, 300, 40); // lies outside the parent entirely
    parent->addControl(tiny, -1);
    auto* direct = new DrawCounter();
    direct->setArea(-50, -50, -10, -10); // clipped away entirely, but a workspace child
    gui->gui().addControl(direct);

    PixelReader p = frame("clipping");
    EXPECT_TRUE(colorNear(p.at(100, 100), kBlue));
    EXPECT_TRUE(colorNear(p.at(140, 140), kRed));
    EXPECT_TRUE(colorNear(p.at(160, 160), kBlack));
    EXPECT_TRUE(colorNear(p.at(140, 160), kBlack));
    EXPECT_EQ(tiny->draws, 0);
    EXPECT_TRUE(tiny->isStyled());
    EXPECT_EQ(direct->draws, 1);
    // The rectangles handed down are absolute.
    Rectf own = direct->lastOwn;
    EXPECT_FLOAT_EQ(own.x1, -50);
    EXPECT_FLOAT_EQ(own.y2, -10);
}

TEST_F(GuiGl, AModalControlDarkensWhatWasDrawnBeforeIt)
{
    Frame* below = solid(0, 0, 400, 300, kWhite);
    gui->gui().addControl(below);
    Frame* dialog = solid(100, 100, 200, 200, kRed);
    gui->gui().addControl(dialog);
    Frame* above = solid(300, 0, 400, 50, kBlue);
    gui->gui().addControl(above);
    dialog->setModal(true);

    PixelReader p = frame("modal");
    const Vector4f shaded = p.at(50, 250);
    EXPECT_NEAR(shaded.x, 0.5f, 0.03f);
    EXPECT_NEAR(shaded.x, shaded.z, 0.01f);
    EXPECT_NEAR(p.at(50, 10).x, 0.5f, 0.03f);
    EXPECT_TRUE(colorNear(p.at(150, 150), kRed));
    EXPECT_TRUE(colorNear(p.at(350, 25), kBlue)); // drawn after the shade
}

TEST_F(GuiGl, TheFileDialogDrawsNothing)
{
    gui->load("<child><control id='files'><area x='10' y='10' w='200' h='200'/><child>"
              "<frame id='inside'><area w='100' h='100'/></frame></child></control>"
              "<frame id='seen'><area x='300' y='10' w='50' h='50'/></frame></child>");
    PixelReader p = frame("filedialog");
    EXPECT_TRUE(colorNear(p.at(50, 50), kBlack));
    EXPECT_TRUE(colorNear(p.at(320, 30), kWhite));
}

TEST_F(GuiGl, ThePanelFramesItsCaptionAndChildren)
{
    auto* panel = new Panel();
    panel->setCaption("Ab");
    panel->setArea(20, 20, 220, 120);
    gui->gui().addControl(panel);
    panel->addControl(solid(10, 10, 30, 30, kRed), -1);
    PixelReader p = frame("panel");
    // The child lies in the inner frame at (6, 15) inside the panel.
    EXPECT_TRUE(colorNear(p.at(20 + 6 + 20, 20 + 15 + 20), kRed));
    // The top edge (at y 28) is a line except in the gap for the caption (x 25 to 51).
    auto edge = [&](int x) { return std::max(p.at(x, 27).x, p.at(x, 28).x); };
    EXPECT_GT(edge(150), p.at(150, 60).x + 0.1f);
    EXPECT_LT(edge(48), edge(150) - 0.1f);
}

TEST_F(GuiGl, ATextDragObjectIsABorderedBoxAboveThePointer)
{
    auto* source = solid(0, 0, 400, 300, kWhite);
    gui->gui().addControl(source);
    auto* object = new TextDragObject(source);
    object->setCaption("abc"); // 24 pixels in the test font
    gui->workspace().setDragObject(object);
    PixelReader before = frame("drag-unmoved");
    EXPECT_TRUE(colorNear(before.at(1, 1), kWhite)); // at (0, 0) it is not drawn
    EXPECT_TRUE(colorNear(before.at(100, 190), kWhite));

    object->setPosition(Vector2f(100, 200));
    PixelReader p = frame("drag");
    EXPECT_TRUE(colorNear(p.at(100, 190), kBlack));
    EXPECT_TRUE(colorNear(p.at(133, 205), kBlack));
    EXPECT_TRUE(colorNear(p.at(101, 191), kWhite));
    EXPECT_TRUE(colorNear(p.at(132, 204), kWhite));
    EXPECT_TRUE(colorNear(p.at(134, 198), kWhite)); // just outside, the white source below
    // The caption is centred: its first glyph inks x 105 to 111 of rows 192 to 203.
    EXPECT_TRUE(colorNear(p.at(107, 197), kBlack, 0.1f));
    EXPECT_TRUE(colorNear(p.at(112, 197), kWhite, 0.1f));
}

TEST_F(GuiGl, TheContextMenuDrawsRowsAndItsOpenSubMenu)
{
    gui->gui().addControl(solid(0, 0, 400, 300, kWhite));
    auto* owner = new test::ProbeControl("owner", 0, 0, 10, 10);
    gui->gui().addControl(owner);
    Context menu;
    Context* edit = menu.addItem("Edit", "");
    edit->addItem("Copy", "");
    menu.addItem("Quit", "");
    menu.addItem("a very long caption indeed", "");
    menu.setFixedWidth(80);
    menu.setPosition(Vector2f(100, 100));
    owner->openPopup(&menu);
    gui->mouseMove(120, 110);

    PixelReader p = frame("context");
    // The background is 80 percent black over white; the hovered row is highlighted white.
    EXPECT_NEAR(p.at(103, 140).x, 0.26f, 0.04f);
    EXPECT_TRUE(colorNear(p.at(170, 106), kWhite, 0.05f));
    // The sub-menu opens right of the menu, level with its row.
    EXPECT_NEAR(p.at(185, 103).x, 0.21f, 0.04f);
    // A caption too wide for the menu is cut before its right margin.
    EXPECT_NEAR(p.at(176, 140).x, 0.26f, 0.04f);
    // Text is drawn: the hovered caption in black, the others in white.
    bool ink = false;
    for (int x = 105; x < 140; ++x)
        ink = ink || p.at(x, 110).x < 0.1f;
    EXPECT_TRUE(ink);
    gui->workspace().closePopup();
}

TEST_F(GuiGl, TheSplineEditorDrawsItsCurveAndKeys)
{
    auto* editor = new Spline();
    editor->setArea(50, 50, 250, 150);
    editor->setColors(Control::PART_CAPTION, Control::STATE_COLOR, kRed, kWhite);
    gui->gui().addControl(editor);
    auto* curve = new SplineCurve(SplineCurve::TYPE_LINEAR, true);
    curve->addKey(SplineKey(0.0f, 0.0f));
    curve->addKey(SplineKey(1.0f, 0.0f));
    editor->setSpline(curve, true);

    // Key 0 counts as hovered (in the transparent highlight colour) until the first move.
    PixelReader first = frame("spline-unmoved");
    EXPECT_FALSE(colorNear(first.at(51, 100), kRed, 0.1f));
    EXPECT_TRUE(colorNear(first.at(249, 100), kRed, 0.1f));

    gui->mouseMove(150, 140);
    PixelReader p = frame("spline");
    // A flat curve along the middle in the second caption colour; keys as red dots.
    EXPECT_TRUE(colorNear(p.at(150, 100), kWhite, 0.1f) || colorNear(p.at(150, 99), kWhite, 0.1f));
    EXPECT_FALSE(colorNear(p.at(150, 80), kWhite, 0.3f));
    EXPECT_TRUE(colorNear(p.at(51, 100), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(249, 100), kRed, 0.1f));
    EXPECT_TRUE(colorNear(p.at(47, 100), kBlack)); // the dot is clipped to the editor
    EXPECT_EQ(editor->getCacheSize(), 120u);

    // Keys at one time with tangents shown: nothing drawn between them goes astray.
    editor->setArea(50, 50, 60, 150);
    curve->setType(SplineCurve::TYPE_SMOOTH);
    curve->addKey(SplineKey(0.0f, 0.5f));
    Event show;
    show.name = "context";
    show.command = "spline.tangents.show";
    editor->handleEvent(show);
    PixelReader q = frame("spline-narrow");
    EXPECT_EQ(editor->getCacheSize(), 12u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(colorNear(q.at(300, 250), kBlack));

    // A track box far wider than the window (a long span on the timeline) samples a bounded curve.
    editor->setArea(50, 50, 50 + 1e9f, 150);
    frame("spline-huge");
    EXPECT_LE(editor->getCacheSize(), static_cast<size_t>(Spline::kMaxCurveSamples * 1.2f));
    EXPECT_GE(editor->getCacheSize(), static_cast<size_t>(Spline::kMaxCurveSamples));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
