// The demo layout: every control type in one screen, loaded from its file with its style,
// driven by a scripted sequence of clicks, drags, wheel turns and keys, drawn after every
// step. The last picture is saved as "demo_layout.png" in the test's working directory.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "dis_keys.h"
#include "ts_gui_gl.h"
#include "ts_image_writer.h"
#include "vlr_button.h"
#include "vlr_caption.h"
#include "vlr_colorchooser.h"
#include "vlr_dropdown.h"
#include "vlr_knob.h"
#include "vlr_menu.h"
#include "vlr_radiobutton.h"
#include "vlr_ruler.h"
#include "vlr_scrollbars.h"
#include "vlr_slider.h"
#include "vlr_tabview.h"
#include "vlr_textinput.h"
#include "vlr_treeview.h"
#include "vlr_window.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using kelmora::Vector2f;

namespace {

std::string readSource(const std::string& name)
{
    // The file is read in binary so its bytes reach the GUI's file store unchanged.
    std::ifstream in(std::string(ZLV_DEMO_LAYOUT_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a 32x32 RGB PNG checkerboard of 8-pixel squares. For example, x=9, y=0 gives 1+0=1, which
// is odd, so that pixel is dark.
std::string tilePng()
{
    test::PngSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.colorType = 2;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            // Three samples per pixel, one each for red, green and blue, matching colour type 2.
            spec.samples.push_back(light ? 220 : 60);
            spec.samples.push_back(light ? 180 : 90);
            spec.samples.push_back(light ? 90 : 140);
        }
    }
    return test::makePng(spec);
}

void collectTypes(Control* control, std::set<std::string>& types)
{
    // Records the type of every control in the tree by recursing through getChild, so a type
    // anywhere below the workspace counts.
    types.insert(control->getType());
    for (uint32_t i = 0; i < control->getNumChildren(); ++i)
        collectTypes(control->getChild(i), types);
}

// The codes a callback received from one source.
std::vector<int> codesFrom(const test::RecordingCallback& callback, Control* source)
{
    // Keeps only the codes whose recorded source is the given control, in the order they arrived.
    std::vector<int> codes;
    for (const auto& c : callback.codes) {
        if (c.first == source)
            codes.push_back(c.second);
    }
    return codes;
}

bool contains(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

class DemoLayout : public test::GuiGlTestOf<800, 600> {
protected:
    template <typename T>
    T* find(const std::string& id)
    {
        T* control = gui->find<T>(id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // A point given in a control's own coordinates, in workspace coordinates.
    Vector2f at(Control* control, float x, float y)
    {
        // The control's absolute top-left plus the local offset.
        return kelmora::Vector2f(control->getAbsoluteArea().x1 + x, control->getAbsoluteArea().y1 + y);
    }

    void click(Vector2f p, int button = 0)
    {
        // The pointer is moved first, so hover state is already on the target when the click
        // arrives.
        gui->mouseMove(p.x, p.y);
        gui->click(p.x, p.y, button);
    }

    void key(int code, int modifiers = 0)
    {
        display::KeyEvent event;
        // The key event's position comes from mPointer, which the test moves onto the control that
        // should receive the keys.
        event.position = mPointer;
        event.key = code;
        event.modifiers = modifiers;
        gui->gui().onKeyDown(&event);
    }

    void type(const std::string& text)
    {
        for (const char c : text)
            gui->charDown(static_cast<unsigned char>(c));
    }

    // Draws the step and checks that nothing failed on the way.
    void step(const std::string& name)
    {
        // Frame names get the "demo-" prefix. The log is checked for errors after each draw.
        frame("demo-" + name);
        EXPECT_FALSE(log.contains("[error]")) << name;
    }

    Vector2f mPointer;
};

TEST_F(DemoLayout, EveryWidgetLoadsTakesInputAndDraws)
{
    // The layout, its style and the generated tile image are written into the fixture's file store
    // before the layout is loaded from it.
    gui->write("demo_layout.xml", readSource("demo_layout.xml"));
    gui->write("demo_style.xml", readSource("demo_style.xml"));
    gui->write("tile.png", tilePng());
    gui->gui().load("demo_layout.xml");

    // Every registered tag is in the tree; a client frame outside a window is only warned of.
    std::set<std::string> types;
    collectTypes(&gui->workspace(), types);
    for (const char* tag :
         {"button",   "caption", "checkbox",    "colorchooser", "container",   "context",  "dropdown",
          "control",  "flow",    "frame",       "image",        "knob",        "label",    "layoutstack",
          "menu",     "menubar", "panel",       "panelframe",   "radiobutton", "ruler",    "scrollbars",
          "slider",   "spline",  "stat",        "tabview",      "tabcaption",  "tabframe", "textinput",
          "treeview", "window",  "windowframe", "workspace"})
        EXPECT_EQ(types.count(tag), 1u) << tag;
    // The expected warning is the one about a client frame outside a window. No referenced file or
    // style may be missing.
    EXPECT_TRUE(log.contains("[warning]"));
    EXPECT_FALSE(log.contains("not found"));
    step("loaded");

    auto* menu = find<Menu>("main");
    auto* tools = find<Window>("tools");
    auto* view = find<Window>("view");
    auto* timeline = find<Control>("timeline");
    test::RecordingCallback menuCommands, toolsCodes, viewCodes, timelineCodes;
    menu->getMenuBar()->addCallback(&menuCommands);
    tools->addCallback(&toolsCodes);
    view->addCallback(&viewCodes);
    timeline->addCallback(&timelineCodes);
    // A neutral pointer position, used for key events until a text field is targeted.
    mPointer = Vector2f(200, 200);

    // The menu: File, then Save.
    MenuBar* bar = menu->getMenuBar();
    // Clicking the menu bar's first entry opens its menu as the workspace popup.
    click(at(bar, 10, 10));
    ASSERT_EQ(gui->workspace().getPopup(), bar->getMenu(0));
    const Vector2f save = topLeft(bar->getMenu(0)->getArea()) + Vector2f(20, 22);
    gui->mouseMove(save.x, save.y);
    step("menu");
    // Clicking Save sends the "File.Save" command to the menu bar's callbacks and closes the
    // popup.
    click(save);
    ASSERT_EQ(menuCommands.commands.size(), 1u);
    EXPECT_EQ(menuCommands.commands[0].second, "File.Save");
    EXPECT_EQ(gui->workspace().getPopup(), nullptr);

    // Buttons, slider, knob, options and the dropdown of the first page.
    auto* go = find<Button>("go");
    click(at(go, 30, 11));
    EXPECT_TRUE(contains(codesFrom(toolsCodes, go), 1));
    auto* toggle = find<Button>("toggle");
    click(at(toggle, 30, 11));
    EXPECT_TRUE(toggle->isToggled());

    auto* slider = find<Slider>("volume");
    const kelmora::Rectf handle = slider->getHandleRect();
    // The grip is the centre of the slider's handle, converted from slider coordinates to
    // workspace coordinates.
    const Vector2f grip = at(slider, handle.getCenter().x, handle.getCenter().y);
    gui->mouseMove(grip.x, grip.y);
    gui->mouseDown(grip.x, grip.y);
    // The pointer moves 80 pixels right in two steps with the button held, which should leave the
    // value above 3.
    gui->mouseMove(grip.x + 40, grip.y);
    gui->mouseMove(grip.x + 80, grip.y);
    gui->mouseUp(grip.x + 80, grip.y);
    EXPECT_GT(slider->getValue(true), 3.0f);
    EXPECT_TRUE(contains(codesFrom(toolsCodes, slider), 13));

    auto* knob = find<Knob>("dial");
    const Vector2f dial = at(knob, 25, 25);
    gui->mouseMove(dial.x, dial.y);
    // The wheel turns while the pointer is over the knob's middle, and the knob reports it to the
    // tools callbacks.
    gui->wheel(1.0f);
    EXPECT_TRUE(contains(codesFrom(toolsCodes, knob), 8));

    auto* check = find<RadioButton>("check");
    click(at(check, 30, 24)); // row 1: Snap
    EXPECT_TRUE(check->isChecked("Snap"));
    auto* radio = find<RadioButton>("radio");
    click(at(radio, 30, 40)); // row 2: Blue
    EXPECT_EQ(radio->getSelected(), "Blue");
    EXPECT_TRUE(contains(codesFrom(toolsCodes, check), 2));
    EXPECT_TRUE(contains(codesFrom(toolsCodes, radio), 9));

    auto* quality = find<Dropdown>("quality");
    // Clicking the dropdown opens its list as the workspace popup.
    click(at(quality, 50, 9));
    ASSERT_EQ(gui->workspace().getPopup(), &quality->getList());
    // A pop-up's area is in workspace coordinates already.
    const Vector2f high = topLeft(quality->getList().getArea()) + Vector2f(30, 38);
    gui->mouseMove(high.x, high.y);
    step("dropdown");
    // Clicking the hovered row selects the entry whose id is "h".
    click(high);
    EXPECT_EQ(quality->getSelectedId(), "h");
    EXPECT_TRUE(contains(codesFrom(toolsCodes, quality), 7));
    step("controls");

    // The text page: typing, a drag of the selection into the int field, a locked commit.
    auto* tabs = find<TabView>("tabs");
    float left = 0, right = 0;
    // getTabEdges fills in tab 1's left and right edges. Clicking at their midpoint switches to
    // the text page.
    tabs->getStrip()->getTabEdges(1, left, right);
    click(at(tabs->getStrip(), (left + right) / 2, 10));
    ASSERT_TRUE(find<Control>("texts")->isVisible());
    step("text-page");

    auto* name = find<TextInput>("name");
    auto* count = find<TextInput>("count");
    // The click at x 190 puts the caret after the existing text, so typing "12" appends and gives
    // "demo12".
    click(at(name, 190, 10));
    mPointer = at(name, 100, 10);
    type("12");
    EXPECT_EQ(name->getText(), "demo12");
    // Two shift-left presses select the two characters just typed.
    key(display::KEY_LEFT, display::MOD_LSHIFT);
    key(display::KEY_LEFT, display::MOD_LSHIFT);
    step("text-selected");
    // x = 43 is the point the test treats as lying over the selection. Pressing there must start a
    // drag, as the next assert checks.
    const Vector2f selected = at(name, 3 + 8 * 5, 10);
    gui->mouseMove(selected.x, selected.y);
    gui->mouseDown(selected.x, selected.y);
    ASSERT_NE(gui->workspace().getDragObject(), nullptr);
    const Vector2f target = at(count, 4, 10);
    gui->mouseMove(target.x, target.y);
    step("text-drag");
    // Releasing over count drops the selected text into it, which ends the drag.
    gui->mouseUp(target.x, target.y);
    EXPECT_EQ(count->getText(), "123");
    EXPECT_EQ(gui->workspace().getDragObject(), nullptr);

    auto* speed = find<TextInput>("speed");
    click(at(speed, 4, 10));
    EXPECT_TRUE(speed->isEditing());
    mPointer = at(speed, 50, 10);
    type("2x");
    // Enter commits the text. The shown "21.5" and the single code 17 are what the test expects
    // from this field after "2x".
    key(display::KEY_ENTER);
    EXPECT_EQ(speed->getText(), "21.5");
    EXPECT_EQ(codesFrom(toolsCodes, speed), std::vector<int>{17});
    auto* secret = find<TextInput>("secret");
    click(at(secret, 90, 10));
    mPointer = at(secret, 50, 10);
    type("!");
    // Typing into the password field shows asterisks, seven of them after the "!".
    EXPECT_EQ(secret->getShownText(), "*******");
    step("texts");

    // The tree page: expand City, select Sky.
    tabs->getStrip()->getTabEdges(2, left, right);
    // The midpoint of tab 2 switches to the tree page.
    click(at(tabs->getStrip(), (left + right) / 2, 10));
    auto* tree = find<TreeView>("tree");
    // The click at x 6 on the first row expands City.
    click(at(tree, 6, 10));
    EXPECT_FALSE(tree->getRoot()->children[0]->collapsed);
    click(at(tree, 60, 60)); // City 20 high, Towers, Streets, then Sky
    ASSERT_NE(tree->getSelected(), nullptr);
    EXPECT_EQ(tree->getSelected()->id, "sky");
    EXPECT_TRUE(contains(codesFrom(toolsCodes, tree), 18));
    step("tree");

    // The view: the wheel scrolls the picture; its caption bar moves the window.
    auto* bars = find<Scrollbars>("bars");
    const Vector2f inside = at(bars, 100, 100);
    gui->mouseMove(inside.x, inside.y);
    const Vector2f before = bars->getScroll();
    gui->wheel(-1.0f);
    // Two wheel turns over the scroll area must change at least one scroll coordinate.
    gui->wheel(-2.0f);
    const Vector2f scrolled = bars->getScroll();
    EXPECT_TRUE(scrolled.x != before.x || scrolled.y != before.y);
    const Vector2f grab = at(view->getCaptionBar(), 100, 10);
    gui->mouseMove(grab.x, grab.y);
    gui->mouseDown(grab.x, grab.y);
    gui->mouseMove(grab.x - 15, grab.y + 10);
    gui->mouseMove(grab.x - 30, grab.y + 20);
    gui->mouseUp(grab.x - 30, grab.y + 20);
    // The pointer moved (-30, +20) in total while holding the caption bar, and the window's
    // position must match that move.
    EXPECT_FLOAT_EQ(view->getPosition().x, 370);
    EXPECT_FLOAT_EQ(view->getPosition().y, 30);
    step("view");

    // The timeline: the ruler follows the pointer, the curve's menu opens and closes, the
    // colour chooser picks.
    auto* ruler = find<Ruler>("ruler");
    const Vector2f onRuler = at(ruler, 120, 30);
    gui->mouseMove(onRuler.x, onRuler.y);
    // The ruler's pointer follows the mouse in the ruler's own coordinates.
    EXPECT_FLOAT_EQ(ruler->getPointer(), 120);
    auto* curve = find<Control>("curve");
    // Button 1 on the curve opens its menu as a popup. The following click elsewhere on the curve
    // closes it.
    click(at(curve, 150, 30), 1);
    EXPECT_NE(gui->workspace().getPopup(), nullptr);
    step("curve-menu");
    click(at(curve, 250, 120));
    EXPECT_EQ(gui->workspace().getPopup(), nullptr);
    auto* colour = find<ColorChooser>("colour");
    click(at(colour, 40, 40));
    EXPECT_TRUE(contains(codesFrom(timelineCodes, colour), 4));

    // Keys with nothing focused in the timeline, and the tab key anywhere.
    mPointer = Vector2f(400, 500);
    key(display::KEY_TAB);
    key(display::KEY_RIGHT, display::MOD_LCTRL);
    gui->charDown('q');

    test::PixelReader last = frame("demo-end");
    // The last frame is saved, as the file header says, and the error check runs once more after
    // it.
    last.savePng("demo_layout.png");
    EXPECT_FALSE(log.contains("[error]"));
    std::cout << "The demo layout's picture: demo_layout.png in the test's working directory\n";
}
