/*
 * Implements the EffectGlTest fixture. One GLFW window and one archive over the data folder are
 * made per test suite and shared by all its tests. Each test runs in an empty temporary working
 * directory, adds effects that the fixture owns, calls setupAll, renders frames and reads pixels
 * back. TearDown deletes the effects and clears the display's bindings so the next test starts
 * from a clean display, and it fails the test if an error was logged.
 */
#include "dm_effect_gl.h"

#include <cstdlib>

#include "ts_gl_driver.h"
#include "zlv_commoneffect.h"

#ifndef ZOLVANE_DATA_DIR
#error "ZOLVANE_DATA_DIR must name the demo's data folder"
#endif

namespace zolvane::test {

display::DisplayGLFW* EffectGlTest::sDisplay = nullptr;
am::ArchiveManager* EffectGlTest::sArchive = nullptr;

void EffectGlTest::SetUpTestSuite()
{
    sArchive = new am::ArchiveManager();
    sArchive->addArchive(ZOLVANE_DATA_DIR "/");
    sDisplay = static_cast<display::DisplayGLFW*>(display::DisplayGLFW::create());
    display::WindowMode mode("effect test", kWidth, kHeight, false);
    mode.fps = 60.0f;
    mode.loopMode = display::LOOP_FREE;
    sDisplay->open(mode);
    sDisplay->setArchive(sArchive);
    pinGLDriver();
}

void EffectGlTest::TearDownTestSuite()
{
    delete sDisplay;
    sDisplay = nullptr;
    delete sArchive;
    sArchive = nullptr;
}

void EffectGlTest::SetUp()
{
    mWorkingDirectory = std::make_unique<ScopedWorkingDirectory>(mDirectory.path());
}

void EffectGlTest::TearDown()
{
    // Reverse order deletes the effects that were handed the Common before the Common, which is
    // added first.
    for (auto it = effects.rbegin(); it != effects.rend(); ++it)
        delete *it;
    effects.clear();
    // Clears the shader, framebuffer, buffers and the four texture channels on the shared display,
    // so no binding outlives the test.
    sDisplay->setShader(nullptr);
    sDisplay->setFBO(nullptr);
    sDisplay->setVBO(nullptr);
    sDisplay->setIBO(nullptr);
    for (int channel = 0; channel < 4; ++channel)
        sDisplay->setTexture(nullptr, channel);
    mWorkingDirectory.reset();
    EXPECT_FALSE(log.contains("[error]"));
}

void EffectGlTest::addEffect(quarnel::Effect* effect, float start, float end)
{
    effect->load(sDisplay);
    effect->setSpan(start, end);
    // Only the first effect added can become the blackboard. If it is not a Common, dynamic_cast
    // yields null and common stays null, so no effect is given a blackboard.
    if (common == nullptr) {
        common = dynamic_cast<Common*>(effect);
    } else if (auto* user = dynamic_cast<CommonEffect*>(effect)) {
        user->setCommon(common);
    }
    effects.push_back(effect);
}

void EffectGlTest::setupAll()
{
    for (quarnel::Effect* effect : effects) {
        effect->setup();
        effect->setSetUp(true);
    }
}

void EffectGlTest::renderFrame(float time, float step)
{
    sDisplay->setFBO(nullptr);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Passes form the outer loop, so every active effect runs one pass before any runs the next.
    for (int pass = quarnel::Effect::PASS_UPDATE; pass < quarnel::Effect::PASS_COUNT; ++pass) {
        for (quarnel::Effect* effect : effects) {
            const float start = effect->getStart();
            const float end = effect->getEnd();
            // Strict bounds: at exactly an effect's start or end time it is inactive.
            if (start < time && time < end) {
                const float local = time - start;
                effect->updatePlugins(local);
                // The fraction is the share of the span gone by: span 10 to 20 at time 15 gives a
                // local time of 5 and a fraction of 0.5.
                effect->renderPass(local, step, local / (end - start), pass);
            }
        }
    }
    sDisplay->setFBO(nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

PixelReader EffectGlTest::readPixels(const std::string& name) const
{
    // glFinish makes all queued drawing complete before the pixels are read.
    glFinish();
    PixelReader pixels(kWidth, kHeight);
    if (const char* dir = std::getenv("ZLV_TEST_PNG_DIR"))
        pixels.savePng(std::string(dir) + "/" + name + ".png");
    return pixels;
}

} // namespace zolvane::test
