// The control types that layout tags create.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "ts_gui.h"
#include "vlr_container.h"
#include "vlr_contextmenu.h"
#include "vlr_filedialog.h"
#include "vlr_flow.h"
#include "vlr_frame.h"
#include "vlr_layoutstack.h"
#include "vlr_panel.h"
#include "vlr_registry.h"
#include "vlr_spline.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;

TEST(Registry, EveryTagCreatesAFreshControlOfItsClass)
{
    // The harness registers the prototypes that the static createControl looks up by tag.
    test::GuiHarness gui;
    struct Case {
        const char* tag;
        const std::type_info& type;
    };
    const Case cases[] = {
        {"container", typeid(Container)}, {"context", typeid(Context)},       {"control", typeid(FileDialog)},
        {"flow", typeid(Flow)},           {"frame", typeid(Frame)},           {"layoutstack", typeid(LayoutStack)},
        {"panel", typeid(Panel)},         {"panelframe", typeid(PanelFrame)}, {"spline", typeid(Spline)},
        {"workspace", typeid(Workspace)},
    };
    for (const Case& c : cases) {
        // Two creations per tag: distinct pointers show each call returns a new object rather than
        // a shared prototype, and the "control" tag builds a FileDialog.
        std::unique_ptr<Control> first(ControlRegistry::createControl(c.tag));
        std::unique_ptr<Control> second(ControlRegistry::createControl(c.tag));
        ASSERT_NE(first, nullptr) << c.tag;
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(typeid(*first), c.type) << c.tag;
        EXPECT_EQ(first->getType(), c.tag);
    }
    // An unknown tag, an empty string and a capitalised class name all give nullptr, so lookup
    // matches the tag exactly.
    EXPECT_EQ(ControlRegistry::createControl("colorchooserwheel"), nullptr);
    EXPECT_EQ(ControlRegistry::createControl(""), nullptr);
    EXPECT_EQ(ControlRegistry::createControl("Frame"), nullptr);
}

TEST(Registry, EveryGuiRegistersOnceMoreWhileTheStaticInstanceKeepsTheList)
{
    // The static instance keeps the list alive between GUIs.
    const int instances = ControlRegistry::getNumInstances();
    // Counts are read as deltas because earlier GUIs in the process have already added prototypes.
    const size_t before = ControlRegistry::getNumPrototypes();
    size_t perGui = 0;
    {
        test::GuiHarness one;
        perGui = ControlRegistry::getNumPrototypes() - before;
        EXPECT_GT(perGui, 0u);
        test::GuiHarness two;
        // The second harness adds the same number again, so registrations are not merged by tag.
        EXPECT_EQ(ControlRegistry::getNumPrototypes(), before + 2 * perGui);
        EXPECT_EQ(ControlRegistry::getNumInstances(), instances + 2);
        std::unique_ptr<Control> frame(ControlRegistry::createControl("frame"));
        EXPECT_NE(frame, nullptr);
    }
    // Destroying both harnesses restores the instance count, while the prototype count keeps both
    // GUIs' entries.
    EXPECT_EQ(ControlRegistry::getNumInstances(), instances);
    EXPECT_EQ(ControlRegistry::getNumPrototypes(), before + 2 * perGui);

    {
        // A registry built directly counts as one more instance for its lifetime.
        ControlRegistry registry;
        registry.registerControl(new Frame());
        EXPECT_EQ(ControlRegistry::getNumInstances(), instances + 1);
    }
}
