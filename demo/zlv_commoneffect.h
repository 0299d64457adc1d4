// Base of every demo effect but the blackboard itself: the pointer to the shared Common
// effect, set once by the program right after the effect is added.
#pragma once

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
    // Not owned; the engine keeps every effect for the life of the process.
    Common* mCommon;
};
