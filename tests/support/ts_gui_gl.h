// GL tests of the GUI: one real window per test suite, a fresh GUI on it per test, frames
// drawn over black and read back (saved as PNGs into $ZOLVANE_GUI_PNG_DIR when it is set).
#pragma once

#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dis_display_glfw.h"
#include "ts_gl_driver.h"
#include "ts_gui.h"
#include "ts_log_capture.h"

namespace zolvane::test {

template <int Width, int Height>
class GuiGlTestOf : public testing::Test {
protected:
    static constexpr int kWidth = Width;
    static constexpr int kHeight = Height;

    static void SetUpTestSuite()
    {
        sDisplay = display::DisplayGLFW::create();
        display::WindowMode mode("gui test", Width, Height, false);
        mode.fps = 60.0f;
        mode.loopMode = display::LOOP_FREE;
        sDisplay->open(mode);
        pinGLDriver();
    }

    static void TearDownTestSuite()
    {
        delete sDisplay;
        sDisplay = nullptr;
    }

    void SetUp() override { gui = std::make_unique<GuiHarness>(sDisplay); }

    void TearDown() override
    {
        gui.reset();
        EXPECT_FALSE(log.contains("[error]"));
    }

    PixelReader frame(const std::string& name)
    {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gui->gui().onDraw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
        PixelReader pixels(Width, Height);
        if (const char* dir = std::getenv("ZOLVANE_GUI_PNG_DIR"))
            pixels.savePng(std::string(dir) + "/" + name + ".png");
        return pixels;
    }

    static display::DisplayGL* sDisplay;
    LogCapture log;
    std::unique_ptr<GuiHarness> gui;
};

template <int Width, int Height>
display::DisplayGL* GuiGlTestOf<Width, Height>::sDisplay = nullptr;

using GuiGlTest = GuiGlTestOf<400, 300>;

} // namespace zolvane::test
