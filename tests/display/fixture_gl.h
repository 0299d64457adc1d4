// A real GLFW display with a small window, an archive in a temporary directory, and
// helpers to draw one frame and read its pixels back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "am_archivemanager.h"
#include "dis_display_glfw.h"
#include "ts_temp_dir.h"

namespace zolvane::test {

// Calls the given function from onDraw.
class DrawListener : public display::Listener {
public:
    explicit DrawListener(std::function<void()> draw) : mDraw(std::move(draw)) {}
    void onDraw() override
    {
        ++draws;
        if (mDraw)
            mDraw();
    }
    int draws = 0;

private:
    std::function<void()> mDraw;
};

using Rgb = std::array<int, 3>;

class GLFixture : public ::testing::Test {
protected:
    GLFixture();
    ~GLFixture() override;

    void openWindow(int width = 64, int height = 48, int loopMode = display::LOOP_FREE, float fps = 60.0f);
    // Runs one frame that calls draw and then reads the window back (top row first).
    std::vector<uint8_t> drawFrame(const std::function<void()>& draw);
    Rgb pixel(const std::vector<uint8_t>& rgb, int x, int y) const;
    // Writes a PNG of the RGB picture into $ZLV_TEST_PNG_DIR when that is set (for looking at it).
    void savePng(const std::string& name, const std::vector<uint8_t>& rgb) const;
    // A full-window quad in the identity projection.
    static void drawFullQuad(float z = 0.0f);

    TempDir dir;
    am::ArchiveManager archive;
    std::unique_ptr<display::DisplayGL> owned;
    display::DisplayGLFW* display = nullptr;
};

} // namespace zolvane::test
