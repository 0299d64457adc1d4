/*
 * Runs the loading phase. initEffects sets up each active effect, then restores every GPU resource
 * still disposed, then fades the loading screen out. Progress goes through progress(), which
 * stores the fraction and runs one display frame per call. While mLoading is set, Quarnel::onDraw
 * draws drawLoadingScreen instead of the demo, lighting three rings from mProgress. Effect set-up
 * fills the first half of the bar and resources the second. When a stop is requested or runFrame
 * returns false, progress returns false and initEffects returns false at once, leaving mLoading
 * set.
 */
#include "qrn_loading.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_glerror.h"
#include "dis_resource.h"
#include "qrn_quarnel.h"

namespace zolvane::quarnel {

namespace {

constexpr int kRingSteps = 1000;
constexpr float kFullTurn = 6.2831855f;
constexpr float kFadeSeconds = 1.0f;

} // namespace

// Starting far in the past makes the first update redraw at once.
SetupEffectProgressUpdate::SetupEffectProgressUpdate(display::DisplayGL* display, Quarnel* engine, float from, float to)
    : mDisplay(display), mEngine(engine), mFrom(from), mTo(to), mLastRedraw(-1000.0f)
{
}

void SetupEffectProgressUpdate::update(float fraction)
{
    // With from 0.1, to 0.2 and an effect halfway done, p is 0.15.
    const float p = mFrom + (mTo - mFrom) * fraction;
    const float now = mDisplay->getTime();
    // At most one frame per second of display time is run. Cancellation is noticed only on those
    // frames.
    if (now - mLastRedraw > 1.0f) {
        mLastRedraw = now;
        if (!mEngine->progress(p))
            throw UserCancelledException();
    }
}

float loadingRingFill(int ring, float progress)
{
    // At progress 0.5, q is 1.5: ring 0 is clamped to 1, ring 2 gets 0.5 and ring 1 gets -0.5. A
    // negative fill lights nothing, since u is never below 0.
    float q = 3.0f * progress;
    if (ring == 1)
        q -= 2.0f;
    else if (ring == 2)
        q -= 1.0f;
    return q > 1.0f ? 1.0f : q;
}

bool Quarnel::progress(float fraction)
{
    mProgress = fraction;
    // A stop signal cancels the loading as closing the window does. One frame shows the step:
    // the swap puts it on screen, and a second would only repeat it.
    return !isStopRequested() && mDisplay->runFrame();
}

bool Quarnel::isStillWaiting(display::Resource* resource) const
{
    // A resource still waits only while the display still holds it and it is still disposed.
    return mDisplay->getResources().count(resource) != 0 && resource->isDisposed();
}

bool Quarnel::initEffects()
{
    mLoading = true;
    mFade = 1.0f;

    const size_t count = mEffects.size();
    for (size_t i = 0; i < count; ++i) {
        Effect* effect = mEffects[i];
        if (effect->isInactive())
            continue;
        // Shares are divided by the count including inactive effects. With 4 effects, effect 1
        // reports from 0.125 to 0.25, and an inactive one leaves its share unreported.
        const float n = static_cast<float>(count);
        SetupEffectProgressUpdate reporter(mDisplay, this, static_cast<float>(i) / n * 0.5f,
                                           static_cast<float>(i + 1) / n * 0.5f);
        try {
            effect->setupWithProgress(reporter);
        } catch (const UserCancelledException&) {
            return false;
        }
        // Marked so that onDraw does not call setup on it again.
        effect->setSetUp(true);
    }
    if (!progress(0.5f))
        return false;

    // Only the resources not yet on the GPU are work, and only they take a step of the second
    // half. Restoring may create further resources; the walk covers those waiting now.
    std::vector<display::Resource*> waiting;
    // A snapshot of the resources disposed at this point.
    for (display::Resource* resource : mDisplay->getResources())
        if (resource->isDisposed())
            waiting.push_back(resource);
    const float total = static_cast<float>(waiting.size());
    for (size_t k = 0; k < waiting.size(); ++k) {
        display::Resource* resource = waiting[k];
        // Restoring an earlier one may have restored or released this one.
        if (!isStillWaiting(resource))
            continue;
        // With 8 waiting resources, resource 2 shows 0.625. With none, the loop never runs, so
        // there is no division by zero.
        if (!progress(static_cast<float>(k) / total * 0.5f + 0.5f))
            return false;
        // So may the step's frame: Alt+Enter there disposes and restores every resource.
        if (!isStillWaiting(resource))
            continue;
        resource->restoreResource();
        display::checkGLError(__FILE__, __LINE__, "Checking status");
    }
    if (!progress(1.0f))
        return false;

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.01f, 0.01f, 0.01f);
    const float t0 = mDisplay->getTime();
    float t;
    do {
        t = mDisplay->getTime();
        // mFade follows a quarter cosine from 1 down to 0: after half a second it is about 0.707.
        // The last pass samples t at or past the end, so its value is at most 0.
        mFade = std::cos((t - t0) * 1.5707964f / kFadeSeconds);
        if (!progress(1.0f))
            return false;
    } while (t < t0 + kFadeSeconds);
    glDisable(GL_BLEND);
    // Only now does onDraw stop drawing this screen and render the demo.
    mLoading = false;
    return true;
}

void Quarnel::drawLoadingScreen()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    display::ModelView view;
    view.apply();
    display::resetProjection();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    const display::WindowMode mode = mDisplay->getWindowMode();
    // Scales x by height/width so the rings stay round: 1920x1080 gives 0.5625. A zero width falls
    // back to 1.
    const float a = mode.width != 0 ? static_cast<float>(mode.height) / static_cast<float>(mode.width) : 1.0f;
    for (int ring = 0; ring < 3; ++ring) {
        const float q = loadingRingFill(ring, mProgress);
        // Centres are at -0.26, 0 and 0.26. The middle ring is full size and the side rings 0.7.
        const float centre = static_cast<float>(ring - 1) * 0.26f;
        const float scale = ring == 1 ? 1.0f : 0.7f;
        glBegin(GL_QUAD_STRIP);
        for (int band = 0; band < 2; ++band) {
            const float inner = 0.2f * scale;
            // Each band pairs the 0.2 inner radius with an outer radius of 0.3, then 0.185, both
            // scaled.
            const float outer = (band == 0 ? 0.3f : 0.185f) * scale;
            for (int k = 0; k < kRingSteps; ++k) {
                const float u = static_cast<float>(k) / static_cast<float>(kRingSteps - 1);
                // A step is lit when its position u around the ring is within the fill q.
                if (q >= u)
                    if (ring == 1)
                        glColor4f(1.0f, 0.9f, 0.6f, mFade);
                    else
                        glColor4f(0.2f, 0.2f, 0.2f, mFade);
                else
                    glColor4f(0.1f, 0.1f, 0.1f, mFade);
                const float w = u * kFullTurn;
                glVertex2f(centre + std::sin(w) * inner * a, std::cos(w) * inner);
                // The outer vertex is black, so each segment shades from its colour toward the
                // edge. Under GL_SRC_ALPHA, GL_ONE blending, alpha mFade fades the whole ring.
                glColor4f(0.0f, 0.0f, 0.0f, mFade);
                glVertex2f(centre + std::sin(w) * outer * a, std::cos(w) * outer);
            }
        }
        glEnd();
    }
    glDisable(GL_BLEND);
    display::checkGLError(__FILE__, __LINE__, "drawLoadingScreen");
}

} // namespace zolvane::quarnel
