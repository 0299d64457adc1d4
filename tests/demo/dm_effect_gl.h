// GL tests of the demo's effects: one real window per test suite with the demo's data folder
// as its archive, effects driven through the engine's per-frame sequence (every pass, every
// active effect in list order, tracks updated before each pass), frames read back and saved
// as PNGs into $ZLV_TEST_PNG_DIR when it is set.
#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "am_archivemanager.h"
#include "dis_display_glfw.h"
#include "qrn_effect.h"
#include "ts_gui.h"
#include "ts_log_capture.h"
#include "ts_temp_dir.h"
#include "zlv_common.h"

namespace zolvane::test {

class EffectGlTest : public testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;
    void TearDown() override;

    // Puts the effect at the end of the list with its span and the display, as the engine's
    // loading does; effects after the first Common get it as their blackboard. The test keeps
    // ownership of nothing: the fixture deletes the effects.
    template <typename E>
    E* add(E* effect, float start = 0.0f, float end = 1000.0f)
    {
        addEffect(effect, start, end);
        return effect;
    }
    Common* addCommon(float start = 0.0f, float end = 1000.0f) { return add(new Common(), start, end); }

    // Runs every effect's set-up in list order.
    void setupAll();
    // One frame at demo time t after a frame at t - step: clears the window to black, then the
    // eight passes; fails the test on a GL error.
    void renderFrame(float time, float step = 1.0f / 60.0f);
    // The window's pixels; saved as <name>.png when $ZLV_TEST_PNG_DIR is set.
    PixelReader readPixels(const std::string& name) const;

    static display::DisplayGLFW* sDisplay;
    static am::ArchiveManager* sArchive;

    Common* common = nullptr;
    std::vector<quarnel::Effect*> effects;
    LogCapture log;

private:
    void addEffect(quarnel::Effect* effect, float start, float end);

    // Scripts are looked for in the working directory: an empty one keeps the tracks empty.
    TempDir mDirectory;
    std::unique_ptr<ScopedWorkingDirectory> mWorkingDirectory;
};

} // namespace zolvane::test
