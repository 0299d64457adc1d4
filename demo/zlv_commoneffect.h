// Base of every demo effect but the blackboard itself: the pointer to the shared Common
// effect, set once by the program right after the effect is added.
#pragma once

#include <functional>

#include "qrn_effect.h"
#include "zlv_names.h"

class Common;

class CommonEffect : public quarnel::Effect {
public:
    CommonEffect();
    ~CommonEffect() override;

    void setCommon(Common* common) { mCommon = common; }
    Common* getCommon() const { return mCommon; }

protected:
    // For the end of a set-up: runs draw, an effect's geometry pass, into the geometry buffer,
    // where no one sees it (every frame clears it before the scenes draw), so that the GL makes
    // now what it would make in the first frame that draws so (its code for each shader and
    // state, its buffers) instead of at the start of the effect's section. The GL's switches,
    // the current vertex values, the target and the shared view stay as they were, and no
    // vertex or index buffer is left bound. Nothing without a geometry buffer.
    void drawUnseen(const std::function<void()>& draw);

    // Not owned; the engine keeps every effect for the life of the process.
    Common* mCommon;
};
