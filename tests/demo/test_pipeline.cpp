/*
 * Checks two functions that need no GL: Clear::getGlowSize, which quarters each side of the
 * window, and Flash::getAlpha over a fraction of the flash's span.
 */
#include <gtest/gtest.h>

#include "zlv_clear.h"
#include "zlv_flash.h"

namespace {

TEST(ClearTest, GlowTargetsAreAQuarterOfTheWindowTruncatedAndAtLeastOnePixel)
{
    struct Case {
        int width, height, glowWidth, glowHeight;
    };
    // Each side divided by four, truncated, at least 1: 1366 gives 341, 7 gives 1, and 3 gives 0,
    // clamped to 1.
    const Case cases[] = {
        {1280, 720, 320, 180}, {1366, 768, 341, 192}, {320, 180, 80, 45}, {7, 3, 1, 1},
        {8, 4, 2, 1},          {3, 720, 1, 180},      {1280, 1, 320, 1},  {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const Clear::Size glow = Clear::getGlowSize(c.width, c.height);
        EXPECT_EQ(glow.width, c.glowWidth) << c.width << "x" << c.height;
        EXPECT_EQ(glow.height, c.glowHeight) << c.width << "x" << c.height;
    }
}

TEST(FlashTest, AlphaFallsFromFullWhiteOverEachOfFourFlashes)
{
    struct Case {
        float fraction, alpha;
    };
    // Four flashes of 1/52 each, alpha falling from 1.5 to 0 at 78 per unit: at 1/104 it is 0.75;
    // past the fourth the last ramp continues, 1.5 - 78 * (0.5 - 3/52) = -33 at 0.5 and -72 at 1.
    const float flash = 1.0f / 52.0f;
    const Case cases[] = {
        {0.0f, 1.5f},         {1.0f / 104.0f, 0.75f}, {flash, 0.0f},  {2.0f * flash + 1.0f / 104.0f, 0.75f},
        {4.0f * flash, 0.0f}, {0.5f, -33.0f},         {1.0f, -72.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Flash::getAlpha(c.fraction), c.alpha, 1e-4f) << "f = " << c.fraction;

    // Just past the end of a flash the next one starts at full white again.
    for (int k = 1; k < 4; ++k) {
        const float alpha = Flash::getAlpha(k * flash + 1e-5f);
        EXPECT_LT(alpha, 1.5f) << k;
        EXPECT_GT(alpha, 1.49f) << k;
    }
    // After the fourth flash the quad stays transparent.
    EXPECT_LT(Flash::getAlpha(4.0f * flash + 1e-5f), 0.0f);
}

} // namespace
