// Four quick white flashes over the composite at the start of the effect's span, each one
// 1/52 of the span long. While active it also turns off the depth test and culling and loads
// the identity projection in every pass, which the effects after it find in place.
#pragma once

#include "zlv_commoneffect.h"

class Flash : public CommonEffect {
public:
    Flash();
    ~Flash() override;

    void setup() override;
    void renderPass(float localTime, float timeStep, float fraction, int pass) override;

    // Opacity of the white quad at a fraction of the span: 1.5 falling to 0 over each of
    // the four flashes (above 1 the quad is fully white), negative after them.
    static float getAlpha(float fraction);
};
