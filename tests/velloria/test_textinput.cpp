// Text input without GL: typing through the filters, caret and selection by keys and mouse,
// insert and overwrite, lock with commit and roll-back, password masks, the clipboard,
// drag and drop between fields, and the number accessors.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "dis_events.h"
#include "dis_keys.h"
#include "ts_gui.h"
#include "ts_log_capture.h"
#include "vlr_dragobject.h"
#include "vlr_textinput.h"
#include "vlr_workspace.h"

using namespace zolvane;
using namespace zolvane::velloria;
using test::GuiHarness;

namespace {

// Two fields in a frame that covers (0, 0, 400, 300): "a" at (10, 10, 210, 30) and "b" at
// (10, 50, 210, 70). Glyphs are 8 wide and the margin is 3, so a press at x = 14 + 8 k
// (absolute) puts the caret at index k of field a or b.
struct FieldFixture {
    test::LogCapture log;
    GuiHarness gui;
    TextInput* a = nullptr;
    TextInput* b = nullptr;
    test::RecordingCallback callback;

    explicit FieldFixture(const std::string& aAttributes = "", const std::string& bAttributes = "")
    {
        gui.load("<child><frame id='f'><area w='400' h='300'/><child>"
                 "<textinput id='a' " +
                 aAttributes +
                 "><area x='10' y='10' w='200' h='20'/></textinput>"
                 "<textinput id='b' " +
                 bAttributes + "><area x='10' y='50' w='200' h='20'/></textinput></child></frame></child>");
        a = gui.find<TextInput>("a");
        b = gui.find<TextInput>("b");
        a->addCallback(&callback);
        b->addCallback(&callback);
    }

    ~FieldFixture() { EXPECT_FALSE(log.contains("[error]")); }

    // A press and release that puts the caret of field a (or b) at index k.
    void clickAt(TextInput* field, int k) { gui.click(14 + 8.0f * k, field == a ? 20 : 60); }
    void focus(TextInput* field) { clickAt(field, 0); }

    void key(int code, int modifiers = 0)
    {
        display::KeyEvent event;
        event.position = kelmora::Vector2f(300, 200);
        event.key = code;
        event.modifiers = modifiers;
        gui.gui().onKeyDown(&event);
    }

    void type(const std::string& text, int modifiers = 0)
    {
        for (const char c : text) {
            display::CharEvent event;
            event.position = kelmora::Vector2f(300, 200);
            event.character = static_cast<unsigned char>(c);
            event.modifiers = modifiers;
            gui.gui().onCharDown(&event);
        }
    }

    int notifications() const { return static_cast<int>(callback.codes.size()); }
};

} // namespace

TEST(TextInput, NumberFieldsFilterWhatIsTyped)
{
    struct Case {
        const char* type;
        const char* typed;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"float", "1.5e3", "1.5e3"},
        {"float", "1.5.e3e", "1.5e3"}, // a second '.' or 'e' is refused
        {"float", "1e-5", "1e5"},      // a sign only at index 0
        {"float", "-1.5", "-1.5"},
        {"float", "+-2", "+2"},
        {"float", "1.e2", "1.e2"},
        {"float", "3E4e", "3E4"},
        {"float", "e5", "e5"},
        {"float", "-e5", "-e5"}, // the sign rule for 'e' holds only with the caret at 0
        {"float", "1a2 3,4", "1234"},
        {"int", "+42", "+42"},
        {"int", "4+2", "42"},
        {"int", "4.2", "42"},
        {"int", "1e3", "13"},
        {"int", "--7", "-7"},
        {"text", "1.5e3 +-x!", "1.5e3 +-x!"},
        {"password", "p a$s", "p a$s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.typed);
        FieldFixture f(std::string("type='") + c.type + "'");
        f.focus(f.a);
        f.type(c.typed);
        EXPECT_EQ(f.a->getText(), c.text);
        EXPECT_EQ(f.a->getCaret(), static_cast<int>(std::string(c.text).size()));
        EXPECT_EQ(f.notifications(), static_cast<int>(std::string(c.text).size()));
    }
}

TEST(TextInput, FloatFiltersLookAtTheCaret)
{
    FieldFixture f("type='float' text='1.5'");
    f.focus(f.a);
    f.type("e"); // caret 0: a '.' lies after the caret
    f.key(display::KEY_END);
    f.key(display::KEY_LEFT);
    f.key(display::KEY_LEFT);
    f.type("e"); // the character at the caret is the '.'
    EXPECT_EQ(f.a->getText(), "1.5");
    f.key(display::KEY_END);
    f.type("e2");
    EXPECT_EQ(f.a->getText(), "1.5e2");
    f.key(display::KEY_HOME);
    f.type("-");
    EXPECT_EQ(f.a->getText(), "-1.5e2");
    f.type("+"); // caret 1 now
    f.key(display::KEY_HOME);
    f.type("+"); // the text already starts with a sign
    EXPECT_EQ(f.a->getText(), "-1.5e2");

    // In overwrite mode a sign may replace the sign at index 0.
    f.key(display::KEY_INSERT);
    f.type("+");
    EXPECT_EQ(f.a->getText(), "+1.5e2");
}

TEST(TextInput, OverwriteModeReplacesAndAppendsAtTheEnd)
{
    FieldFixture f("text='abc'");
    EXPECT_EQ(f.a->getCaret(), 0); // loading does not move the caret
    f.focus(f.a);
    EXPECT_TRUE(f.a->isInsertMode());
    f.key(display::KEY_INSERT);
    EXPECT_FALSE(f.a->isInsertMode());
    f.key(display::KEY_END);
    f.key(display::KEY_LEFT);
    f.type("x");
    EXPECT_EQ(f.a->getText(), "abx");
    f.type("y");
    EXPECT_EQ(f.a->getText(), "abxy");
    f.key(display::KEY_INSERT, display::MOD_LCTRL); // Ctrl+Insert copies, it does not toggle
    EXPECT_FALSE(f.a->isInsertMode());
    f.key(display::KEY_INSERT);
    f.key(display::KEY_HOME);
    f.type("z");
    EXPECT_EQ(f.a->getText(), "zabxy");
}

TEST(TextInput, PressesPutTheCaretBeforeTheCharacterUnderThem)
{
    FieldFixture f("text='abcd'");
    // Local x: the character k is drawn from 5 + 8 k; index p needs x > 3 + 8 p.
    const std::vector<std::pair<float, int>> presses = {{-5, 0}, {3, 0},     {11, 0}, {11.5f, 1}, {13, 1},
                                                        {19, 1}, {19.5f, 2}, {35, 3}, {36, 4},    {500, 4}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.first);
        EXPECT_EQ(f.a->getIndexAt(press.first), press.second);
    }
    f.gui.click(10 + 13, 20); // exactly at the left edge of 'b'
    EXPECT_EQ(f.a->getCaret(), 1);
    EXPECT_FALSE(f.a->isSelectionActive()); // a click without moving selects nothing
}

TEST(TextInput, SelectingWithShiftArrowsAndTheMouse)
{
    FieldFixture f("text='abcdef'");
    f.clickAt(f.a, 1);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key(display::KEY_RIGHT, display::MOD_RSHIFT);
    EXPECT_TRUE(f.a->isSelectionActive());
    EXPECT_EQ(f.a->getAnchor(), 1);
    EXPECT_EQ(f.a->getCaret(), 3);
    f.key(display::KEY_RIGHT);
    EXPECT_FALSE(f.a->isSelectionActive());
    EXPECT_EQ(f.a->getCaret(), 4);

    // Dragging the mouse selects from the press to the pointer; typing replaces the selection.
    f.gui.mouseDown(14 + 8 * 4, 20);
    f.gui.mouseMove(14 + 8 * 1, 25);
    f.gui.mouseMove(300, 25); // outside the field: still selecting, up to the end
    EXPECT_EQ(f.a->getCaret(), 6);
    f.gui.mouseMove(14 + 8 * 2, 25);
    f.gui.mouseUp(14 + 8 * 2, 25);
    EXPECT_TRUE(f.a->isSelectionActive());
    EXPECT_EQ(f.a->getAnchor(), 4);
    EXPECT_EQ(f.a->getCaret(), 2);
    f.type("Z");
    EXPECT_EQ(f.a->getText(), "abZef");
    EXPECT_EQ(f.a->getCaret(), 3);
    EXPECT_FALSE(f.a->isSelectionActive());
    EXPECT_EQ(f.notifications(), 1);

    // Shift+Left, Home and End move the caret and keep the selection.
    f.key(display::KEY_LEFT, display::MOD_LSHIFT);
    f.key(display::KEY_HOME);
    EXPECT_EQ(f.a->getCaret(), 0);
    EXPECT_EQ(f.a->getAnchor(), 3);
    f.key(display::KEY_END);
    EXPECT_EQ(f.a->getCaret(), 5);
    EXPECT_TRUE(f.a->isSelectionActive());
}

TEST(TextInput, BackspaceAndDeleteEraseAndNotify)
{
    FieldFixture f("text='abcdef'");
    f.clickAt(f.a, 3);
    f.key(display::KEY_BACKSPACE);
    EXPECT_EQ(f.a->getText(), "abdef");
    EXPECT_EQ(f.a->getCaret(), 2);
    f.key(display::KEY_DEL);
    EXPECT_EQ(f.a->getText(), "abef");
    EXPECT_EQ(f.a->getCaret(), 2);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key(display::KEY_DEL);
    EXPECT_EQ(f.a->getText(), "ab");
    EXPECT_EQ(f.a->getCaret(), 2);
    f.key(display::KEY_LEFT, display::MOD_LSHIFT);
    f.key(display::KEY_LEFT, display::MOD_LSHIFT);
    f.key(display::KEY_BACKSPACE);
    EXPECT_EQ(f.a->getText(), "");
    EXPECT_EQ(f.a->getCaret(), 0);
    f.key(display::KEY_BACKSPACE); // at the start: nothing erased, still reported
    f.key(display::KEY_DEL);
    f.key(display::KEY_DEL, display::MOD_LCTRL); // not a delete
    EXPECT_EQ(f.notifications(), 6);
    for (const auto& code : f.callback.codes) {
        EXPECT_EQ(code.first, f.a);
        EXPECT_EQ(code.second, 17);
    }
}

TEST(TextInput, OnlyCharactersTheFontHasAreTyped)
{
    FieldFixture f;
    f.focus(f.a);
    for (int c : {0, 8, 10, 31, 256, 0x263A, -1}) {
        display::CharEvent event;
        event.position = kelmora::Vector2f(300, 200);
        event.character = c;
        f.gui.gui().onCharDown(&event);
    }
    EXPECT_EQ(f.a->getText(), "");
    EXPECT_EQ(f.notifications(), 0);
    for (int c : {32, 126, 233, 255}) {
        display::CharEvent event;
        event.position = kelmora::Vector2f(300, 200);
        event.character = c;
        f.gui.gui().onCharDown(&event);
    }
    EXPECT_EQ(f.a->getText(), std::string(" ~\xe9\xff"));
    f.type("x", display::MOD_RCTRL); // characters with Ctrl are not typed
    EXPECT_EQ(f.a->getText(), std::string(" ~\xe9\xff"));
}

TEST(TextInput, ALockedFieldCommitsOrRollsBackAsAWhole)
{
    FieldFixture f("lock='true' text='abc'");
    EXPECT_TRUE(f.a->isLocked());
    f.clickAt(f.a, 3);
    EXPECT_TRUE(f.a->isEditing());
    f.key(display::KEY_BACKSPACE);
    f.type("d");
    EXPECT_EQ(f.a->getText(), "abd");
    EXPECT_EQ(f.notifications(), 0);
    f.key(display::KEY_ENTER);
    EXPECT_FALSE(f.a->isEditing());
    EXPECT_EQ(f.notifications(), 1);

    // Escape restores the text of the start of the edit, silently.
    f.clickAt(f.a, 3);
    f.type("xyz");
    f.key(display::KEY_ESC);
    EXPECT_EQ(f.a->getText(), "abd");
    EXPECT_LE(f.a->getCaret(), 3);
    EXPECT_LE(f.a->getAnchor(), 3);
    EXPECT_EQ(f.notifications(), 1);

    // A press anywhere commits: outside the field, and inside it while editing.
    f.clickAt(f.a, 0);
    f.type("1");
    f.gui.click(300, 200);
    EXPECT_FALSE(f.a->isEditing());
    EXPECT_EQ(f.notifications(), 2);
    f.clickAt(f.a, 0);
    f.type("2");
    f.gui.mouseDown(14, 20);
    EXPECT_FALSE(f.a->isEditing());
    EXPECT_EQ(f.notifications(), 3);
    f.gui.mouseUp(14, 20);
    EXPECT_EQ(f.a->getText(), "21abd");

    // A commit without a change, keypad Enter, and keys on the idle field: no report.
    f.clickAt(f.a, 0);
    f.key(display::KEY_KP_ENTER);
    EXPECT_FALSE(f.a->isEditing());
    f.key(display::KEY_END);
    f.type("!");
    EXPECT_EQ(f.a->getText(), "21abd!");
    EXPECT_EQ(f.notifications(), 3);
    // An unlocked field never commits: pressing elsewhere reports nothing.
    f.focus(f.b);
    f.gui.click(300, 200);
    EXPECT_EQ(f.notifications(), 3);
}

TEST(TextInput, PasswordFieldsMeasureAndCopyTheMask)
{
    FieldFixture f("type='password' text='a b'");
    EXPECT_EQ(f.a->getShownText(), "***");
    f.a->setMaskChar('#');
    EXPECT_EQ(f.a->getShownText(), "###");
    // 'a', ' ', 'b' are 8, 3 and 8 wide; the masks 8 each.
    EXPECT_EQ(f.a->getIndexAt(15), 1);
    EXPECT_EQ(f.a->getIndexAt(20), 2);

    f.focus(f.a);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key('C', display::MOD_LCTRL);
    EXPECT_EQ(f.gui.workspace().getClipboard(), "##");
    // A dragged selection of a password field carries stars, never the text.
    f.gui.mouseDown(20, 20);
    ASSERT_NE(f.gui.workspace().getDragObject(), nullptr);
    EXPECT_EQ(f.gui.workspace().getDragObject()->getCaption(), "**");
}

TEST(TextInput, CopyAndPasteGoThroughTheSharedClipboardAndTheFilters)
{
    FieldFixture f("text='hello'", "type='int' text='7'");
    f.clickAt(f.a, 1);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key('C', display::MOD_LCTRL);
    EXPECT_EQ(f.gui.workspace().getClipboard(), "ell");
    EXPECT_EQ(f.a->getText(), "hello");

    // Ctrl+V replaces the selection ("ello"), with one report; the printed line stays.
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    const std::string printed = test::captureStdout([&] { f.key('V', display::MOD_RCTRL); });
    EXPECT_EQ(printed, "TextInput: paste: ell\n");
    EXPECT_EQ(f.a->getText(), "hell");
    EXPECT_EQ(f.a->getCaret(), 4);
    EXPECT_FALSE(f.a->isSelectionActive());
    EXPECT_EQ(f.notifications(), 1);

    // Without a selection copy keeps the clipboard; Ctrl+Insert copies too.
    f.key('C', display::MOD_LCTRL);
    EXPECT_EQ(f.gui.workspace().getClipboard(), "ell");
    f.key(display::KEY_HOME, display::MOD_LSHIFT);
    f.key(display::KEY_LEFT, display::MOD_LSHIFT); // starts the selection at 0
    f.key(display::KEY_END, display::MOD_LSHIFT);
    f.key(display::KEY_INSERT, display::MOD_LCTRL);
    EXPECT_EQ(f.gui.workspace().getClipboard(), "hell");

    // Shift+Insert toggles insert mode and pastes; characters the font lacks are dropped.
    f.gui.workspace().setClipboard("a\nb\tc");
    f.key(display::KEY_RIGHT);
    test::captureStdout([&] { f.key(display::KEY_INSERT, display::MOD_LSHIFT); });
    EXPECT_FALSE(f.a->isInsertMode());
    EXPECT_EQ(f.a->getText(), "hellabc");
    EXPECT_EQ(f.notifications(), 2);
    // An empty clipboard pastes nothing and reports nothing.
    f.gui.workspace().setClipboard("");
    test::captureStdout([&] { f.key('V', display::MOD_LCTRL); });
    EXPECT_EQ(f.a->getText(), "hellabc");
    EXPECT_EQ(f.notifications(), 2);

    // Number fields take no paste.
    f.gui.workspace().setClipboard("12");
    f.clickAt(f.b, 1);
    const std::string none = test::captureStdout([&] { f.key('V', display::MOD_LCTRL); });
    EXPECT_EQ(none, "");
    EXPECT_EQ(f.b->getText(), "7");
}

TEST(TextInput, DraggingTheSelectionDropsItIntoAnotherField)
{
    FieldFixture f("text='abcd'", "text='xy'");
    f.clickAt(f.a, 1);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    // A press on the selected "bc" (local x 11 to 27) starts a drag instead of a selection.
    f.gui.mouseDown(10 + 20, 20);
    DragObject* drag = f.gui.workspace().getDragObject();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->getType(), "text");
    EXPECT_EQ(drag->getCaption(), "bc");
    EXPECT_EQ(drag->getSource(), f.a);
    EXPECT_FALSE(f.a->isSelectionActive());
    EXPECT_EQ(f.a->getCaret(), 3); // the press did not move the caret

    f.gui.mouseMove(14 + 8, 60);
    f.gui.mouseUp(14 + 8, 60); // dropped at index 1 of b
    EXPECT_EQ(f.b->getText(), "xbcy");
    EXPECT_EQ(f.a->getText(), "abcd");
    EXPECT_EQ(f.gui.workspace().getDragObject(), nullptr);
    EXPECT_EQ(f.notifications(), 0);

    // A press beside the selection selects anew.
    f.clickAt(f.a, 0);
    f.key(display::KEY_RIGHT, display::MOD_LSHIFT);
    f.gui.mouseDown(14 + 8 * 3, 20);
    EXPECT_EQ(f.gui.workspace().getDragObject(), nullptr);
    EXPECT_EQ(f.a->getCaret(), 3);
    f.gui.mouseUp(14 + 8 * 3, 20);

    // The source going away during the drag takes the drag object with it.
    f.key(display::KEY_LEFT, display::MOD_LSHIFT);
    f.gui.mouseDown(14 + 8 * 2, 20);
    ASSERT_NE(f.gui.workspace().getDragObject(), nullptr);
    f.gui.workspace().findControl("f")->deleteChild(f.a);
    EXPECT_EQ(f.gui.workspace().getDragObject(), nullptr);
    f.gui.mouseMove(30, 60);
    f.gui.mouseUp(30, 60);
    EXPECT_EQ(f.b->getText(), "xbcy");
}

TEST(TextInput, DropsIntoNumberFieldsAreRewrittenAndTheCaretStaysInside)
{
    struct Case {
        const char* attributes;
        const char* caption;
        int index;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"type='int' text='3'", "12", 0, "123"},
        {"type='int' text='3'", "x", 0, "0"},
        {"type='int' text='999999'", "x", 0, "0"},
        {"type='int' text='5'", "99999999999", 1, "2147483647"},
        {"type='float' text='1'", "2.5", 1, "12.500000"},
        {"type='float' text='1'", "e999", 1, "340282346638528859811704183484516925440.000000"},
        {"type='password' text='ab'", "cd", 1, "acdb"},
        {"text='ab'", "cd", 2, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " + " + c.caption);
        FieldFixture f(c.attributes);
        f.focus(f.a);
        f.key(display::KEY_END);
        auto* object = new TextDragObject(f.b);
        object->setCaption(c.caption);
        f.gui.workspace().setDragObject(object);
        f.gui.mouseMove(14 + 8.0f * c.index, 20);
        f.gui.mouseUp(14 + 8.0f * c.index, 20);
        EXPECT_EQ(f.a->getText(), c.text);
        const int length = static_cast<int>(f.a->getText().size());
        EXPECT_LE(f.a->getCaret(), length);
        EXPECT_LE(f.a->getAnchor(), length);
        EXPECT_EQ(f.notifications(), 0);
    }
}

TEST(TextInput, NumbersInAndOut)
{
    const std::vector<std::pair<const char*, int>> ints = {{"42abc", 42},
                                                           {"abc", 0},
                                                           {"-7", -7},
                                                           {"+8", 8},
                                                           {" 12", 12},
                                                           {"", 0},
                                                           {"-", 0},
                                                           {"99999999999", INT_MAX},
                                                           {"-99999999999", INT_MIN},
                                                           {"0x1f", 0},
                                                           {"4.9", 4}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.first);
        FieldFixture f(std::string("text='") + c.first + "'");
        EXPECT_EQ(f.a->getInt(), c.second);
    }
    const std::vector<std::pair<const char*, float>> floats = {{"1.5e3x", 1500.0f}, {"1e", 1.0f},
                                                               {".5", 0.5f},        {"-", 0.0f},
                                                               {"1e999", FLT_MAX},  {"-1e999", -FLT_MAX},
                                                               {"inf", 0.0f},       {"nan", 0.0f},
                                                               {"0x10", 0.0f},      {"-2.5E-1", -0.25f},
                                                               {"7.", 7.0f},        {"e5", 0.0f},
                                                               {"1e+2z", 100.0f}};
    for (const auto& c : floats) {
        SCOPED_TRACE(c.first);
        FieldFixture f(std::string("text='") + c.first + "'");
        EXPECT_FLOAT_EQ(f.a->getFloat(), c.second);
    }

    // setInt and setFloat keep caret and anchor inside the new text.
    FieldFixture f("text='123456789'");
    f.focus(f.a);
    f.key(display::KEY_END);
    f.key(display::KEY_LEFT, display::MOD_LSHIFT);
    f.a->setInt(5);
    EXPECT_EQ(f.a->getText(), "5");
    EXPECT_EQ(f.a->getCaret(), 1);
    EXPECT_EQ(f.a->getAnchor(), 1);
    f.a->setInt(INT_MIN);
    EXPECT_EQ(f.a->getText(), "-2147483648");
    f.a->setFloat(1.5f);
    EXPECT_EQ(f.a->getText(), "1.500000");
    f.a->setFloat(-FLT_MAX);
    EXPECT_EQ(f.a->getText(), "-340282346638528859811704183484516925440.000000");
    f.key(display::KEY_END);
    f.key(display::KEY_RIGHT);
    f.a->setFloat(0.25f);
    EXPECT_EQ(f.a->getCaret(), 8);
    f.type("1");
    EXPECT_EQ(f.a->getText(), "0.2500001");
}

TEST(TextInput, AnInactiveFieldIgnoresInput)
{
    FieldFixture f("inactive='true' text='abc'");
    EXPECT_TRUE(f.a->isInactive());
    f.clickAt(f.a, 1);
    f.type("x");
    f.key(display::KEY_BACKSPACE);
    EXPECT_EQ(f.a->getText(), "abc");
    EXPECT_EQ(f.a->getCaret(), 0);
    EXPECT_EQ(f.notifications(), 0);
    EXPECT_EQ(f.a->getInputType(), TextInput::TYPE_TEXT);
    f.a->setType(TextInput::TYPE_INT);
    EXPECT_EQ(f.a->getInputType(), TextInput::TYPE_INT);
}
