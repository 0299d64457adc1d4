#include "zlv_commoneffect.h"

CommonEffect::CommonEffect() : mCommon(nullptr)
{
}

CommonEffect::~CommonEffect() = default;
