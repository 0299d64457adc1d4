#include "zlv_programme.h"

#include "qrn_quarnel.h"
#include "zlv_common.h"
#include "zlv_clear.h"
#include "zlv_commoneffect.h"
#include "zlv_flash.h"

namespace {

// Registration and addition alternate class by class; the type key is also the name.
template <typename T>
void addEffect(quarnel::Quarnel& engine, const char* name, Common* common)
{
    engine.registerEffect<T>(name);
    if (auto* effect = static_cast<CommonEffect*>(engine.addEffect(name, name)))
        effect->setCommon(common);
}

} // namespace

Common* addProgramme(quarnel::Quarnel& engine)
{
    engine.registerEffect<Common>("common");
    Common* common = static_cast<Common*>(engine.addEffect("common", "Common"));
    addEffect<Clear>(engine, "Clear", common);
    addEffect<Flash>(engine, "Flash", common);
    return common;
}
