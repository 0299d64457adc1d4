// The editor's own files: data/layout.xml with data/style.xml and the demo's effects on the
// timeline. Wherever a control of the editor draws something the user must see (keys, the
// selection, hover, markers, handles, text), the colour it draws it in shows, and a state
// that tells something apart differs from the colour it is told apart from.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dm_programme.h"
#include "engine_fixture.h"
#include "qrn_effect.h"
#include "qrn_gui.h"
#include "ts_temp_dir.h"
#include "vlr_contextmenu.h"
#include "vlr_layoutstack.h"
#include "vlr_workspace.h"
#include "zlv_programme.h"

namespace fs = std::filesystem;
using zolvane::kelmora::Vector4f;
using zolvane::velloria::Control;

namespace {

// "part.state.first" or "part.state.second": one colour of a control's table.
struct ColorName {
    // Index of the part: where the name's first segment sits in kParts, or -1 until a match is
    // found.
    int part;
    // Index of the state: where the middle segment sits in kStates, or -1 until a match is found.
    int state;
    // True only when the last segment is exactly "second", so any other final word, "first"
    // included, selects the pair's first colour.
    bool second;
};

// Splits a dotted colour name at its first and last dot and looks up each piece by position, so
// "caption.highlight.first" gives part 1, state 2 and second false. A name that matches no part or
// state, or that has only one dot, is reported as a test failure naming it, and the parse still
// returns.
ColorName parseName(const std::string& name)
{
    // The order of these names is the numbering that getColors takes for parts and states, so
    // reordering them would make every table entry read a different colour.
    static const char* const kParts[] = {"back", "caption", "text"};
    static const char* const kStates[] = {"border", "color", "highlight", "pushed", "inactive"};
    // With two dots these differ; with only one dot they are equal, and the check below fails.
    const size_t dot = name.find('.');
    const size_t last = name.rfind('.');
    // Both indices start at -1, so a segment that matches nothing stays visibly invalid.
    ColorName parsed{-1, -1, name.substr(last + 1) == "second"};
    // Compares the text before the first dot with each known part; the loop bound comes from
    // Control, not from the size of kParts.
    for (int p = 0; p < Control::PART_COUNT; ++p)
        if (name.substr(0, dot) == kParts[p])
            parsed.part = p;
    // The middle segment lies between the two dots: for "back.inactive.second", dot is 4 and last
    // is 13, which gives substr(5, 8) = "inactive".
    for (int s = 0; s < Control::STATE_COUNT; ++s)
        if (name.substr(dot + 1, last - dot - 1) == kStates[s])
            parsed.state = s;
    // This check is non-fatal, so a malformed table entry is reported with its text and the
    // remaining entries are still checked.
    EXPECT_TRUE(parsed.part >= 0 && parsed.state >= 0 && last != dot) << name;
    return parsed;
}

// One thing a control draws for the user: the colour it uses, a description for the failure
// message, and optionally a colour it must differ from.
struct MustSee {
    const char* color; // what the control draws it in
    const char* what;
    // When this is null, only the alpha check applies; otherwise both names are resolved on the
    // same control and compared with distinct.
    const char* unlike; // the colour this state must be told apart from, if any
};

// What each kind of control in the editor draws that the user must see, read from the
// controls' drawing. Kinds that draw only backgrounds have no entries.
const std::map<std::string, std::vector<MustSee>>& mustSee()
{
    // Keyed by kindOf's result, so every effect falls under "effect box" whatever type it reports.
    // The test requires every kind it meets to be in this table and every kind in the table to be
    // met, so the rows must match what the editor shows. One colour can appear more than once to
    // be checked against different neighbours, as back.inactive.first does for effect boxes.
    static const std::map<std::string, std::vector<MustSee>> table = {
        {"workspace", {}},
        {"window", {}},
        {"windowframe", {}},
        {"scrollbarsframe", {}},
        {"frame", {}},
        {"container", {}},
        {"layoutstack", {}},
        {"flow", {}},
        {"panelframe", {}},
        {"colorchooserframe", {}},
        {"colorchooserwheel", {}}, // draws the hues and its marks in fixed colours
        {"control", {}},           // the colour chooser's empty stat frame
        {"caption",
         {{"back.color.first", "title bar", nullptr},
          {"back.color.second", "title bar", nullptr},
          {"back.pushed.first", "title bar of the focused window", nullptr},
          {"back.highlight.first", "title bar while the window moves", nullptr},
          {"text.color.first", "title", nullptr},
          {"text.pushed.first", "title of the focused window", nullptr}}},
        {"scrollbars",
         {{"back.color.first", "bar", nullptr},
          {"back.color.second", "bar", nullptr},
          {"caption.color.first", "handle", nullptr},
          {"caption.color.second", "handle", nullptr},
          {"caption.highlight.first", "hovered handle", "caption.color.first"},
          {"caption.pushed.first", "dragged handle, corner while resizing", "caption.color.first"}}},
        {"ruler",
         {{"back.inactive.first", "ticks", nullptr},
          {"back.inactive.second", "ticks", nullptr},
          {"text.color.first", "time labels", nullptr},
          {"text.highlight.first", "time under the pointer", nullptr},
          {"caption.highlight.first", "start marker", nullptr},
          {"caption.pushed.first", "time marker", nullptr},
          {"back.highlight.first", "pointer line", nullptr}}},
        {"effect box",
         {{"back.border.first", "frame and title bar", nullptr},
          {"back.color.first", "title", nullptr},
          {"back.color.second", "title", nullptr},
          {"back.pushed.first", "title of the selected box", "back.color.first"},
          {"back.highlight.first", "title under the pointer", "back.color.first"},
          {"back.inactive.first", "title of a box switched off", "back.color.first"},
          {"caption.inactive.first", "title of a locked box", "back.color.first"},
          {"back.inactive.first", "lower half of the title of a box both off and locked", "caption.inactive.first"},
          {"caption.color.first", "resize handles", nullptr},
          {"caption.highlight.first", "handle under the pointer", "caption.color.first"},
          {"caption.pushed.first", "dragged handle", "caption.color.first"},
          {"text.color.first", "name", nullptr},
          {"text.highlight.first", "name under the pointer", nullptr},
          {"text.pushed.first", "name while dragged", nullptr}}},
        {"spline",
         {{"back.border.first", "frame", nullptr},
          {"caption.color.first", "keys", nullptr},
          {"caption.color.second", "curve", nullptr},
          {"caption.highlight.first", "key under the pointer", "caption.color.first"},
          {"caption.pushed.first", "key under the pointer while dragged", "caption.color.first"},
          {"caption.pushed.second", "selected key", "caption.color.first"},
          {"text.color.first", "type and name", nullptr}}},
        {"trigger",
         {{"back.border.first", "frame", nullptr},
          {"caption.color.first", "ticks", nullptr},
          {"caption.highlight.first", "tick under the pointer", "caption.color.first"},
          {"caption.pushed.first", "dragged tick", "caption.color.first"},
          {"back.highlight.first", "beat flash", "back.color.first"},
          {"text.color.first", "name", nullptr}}},
        {"camera",
         {{"back.border.first", "frame", nullptr},
          {"back.pushed.first", "selected track", "back.color.first"},
          {"caption.color.first", "key rings", nullptr},
          {"caption.color.second", "keys", nullptr},
          {"caption.highlight.first", "key under the pointer", "caption.color.second"},
          {"caption.highlight.second", "current key", "caption.color.second"},
          {"text.color.first", "name", nullptr}}},
        {"color",
         {{"back.border.first", "frame", nullptr},
          {"caption.color.first", "key rings", nullptr},
          {"caption.color.second", "keys", nullptr},
          {"caption.highlight.first", "key under the pointer", "caption.color.second"},
          {"caption.highlight.second", "key in the picker", "caption.color.second"},
          {"text.color.first", "name", nullptr}}},
        {"context",
         {{"back.color.first", "menu", nullptr},
          {"back.border.first", "menu frame", nullptr},
          {"back.highlight.first", "item under the pointer", "back.color.first"},
          {"text.color.first", "items", nullptr},
          {"text.highlight.first", "item under the pointer", nullptr},
          {"text.highlight.second", "selected item", nullptr}}},
        {"panel", {{"back.color.first", "outline", nullptr}, {"text.color.first", "caption", nullptr}}},
        {"stat", {{"back.highlight.first", "graph", nullptr}, {"text.color.first", "value", nullptr}}},
        {"button",
         {{"back.color.first", "face", nullptr},
          {"back.highlight.first", "face under the pointer", nullptr},
          {"back.pushed.first", "pressed face", nullptr},
          {"back.border.first", "frame", nullptr},
          {"text.color.first", "caption", nullptr}}},
        {"slider",
         {{"back.color.first", "track", nullptr},
          {"back.color.second", "handle", nullptr},
          {"back.highlight.second", "handle under the pointer", "back.color.second"},
          {"back.pushed.second", "dragged handle", "back.color.second"}}},
        {"colorchooser", {{"back.border.first", "frame", nullptr}}},
    };
    // Returns a reference to the single static map, so the lookups and the final loop all walk the
    // same table.
    return table;
}

// Returns a reference into the control's own colour table, so it reflects whatever the last
// applyStyle set.
const Vector4f& colorOf(Control* control, const ColorName& name)
{
    const zolvane::velloria::ColorPair& pair = control->getColors(name.part, name.state);
    return name.second ? pair.second : pair.first;
}

// Anything much fainter than this is lost over the demo.
constexpr float kVisibleAlpha = 0.25f;
// Two colours closer than this in every channel look the same.
constexpr float kDistinct = 0.08f;

// Two colours count as different when at least one of red, green or blue differs by kDistinct or
// more; alpha is ignored. For example, 0.50 against 0.58 in blue alone, with red and green equal,
// passes because 0.08 meets the bound.
bool distinct(const Vector4f& a, const Vector4f& b)
{
    return std::fabs(a.x - b.x) >= kDistinct || std::fabs(a.y - b.y) >= kDistinct || std::fabs(a.z - b.z) >= kDistinct;
}

// Effects are recognised by their dynamic type because all effect boxes share one row of the
// table; every other control is keyed by the type it reports.
std::string kindOf(Control* control)
{
    if (dynamic_cast<zolvane::quarnel::Effect*>(control) != nullptr)
        return "effect box";
    return control->getType();
}

} // namespace

// Builds the editor as the engine would, styles each control in the order drawing does, and checks
// every table entry on the first control of each kind and style class.
TEST(EditorStyle, EveryStateTheEditorDrawsForTheUserHasAColourThatShows)
{
    zolvane::test::TempDir dir;
    // The data files are copied into a fresh directory, which becomes both the working directory
    // and an archive, so the test reads only these three files.
    zolvane::test::ScopedWorkingDirectory cwd(dir.path());
    for (const char* name : {"layout.xml", "style.xml", "fonthelvete2.png"})
        fs::copy_file(fs::path(ZOLVANE_DATA_DIR) / name, fs::path(dir.path()) / name);

    zolvane::test::TestEngine engine;
    engine.getArchives().addArchive(dir.path());
    engine.mNoSound = true;
    // A headless 1280 by 720 display is used instead of a window.
    zolvane::test::FakeDisplay* fake = engine.attachDisplay(1280, 720);
    addProgramme(engine);
    // The GUI is kept here and also handed to the engine, and it is given its display before init.
    auto* gui = engine.mGui = new zolvane::quarnel::Gui(fake, &engine);
    gui->setDisplay(fake);
    gui->init();
    // The boxes go onto the timeline as the engine's run puts them there.
    auto* effects = dynamic_cast<zolvane::velloria::LayoutStack*>(gui->getVelloria().findControl("effects"));
    ASSERT_NE(effects, nullptr);
    // Each effect is appended to the stack, given its timeline box, and the stack is restacked,
    // one effect at a time.
    for (zolvane::quarnel::Effect* effect : engine.getEffects()) {
        effects->addControl(effect, -1);
        effect->createTimelineBox();
        effects->restack(true);
    }
    // Stops the test if the timeline lacks any of the demo's effects, which would leave kinds
    // unmet.
    ASSERT_EQ(effects->getNumChildren(), zolvane::test::expectedProgramme().size());

    // Every kind seen; used at the end to find table rows that no control matched.
    std::set<std::string> met;
    // Pairs of kind and style class already checked; insert returns false for a pair already
    // present, so only the first control of each pair is checked.
    std::set<std::string> checked;
    auto check = [&](Control* control) {
        const std::string kind = kindOf(control);
        met.insert(kind);
        // Controls of one kind and style class draw alike: the first one speaks for all.
        if (!checked.insert(kind + " " + control->getStyleClass()).second)
            return;
        auto row = mustSee().find(kind);
        // An unknown kind counts as a failure rather than a skip, so a control newly added to the
        // editor cannot go unchecked.
        if (row == mustSee().end()) {
            ADD_FAILURE() << "a control of the editor of kind '" << kind << "' (" << control->getId()
                          << ") is not in the table of what it draws";
            return;
        }
        for (const MustSee& entry : row->second) {
            const Vector4f& color = colorOf(control, parseName(entry.color));
            // Alpha is checked for every entry, including those that are also compared with
            // another colour.
            EXPECT_GE(color.w, kVisibleAlpha)
                << kind << " draws its " << entry.what << " in " << entry.color << ", which has alpha " << color.w;
            if (entry.unlike != nullptr) {
                EXPECT_TRUE(distinct(color, colorOf(control, parseName(entry.unlike))))
                    << kind << " draws its " << entry.what << " in " << entry.color
                    << " as it draws what it is told apart from, in " << entry.unlike;
            }
        }
    };
    // Styles are applied as the controls are drawn: each child when its parent draws it.
    std::function<void(Control*)> visit = [&](Control* control) {
        // A control is checked before its children are styled and visited, so a parent's colours
        // are read before any child's.
        check(control);
        for (uint32_t i = 0; i < control->getNumChildren(); ++i) {
            Control* child = control->getChild(i);
            // Each child is styled just before it is checked and its own children are visited.
            child->applyStyle();
            visit(child);
        }
    };
    // The walk starts from the workspace, which is checked as the GUI's init left it.
    visit(gui->getVelloria().getWorkspace());
    // The box's menu, as the workspace styles a pop-up it opens.
    zolvane::velloria::Context& menu = engine.getEffects().back()->getContextMenu();
    // The menu is hung on that effect box before it is styled.
    menu.setParent(engine.getEffects().back());
    menu.applyStyle();
    visit(&menu);

    // A row whose kind the editor never produced is a failure, because the test could not check
    // it.
    for (const auto& row : mustSee())
        EXPECT_TRUE(met.count(row.first)) << "the table names '" << row.first << "', which the editor never shows";
}
