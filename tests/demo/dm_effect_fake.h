// Headless bench for the demo's effects: a fake display over the data folder, a 320 x 180
// window mode, an empty working directory (no scripts) and the shared blackboard. Only the
// passes that make no GL call may be run on it.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "am_archivemanager.h"
#include "km_matrix.h"
#include "ts_fake_display.h"
#include "ts_temp_dir.h"
#include "zlv_common.h"
#include "zlv_commoneffect.h"

#ifndef ZOLVANE_DATA_DIR
#error "ZOLVANE_DATA_DIR must name the demo's data folder"
#endif

namespace zolvane::test {

struct FakeEffectBench {
    TempDir directory;
    ScopedWorkingDirectory workingDirectory{directory.path()};
    am::ArchiveManager archive;
    FakeDisplay display;
    Common common;

    FakeEffectBench()
    {
        archive.addArchive(ZOLVANE_DATA_DIR "/");
        display.setArchive(&archive);
        display.setWindowMode(display::WindowMode("bench", 320, 180, false));
        common.load(&display);
    }

    // Loads the effect on the display and wires the blackboard, as the programme does.
    void add(CommonEffect& effect)
    {
        effect.load(&display);
        effect.setCommon(&common);
    }
};

inline void expectMatrixNear(const kelmora::Matrix4f& actual, const kelmora::Matrix4f& expected,
                             float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

inline void expectVectorNear(const kelmora::Vector3f& actual, const kelmora::Vector3f& expected,
                             float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A matrix that no effect writes: shows which pass overwrote the shared view.
inline kelmora::Matrix4f poisonMatrix()
{
    kelmora::Matrix4f m;
    for (float& element : m.m)
        element = 99.0f;
    return m;
}

} // namespace zolvane::test
