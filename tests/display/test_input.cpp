// Key codes, modifiers, listeners and the frame-loop helpers, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dis_display_glfw.h"
#include "dis_input.h"
#include "dis_keys.h"
#include "ts_fake_display.h"
#include "ts_log_capture.h"

using namespace zolvane;
using namespace zolvane::display;

TEST(DisplayKeys, Glfw2CodesMapToDisplayCodes)
{
    struct Case {
        int glfw2;
        int display;
    };
    // Characters up to 255 keep their code, and Tab, Enter and Backspace take 9, 13 and 8. Other
    // special keys get codes above 255, such as 282 for F25 and 299 to 308 for keypad 0 to 9.
    // GLFW2_KEY_SPECIAL, keys without a display code, and -1 all give -1.
    const Case cases[] = {
        {'A', 'A'},
        {GLFW2_KEY_SPACE, 32},
        {255, 255},
        {GLFW2_KEY_SPECIAL, -1},
        {GLFW2_KEY_ESC, KEY_ESC},
        {GLFW2_KEY_F25, 282},
        {GLFW2_KEY_RIGHT, 286},
        {GLFW2_KEY_RALT, 292},
        {GLFW2_KEY_TAB, 9},
        {GLFW2_KEY_ENTER, 13},
        {GLFW2_KEY_BACKSPACE, 8},
        {GLFW2_KEY_INSERT, 293},
        {GLFW2_KEY_END, 298},
        {GLFW2_KEY_KP_0, 299},
        {GLFW2_KEY_KP_9, 308},
        {GLFW2_KEY_KP_DIVIDE, 309},
        {GLFW2_KEY_KP_ENTER, 315},
        {GLFW2_KEY_KP_NUM_LOCK, -1},
        {GLFW2_KEY_MENU, -1},
        {-1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translateKey(c.glfw2), c.display) << "GLFW 2 key " << c.glfw2;
    }
}

TEST(DisplayKeys, EveryDisplayCodeComesFromExactlyOneGlfwKey)
{
    // The name table must reach every display code once, or keys would be lost or merged.
    int hits[KEY_COUNT] = {};
    // GLFW 3's key codes start at the space bar.
    for (int glfwKey = 32; glfwKey < 400; ++glfwKey) {
        // Each GLFW 3 code is turned into its GLFW 2 code, then into a display code.
        const int key = translateKey(glfwKeyToGlfw2(glfwKey));
        // A negative result means the key has no display code, so it is not counted.
        if (key >= 0) {
            // Guards the hits array before indexing it.
            ASSERT_LT(key, KEY_COUNT);
            ++hits[key];
        }
    }
    for (int key = 0; key < KEY_COUNT; ++key) {
        // Codes below 32 other than Backspace, Tab and Enter, and code 256, must be reached by no
        // key. Every other code below KEY_COUNT must be reached by exactly one.
        if ((key < 32 && key != KEY_BACKSPACE && key != KEY_TAB && key != KEY_ENTER) || key == 256) {
            EXPECT_EQ(hits[key], 0) << "display key " << key;
        } else {
            EXPECT_EQ(hits[key], 1) << "display key " << key;
        }
    }
    // Converting a GLFW 2 code to GLFW 3 and back must return it. GLFW2_KEY_SPECIAL is left out,
    // as it translates to no display key.
    for (int glfw2 = 0; glfw2 <= GLFW2_KEY_MENU; ++glfw2) {
        if (glfw2 == GLFW2_KEY_SPECIAL) {
            continue;
        }
        EXPECT_EQ(glfwKeyToGlfw2(glfw2KeyToGlfw(glfw2)), glfw2) << "GLFW 2 key " << glfw2;
    }
}

TEST(DisplayKeys, GlfwThreeOrderIsTranslatedByName)
{
    // GLFW 3's numbers for keys whose order differs from GLFW 2's.
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(258)), KEY_TAB);        // Tab
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(257)), KEY_ENTER);      // Enter
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(256)), KEY_ESC);        // Escape
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(340)), KEY_LSHIFT);     // left Shift
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(344)), KEY_RSHIFT);     // right Shift
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(346)), KEY_RALT);       // right Alt
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(330)), KEY_KP_DECIMAL); // keypad decimal
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(331)), KEY_KP_DIVIDE);  // keypad divide
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(335)), KEY_KP_ENTER);   // keypad Enter
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(336)), KEY_KP_EQUAL);   // keypad equal
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(265)), KEY_UP);         // Up
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(262)), KEY_RIGHT);      // Right
    EXPECT_EQ(translateKey(glfwKeyToGlfw2(314)), KEY_F25);        // F25
    EXPECT_EQ(glfwKeyToGlfw2(-1), -1);                            // unknown key
}

TEST(DisplayKeys, ALayoutsCharacterBecomesItsUpperCaseCode)
{
    // Whatever glfw2KeyFromName cannot turn into a code comes back as this value.
    const int kUs = 'Q'; // the key's code by its US place
    struct Case {
        const char* name; // the layout's character, in UTF-8
        int glfw2;
    };
    // A name yields a code only when it is exactly one printable Latin-1 character in valid UTF-8.
    // Letters become their Latin-1 upper case, so U+00E9 becomes 0xC9. Characters with no upper
    // case in Latin-1 stay as they are. Null, empty, space, control characters and everything else
    // give the fallback.
    const Case cases[] = {
        {"a", 'A'},
        {"z", 'Z'},
        {"A", 'A'},
        {"&", '&'},
        {"<", '<'},
        {"\xC3\xA9", 0xC9}, // e acute
        {"\xC3\xA7", 0xC7}, // c cedilla
        {"\xC3\xB7", 0xF7}, // the division sign has no upper case
        {"\xC3\x9F", 0xDF}, // sharp s neither
        {"\xC3\xBF", 0xFF}, // nor y diaeresis, within Latin-1
        {"\xC2\xB2", 0xB2}, // superscript two
        {nullptr, kUs},     // no name: a dead key, a layout without one
        {"", kUs},
        {"ab", kUs},           // never a whole word
        {"\xD0\xB9", kUs},     // Cyrillic short i: no display code
        {"\xE2\x82\xAC", kUs}, // euro sign
        {"\xC3", kUs},         // cut UTF-8
        {"\xC3\xA9x", kUs},
        {"\x80", kUs},
        {" ", kUs},    // space has its own key
        {"\x7F", kUs}, // control characters are not printable
        {"\xC2\x85", kUs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glfw2KeyFromName(c.name, kUs), c.glfw2) << (c.name ? c.name : "(null)");
    }
}

TEST(DisplayKeys, OnlyPrintableKeysAskTheLayout)
{
    // These never reach GLFW's key names (no GLFW is initialised here).
    const int cases[][2] = {
        {256, GLFW2_KEY_ESC},
        {258, GLFW2_KEY_TAB},
        {32, GLFW2_KEY_SPACE},
        {320, GLFW2_KEY_KP_0},
        {336, GLFW2_KEY_KP_EQUAL},
        {340, GLFW2_KEY_LSHIFT},
        {-1, -1},
    };
    for (const auto& c : cases) {
        // These keys translate to their fixed GLFW 2 codes, and -1 stays -1.
        EXPECT_EQ(layoutKeyToGlfw2(c[0], 0), c[1]) << "GLFW key " << c[0];
    }
}

TEST(DisplayKeys, ModifierBitsFollowTheKeyStates)
{
    const struct {
        int key;
        int bits;
    } cases[] = {{KEY_LSHIFT, 1}, {KEY_RSHIFT, 2}, {KEY_LCTRL, 64}, {KEY_RCTRL, 128}, {KEY_LALT, 256}, {KEY_RALT, 512}};
    for (const auto& c : cases) {
        // Fresh states for each case, so only one modifier and 'A' are down.
        bool states[KEY_COUNT] = {};
        states[c.key] = true;
        states[static_cast<int>('A')] = true; // other keys add no bits
        EXPECT_EQ(getModifiers(states), c.bits);
    }
    Event event;
    // The predicates accept either hand: the right-hand bit alone makes isAltDown true.
    event.modifiers = MOD_RALT;
    EXPECT_TRUE(event.isAltDown());
    EXPECT_FALSE(event.isShiftDown() || event.isCtrlDown());
    event.modifiers = MOD_RSHIFT;
    EXPECT_TRUE(event.isShiftDown());
    event.modifiers = MOD_RCTRL;
    EXPECT_TRUE(event.isCtrlDown());
    EXPECT_FALSE(event.isAltDown());
}

TEST(DisplayWindowMode, ConstructorsGiveTheDefaults)
{
    const WindowMode defaults;
    // The default constructor gives an 800 x 600 resizable window with this title.
    EXPECT_EQ(defaults.title, "The Untitled Application");
    EXPECT_EQ(defaults.width, 800);
    EXPECT_EQ(defaults.renderHeight, 600);
    EXPECT_TRUE(defaults.resizable);

    // The four-argument form sets both window and render size to 1024 x 768 and takes fullscreen
    // from its last argument. Unlike the default, it gives a window that is not resizable.
    const WindowMode mode("demo", 1024, 768, true);
    EXPECT_EQ(mode.title, "demo");
    EXPECT_EQ(mode.renderWidth, 1024);
    EXPECT_EQ(mode.renderHeight, 768);
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.height, 768);
    EXPECT_TRUE(mode.fullscreen);
    EXPECT_FALSE(mode.resizable);
    EXPECT_EQ(mode.fsaaSamples, 0);
    EXPECT_EQ(mode.bitsPerPixel, 32);
}

TEST(DisplayListener, DefaultsAnswerNothing)
{
    Listener listener;
    KeyEvent key;
    CharEvent character;
    MouseButtonEvent button;
    MouseMoveEvent move;
    // Every event handler answers 0 by default; ORing each pair checks both at once.
    EXPECT_EQ(listener.onKeyDown(&key) | listener.onKeyUp(&key), 0);
    EXPECT_EQ(listener.onCharDown(&character) | listener.onCharUp(&character), 0);
    EXPECT_EQ(listener.onMouseDown(&button) | listener.onMouseUp(&button), 0);
    EXPECT_EQ(listener.onMouseMove(&move) | listener.onMouseWheel(&move), 0);
    EXPECT_EQ(listener.onClose(), 0);
    // onIconify answers its flag as 1 or 0, and onActivate(true) answers 1.
    EXPECT_EQ(listener.onIconify(true), 1);
    EXPECT_EQ(listener.onIconify(false), 0);
    EXPECT_EQ(listener.onActivate(true), 1);
    // Event vectors start at zero.
    EXPECT_EQ(move.movement.x, 0.0f);
    EXPECT_EQ(button.position.y, 0.0f);
}

TEST(DisplayListener, SetDisplayMovesBetweenDisplays)
{
    test::FakeDisplay first;
    test::FakeDisplay second;
    Listener listener;
    listener.setDisplay(nullptr); // detached: nothing happens
    EXPECT_EQ(listener.getDisplay(), nullptr);

    // Attaching registers the listener with the display.
    listener.setDisplay(&first);
    ASSERT_EQ(first.getListeners().size(), 1u);
    // Moving to another display unregisters the listener from the first.
    listener.setDisplay(&second);
    EXPECT_TRUE(first.getListeners().empty());
    ASSERT_EQ(second.getListeners().size(), 1u);
    EXPECT_EQ(listener.getDisplay(), &second);
    {
        // A listener built with a display registers itself and unregisters when it goes out of
        // scope.
        Listener scoped(&second);
        EXPECT_EQ(second.getListeners().size(), 2u);
    }
    EXPECT_EQ(second.getListeners().size(), 1u);
}

TEST(DisplayListener, DeletedDisplayDetachesItsListeners)
{
    Listener listener;
    {
        test::FakeDisplay display;
        listener.setDisplay(&display);
    }
    // Destroying the display clears the listener's pointer, so the later setDisplay(nullptr) has
    // no display to unregister from.
    EXPECT_EQ(listener.getDisplay(), nullptr);
    listener.setDisplay(nullptr); // must not touch the deleted display
}

TEST(DisplayInput, DoubleClickNeedsTwoPressesWithinTheTime)
{
    ClickTracker clicks;
    EXPECT_FALSE(clicks.press(0.0f)); // -1 before: 1 second ago
    // 0.5 s after the first press: a double click.
    EXPECT_TRUE(clicks.press(0.5f));
    EXPECT_FALSE(clicks.press(1.0f)); // a third press starts over
    EXPECT_FALSE(clicks.press(1.9f)); // 0.9 s later: too slow, a single click again
    // 0.7 s after the press at 1.9 is within the time, while 0.9 s was not.
    EXPECT_TRUE(clicks.press(2.6f));

    // A first press. Without the cancel, the press 0.2 s later would complete a double click.
    EXPECT_FALSE(clicks.press(3.0f));
    clicks.cancel(); // motion between the presses
    EXPECT_FALSE(clicks.press(3.2f));
}

TEST(DisplayInput, FramePeriodOfUnusableRatesIsSafe)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int loopMode;
        float fps;
        float period;
        bool warns;
    };
    // A usable rate gives a period of 1 / fps, so 25 gives 0.04. A rate of zero, below zero, NaN
    // or infinity warns and falls back: LOOP_VSYNC_CAP to 0 and LOOP_FIXED_STEP to 1/60. LOOP_FREE
    // and LOOP_EVENTS give 0 and ignore the rate, even NaN, without a warning.
    const Case cases[] = {
        {LOOP_VSYNC_CAP, 25.0f, 0.04f, false},
        {LOOP_FIXED_STEP, 25.0f, 0.04f, false},
        {LOOP_VSYNC_CAP, 0.0f, 0.0f, true},
        {LOOP_VSYNC_CAP, -5.0f, 0.0f, true},
        {LOOP_VSYNC_CAP, nan, 0.0f, true},
        {LOOP_FIXED_STEP, 0.0f, 1.0f / 60.0f, true},
        {LOOP_FIXED_STEP, inf, 1.0f / 60.0f, true},
        {LOOP_FIXED_STEP, nan, 1.0f / 60.0f, true},
        {LOOP_FREE, 0.0f, 0.0f, false},
        {LOOP_EVENTS, nan, 0.0f, false},
    };
    for (const Case& c : cases) {
        // A capture per case, so each warning check sees only that case's messages.
        test::LogCapture log;
        WindowMode mode;
        mode.loopMode = c.loopMode;
        mode.fps = c.fps;
        EXPECT_FLOAT_EQ(getFramePeriod(mode), c.period) << "mode " << c.loopMode << " fps " << c.fps;
        EXPECT_EQ(log.contains("[warning]"), c.warns) << "mode " << c.loopMode << " fps " << c.fps;
    }
}

TEST(DisplayInput, LetterboxCentresTheRenderSize)
{
    struct Case {
        int width, height, renderWidth, renderHeight;
        bool boxed;
        int x, y;
    };
    // The box keeps the render size and is centred by (window - render) / 2 in integers. So 1000 x
    // 700 around 800 x 600 gives (100, 50), and 199 / 2 gives 99. The result is true whenever the
    // sizes differ, even when the offset truncates to 0.
    const Case cases[] = {
        {1000, 700, 800, 600, true, 100, 50},
        {1000, 600, 801, 600, true, 99, 0},
        {800, 600, 800, 600, false, 0, 0},
        {800, 600, 800, 601, true, 0, 0}, // -1 / 2 truncates toward zero
    };
    for (const Case& c : cases) {
        WindowMode mode;
        mode.width = c.width;
        mode.height = c.height;
        mode.renderWidth = c.renderWidth;
        mode.renderHeight = c.renderHeight;
        // Every case reads the whole box back, so getLetterbox fills it even when it returns
        // false.
        Viewport box;
        EXPECT_EQ(getLetterbox(mode, &box), c.boxed);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(box.width, c.renderWidth);
        EXPECT_EQ(box.height, c.renderHeight);
    }
}
