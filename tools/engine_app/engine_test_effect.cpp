/*
 * Draws the frame in the update pass: a full-window gradient of colour bands, then a scissored
 * clear in the top-left corner whose red and green bytes carry timeCode. The three plugins
 * registered in the constructor shape the gradient, frameTimes collects each update time, and the
 * composite pass hands the frame count to afterFrame.
 */
#include "engine_test_effect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "dis_displaygl.h"
#include "dis_draw.h"
#include "km_matrix.h"
#include "km_vector3.h"

namespace zolvane::test {

EngineTestEffect::EngineTestEffect()
{
    addPlugin("level", &level);
    addPlugin("tint", &tint);
    addPlugin("beat", &beat);
}

void EngineTestEffect::setup()
{
    ++setups;
}

int EngineTestEffect::timeCode(float time)
{
    // Hundredths of a second, rounded and kept to 16 bits so the code fits two bytes: time 1.234
    // gives 123, and the code wraps after 655.35 s.
    return static_cast<int>(std::lround(time * 100.0f)) & 0xffff;
}

float EngineTestEffect::decodeTimeCode(unsigned char red, unsigned char green)
{
    // Inverse of timeCode up to its rounding: red 123 and green 1 give (123 + 256) / 100 = 3.79.
    return static_cast<float>(red + 256 * green) / 100.0f;
}

void EngineTestEffect::renderPass(float time, float step, float, int pass)
{
    // Runs before the update-pass check, so the callback gets the count of frames already
    // recorded.
    if (pass == PASS_COMPOSITE && afterFrame)
        afterFrame(static_cast<int>(frameTimes.size()));
    if (pass != PASS_UPDATE)
        return;
    frameTimes.push_back(time);
    if (beat.getCount(time) > 0)
        mFlash = 1.0f;
    // A beat's flash fades by 3 per second of step, whichever way time moves, and stops at 0.
    mFlash = std::max(0.0f, mFlash - 3.0f * std::fabs(step));
    const float dim = 1.0f - level.getValue(time);
    const kelmora::Vector3f wash = tint.getColor(time) * 0.3f;

    kelmora::Matrix4f identity;
    identity.setIdentity();
    // With identity projection and model-view, the strip's vertices are given directly in clip
    // space, from -1 to 1.
    display::setProjection(identity);
    display::ModelView view;
    view.apply();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    // Bands of colour drifting with the time, like a rendered scene's smooth gradients.
    const int bands = 24;
    glBegin(GL_QUAD_STRIP);
    // i runs up to bands inclusive, so 25 vertex pairs make 24 quads across the width.
    for (int i = 0; i <= bands; ++i) {
        const float u = static_cast<float>(i) / bands;
        const float x = u * 2.0f - 1.0f;
        const float phase = u * 6.2831853f + time;
        glColor3f(dim * (0.5f + 0.5f * std::sin(phase)) + mFlash + wash.x,
                  dim * (0.5f + 0.5f * std::sin(phase * 1.3f + 2.0f)) + wash.y, dim * 0.6f + wash.z);
        glVertex2f(x, -1.0f);
        glColor3f(dim * 0.2f + mFlash + wash.x, dim * (0.5f + 0.5f * std::cos(phase * 0.7f)) + wash.y,
                  dim * (0.5f + 0.5f * std::sin(phase + 1.0f)) + wash.z);
        glVertex2f(x, 1.0f);
    }
    glEnd();

    // The time code, exact to the byte: a scissored clear has no rasterisation to round.
    const display::WindowMode mode = mDisplay->getWindowMode();
    const int code = timeCode(time);
    glEnable(GL_SCISSOR_TEST);
    // GL's window origin is bottom-left, so the top-left block starts kTimeCodeSize below the
    // window height.
    glScissor(0, mode.height - kTimeCodeSize, kTimeCodeSize, kTimeCodeSize);
    glClearColor(static_cast<float>(code & 0xff) / 255.0f, static_cast<float>(code >> 8) / 255.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace zolvane::test
