// Keys typed by xdotool into a real window under other keyboard layouts: printable keys
// arrive as the character the layout puts on them, as GLFW 2 gave them, whatever their place
// on a US keyboard. The layout is switched with setxkbmap; the test command runs this binary
// on an X server of its own (ts_own_x_server.sh) and every test puts the layout back, so no
// other GL test ever types on a switched keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dis_display_glfw.h"
#include "dis_keys.h"
#include "ts_gl_driver.h"
#include "ts_time_factor.h"

namespace {

using namespace zolvane;
using namespace zolvane::display;

std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

// The value of one "name: value" line of setxkbmap -query; empty when absent.
std::string queryField(const std::string& query, const std::string& name)
{
    const std::string key = "\n" + name + ":";
    const size_t at = ("\n" + query).find(key);
    if (at == std::string::npos) {
        return "";
    }
    size_t begin = at + key.size() - 1;
    const size_t end = query.find('\n', begin);
    std::string value = query.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// Switches the X server's layout and puts back the one it found, even when a check fails.
class LayoutSwitch {
public:
    explicit LayoutSwitch(const std::string& layout)
    {
        const std::string query = run("setxkbmap -query 2>/dev/null");
        mLayout = queryField(query, "layout");
        mVariant = queryField(query, "variant");
        mOk = !mLayout.empty() && std::system(("setxkbmap -layout " + layout).c_str()) == 0 &&
              queryField(run("setxkbmap -query"), "layout") == layout;
    }
    ~LayoutSwitch()
    {
        if (!mLayout.empty()) {
            const std::string variant = mVariant.empty() ? "" : " -variant " + mVariant;
            if (std::system(("setxkbmap -layout " + mLayout + variant).c_str()) != 0) {
                ADD_FAILURE() << "the layout " << mLayout << " could not be put back";
            }
        }
    }
    bool ok() const { return mOk; }

private:
    std::string mLayout;
    std::string mVariant;
    bool mOk = false;
};

class KeyRecorder : public Listener {
public:
    int onKeyDown(const KeyEvent* event) override
    {
        downs.push_back(event->key);
        return 0;
    }
    int onKeyUp(const KeyEvent* event) override
    {
        ups.push_back(event->key);
        return 0;
    }
    std::vector<int> downs;
    std::vector<int> ups;
};

struct Key {
    const char* keysym; // xdotool's name of what the layout prints
    int code;           // the display code it must arrive as
};

// A small window of a real display with a listener that records the key codes.
class KeyWindow {
public:
    explicit KeyWindow(const std::string& name)
        : mOwned(DisplayGLFW::create()), mDisplay(static_cast<DisplayGLFW*>(mOwned.get())),
          mTitle("zolvane keys " + name + " " + std::to_string(getpid()))
    {
        WindowMode mode(mTitle, 64, 48, false);
        mode.loopMode = LOOP_FREE;
        mode.fps = 60.0f;
        mDisplay->open(mode);
        test::pinGLDriver();
        mDisplay->addListener(&mRecorder);
        mDisplay->runFrame();
        const std::string found = run("xdotool search --sync --onlyvisible --name '^" + mTitle +
                                      "$' 2>/dev/null | head -n 1");
        mWindow = found.substr(0, found.find('\n'));
    }
    ~KeyWindow() { mDisplay->removeListener(&mRecorder); }

    // Types the keys into the window; each must arrive, pressed and released, as its code.
    void expectKeys(const std::string& layout, const std::vector<Key>& keys)
    {
        ASSERT_FALSE(mWindow.empty()) << "no window " << mTitle;
        mRecorder.downs.clear();
        mRecorder.ups.clear();
        std::string command = "xdotool key --window " + mWindow;
        for (const Key& key : keys) {
            command += std::string(" ") + key.keysym;
        }
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto deadline = zolvane::test::deadlineIn(std::chrono::seconds(5));
        while (mRecorder.ups.size() < keys.size() && std::chrono::steady_clock::now() < deadline) {
            mDisplay->runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<int> expected;
        for (const Key& key : keys) {
            expected.push_back(key.code);
        }
        EXPECT_EQ(mRecorder.downs, expected) << layout;
        EXPECT_EQ(mRecorder.ups, expected) << layout;
        for (const Key& key : keys) {
            EXPECT_FALSE(mDisplay->isKeyDown(key.code)) << layout << ": " << key.keysym << " still down";
        }
    }

private:
    std::unique_ptr<DisplayGL> mOwned;
    DisplayGLFW* mDisplay;
    std::string mTitle;
    std::string mWindow;
    KeyRecorder mRecorder;
};

// A layout set before the program starts, as a user's keyboard is.
void expectKeysUnder(const std::string& layout, const std::vector<Key>& keys)
{
    LayoutSwitch layoutSwitch(layout);
    ASSERT_TRUE(layoutSwitch.ok()) << "setxkbmap could not switch to " << layout;
    KeyWindow window(layout);
    window.expectKeys(layout, keys);
}

TEST(KeyboardLayouts, FrenchLettersArriveAsTheirOwnCharacters)
{
    // On AZERTY "a" sits where US has "q" (the demo's quit key), "z" where US has "w", "m"
    // where US has ";"; "é" is the unshifted "2".
    expectKeysUnder("fr", {{"a", 'A'},
                           {"q", 'Q'},
                           {"z", 'Z'},
                           {"w", 'W'},
                           {"m", 'M'},
                           {"eacute", 0xC9},
                           {"Escape", KEY_ESC},
                           {"Tab", KEY_TAB},
                           {"KP_End", KEY_KP_0 + 1}});
}

TEST(KeyboardLayouts, GermanYAndZAreNotSwapped)
{
    expectKeysUnder("de", {{"y", 'Y'},
                           {"z", 'Z'},
                           {"ssharp", 0xDF},
                           {"udiaeresis", 0xDC},
                           {"minus", '-'},
                           {"BackSpace", KEY_BACKSPACE},
                           {"Return", KEY_ENTER}});
}

TEST(KeyboardLayouts, LettersOutsideLatinOneArriveAsTheKeysAtTheirUsPlaces)
{
    // No code stands for a Cyrillic letter: its key acts as the one at its place on a US
    // keyboard, the Latin letter printed beside it on such keyboards. The key of "й" is Q.
    expectKeysUnder("ru", {{"Cyrillic_shorti", 'Q'},
                           {"Cyrillic_ef", 'A'},
                           {"Cyrillic_ya", 'Z'},
                           {"Cyrillic_te", 'N'},
                           {"Cyrillic_ha", '['},
                           {"Escape", KEY_ESC},
                           {"Tab", KEY_TAB}});
}

TEST(KeyboardLayouts, UsKeysKeepTheirCodes)
{
    expectKeysUnder("us", {{"q", 'Q'},
                           {"a", 'A'},
                           {"z", 'Z'},
                           {"semicolon", ';'},
                           {"bracketleft", '['},
                           {"1", '1'},
                           {"space", KEY_SPACE},
                           {"Up", KEY_UP}});
}

TEST(KeyboardLayouts, ALayoutSwitchedWhileTheWindowIsOpenTakesEffect)
{
    KeyWindow window("switch");
    window.expectKeys("us", {{"q", 'Q'}, {"z", 'Z'}});
    LayoutSwitch layoutSwitch("fr");
    ASSERT_TRUE(layoutSwitch.ok()) << "setxkbmap could not switch to fr";
    window.expectKeys("fr", {{"a", 'A'}, {"q", 'Q'}, {"z", 'Z'}});
}

} // namespace
