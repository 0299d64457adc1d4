#include "vlr_registry.h"

#include <vector>

#include "vlr_button.h"
#include "vlr_caption.h"
#include "vlr_colorchooser.h"
#include "vlr_container.h"
#include "vlr_contextmenu.h"
#include "vlr_control.h"
#include "vlr_dropdown.h"
#include "vlr_filedialog.h"
#include "vlr_flow.h"
#include "vlr_frame.h"
#include "vlr_image.h"
#include "vlr_knob.h"
#include "vlr_label.h"
#include "vlr_layoutstack.h"
#include "vlr_menu.h"
#include "vlr_menubar.h"
#include "vlr_panel.h"
#include "vlr_radiobutton.h"
#include "vlr_ruler.h"
#include "vlr_scrollbars.h"
#include "vlr_slider.h"
#include "vlr_spline.h"
#include "vlr_stat.h"
#include "vlr_tabview.h"
#include "vlr_textinput.h"
#include "vlr_treeview.h"
#include "vlr_window.h"
#include "vlr_workspace.h"

namespace zolvane::velloria {

namespace {

std::vector<Control*>& prototypes()
{
    static std::vector<Control*> list;
    return list;
}

int gInstances = 0;

// Lives from program start to program end, so the prototypes outlive every GUI.
ControlRegistry gStaticRegistry;

} // namespace

ControlRegistry::ControlRegistry()
{
    // Built before this instance is complete, so the list outlives the static instance.
    prototypes();
    ++gInstances;
}

ControlRegistry::~ControlRegistry()
{
    if (--gInstances > 0)
        return;
    std::vector<Control*> list;
    list.swap(prototypes());
    for (Control* prototype : list)
        delete prototype;
}

void ControlRegistry::registerControl(Control* prototype)
{
    if (prototype)
        prototypes().push_back(prototype);
}

void ControlRegistry::registerStandardTypes()
{
    // One line per type, in this fixed order of tags: button, caption, checkbox,
    // colorchooser, container, context, dropdown, control (the file dialog), flow, frame,
    // image, knob, label, layoutstack, menu, menubar, panel, panelframe, radiobutton, ruler,
    // scrollbars, slider, spline, stat, tabview, tabcaption, tabframe, textinput, treeview,
    // window, windowframe, workspace.
    registerControl(new Button());
    registerControl(new Caption());
    registerControl(new Checkbox());
    registerControl(new ColorChooser());
    registerControl(new Container());
    registerControl(new Context());
    registerControl(new Dropdown());
    registerControl(new FileDialog());
    registerControl(new Flow());
    registerControl(new Frame());
    registerControl(new Image());
    registerControl(new Knob());
    registerControl(new Label());
    registerControl(new LayoutStack());
    registerControl(new Menu());
    registerControl(new MenuBar());
    registerControl(new Panel());
    registerControl(new PanelFrame());
    registerControl(new RadioButton());
    registerControl(new Ruler());
    registerControl(new Scrollbars());
    registerControl(new Slider());
    registerControl(new Spline());
    registerControl(new Stat());
    registerControl(new TabView());
    registerControl(new TabCaption());
    registerControl(new TabFrame());
    registerControl(new TextInput());
    registerControl(new TreeView());
    registerControl(new Window());
    registerControl(new WindowFrame());
    registerControl(new Workspace());
}

Control* ControlRegistry::createControl(const std::string& tag)
{
    for (Control* prototype : prototypes())
        if (prototype->getType() == tag)
            return prototype->create();
    return nullptr;
}

size_t ControlRegistry::getNumPrototypes()
{
    return prototypes().size();
}

int ControlRegistry::getNumInstances()
{
    return gInstances;
}

} // namespace zolvane::velloria
