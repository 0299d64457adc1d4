/*
 * Draws the flashes as one blended white quad over the whole screen in the composite pass; the
 * state changes made before the pass check happen in every pass.
 */
#include "zlv_flash.h"

#include <GL/glew.h>

#include "dis_draw.h"
#include "km_vector2.h"

Flash::Flash() = default;

Flash::~Flash() = default;

void Flash::setup()
{
}

float Flash::getAlpha(float fraction)
{
    float a = 0.5f - 26.0f * fraction;
    // Example: at fraction 0.03, a is -0.28; one step lifts it to 0.22, giving an alpha of 0.66.
    for (int flash = 1; flash < 4 && a < 0.0f; ++flash)
        a += 0.5f;
    return 3.0f * a;
}

void Flash::renderPass(float, float, float fraction, int pass)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    display::resetProjection();
    if (pass != PASS_COMPOSITE)
        return;

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::setColorAlpha(kelmora::Vector3f(1.0f, 1.0f, 1.0f), getAlpha(fraction));
    glBegin(GL_QUADS);
    display::emitVertex2(kelmora::Vector2f(-1.0f, -1.0f));
    display::emitVertex2(kelmora::Vector2f(1.0f, -1.0f));
    display::emitVertex2(kelmora::Vector2f(1.0f, 1.0f));
    display::emitVertex2(kelmora::Vector2f(-1.0f, 1.0f));
    glEnd();
}
