// Every tag of the window, bar, value and viewer widgets loads from a layout file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "ts_gui.h"
#include "vlr_button.h"
#include "vlr_caption.h"
#include "vlr_colorchooser.h"
#include "vlr_knob.h"
#include "vlr_registry.h"
#include "vlr_ruler.h"
#include "vlr_scrollbars.h"
#include "vlr_slider.h"
#include "vlr_stat.h"
#include "vlr_tabview.h"
#include "vlr_window.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;

// Every tag goes into one layout, and the workspace children are then checked by position: the
// class, the type name, the id, and that the registry alone builds the same class from the tag.
TEST(WidgetTags, EachLoadsFromALayoutAsItsClass)
{
    struct Case {
        const char* tag;
        const std::type_info& type;
    };
    const Case cases[] = {
        {"button", typeid(Button)},
        {"caption", typeid(Caption)},
        {"colorchooser", typeid(ColorChooser)},
        {"knob", typeid(Knob)},
        {"ruler", typeid(Ruler)},
        {"scrollbars", typeid(Scrollbars)},
        {"slider", typeid(Slider)},
        {"stat", typeid(Stat)},
        {"tabview", typeid(TabView)},
        {"tabcaption", typeid(TabCaption)},
        {"tabframe", typeid(TabFrame)},
        {"window", typeid(Window)},
        {"windowframe", typeid(WindowFrame)},
    };
    // Each element gets the id "the <tag>" and a 30 x 40 area at 1, 2. For example: <knob id="the
    // knob"><area .../></knob>.
    std::string layout = "<child>";
    for (const Case& c : cases)
        layout += std::string("<") + c.tag + " id=\"the " + c.tag + "\"><area x=\"1\" y=\"2\" w=\"30\" h=\"40\"/></" +
                  c.tag + ">";
    layout += "</child>";
    test::GuiHarness gui;
    gui.load(layout);
    // There is one workspace child per case, so no tag was dropped or split into extra top-level
    // controls.
    ASSERT_EQ(gui.workspace().getNumChildren(), sizeof(cases) / sizeof(cases[0]));
    uint32_t i = 0;
    for (const Case& c : cases) {
        Control* control = gui.workspace().getChildInOrder(i++);
        EXPECT_EQ(typeid(*control), c.type) << c.tag;
        EXPECT_EQ(control->getType(), c.tag);
        // A tab strip reads nothing from its element, not even the id.
        const std::string tag = c.tag;
        // A tabcaption's id stays its type name, because it ignores the element's attributes.
        EXPECT_EQ(control->getId(), tag == "tabcaption" ? tag : "the " + tag);
        // The unique_ptr owns and deletes the control that createControl builds from the bare tag.
        std::unique_ptr<Control> fresh(ControlRegistry::createControl(c.tag));
        ASSERT_NE(fresh, nullptr) << c.tag;
        EXPECT_EQ(typeid(*fresh), c.type) << c.tag;
    }
    // These inner parts of composite widgets have no registry entry, so createControl returns null
    // for them.
    for (const char* inner : {"colorchooserwheel", "colorchooserframe", "scrollbarsframe"})
        EXPECT_EQ(ControlRegistry::createControl(inner), nullptr) << inner;
}
