/*
 * Fills the engine with the demo's effects: the shared Common first, then one instance of each
 * effect class in a fixed order, each given the Common pointer. Common is registered under the
 * type key "common" and named "Common". Every other effect uses one string as both its type key
 * and its name.
 */
#include "zlv_programme.h"

#include "qrn_quarnel.h"
#include "zlv_common.h"
#include "zlv_city.h"
#include "zlv_clear.h"
#include "zlv_commoneffect.h"
#include "zlv_cube.h"
#include "zlv_end.h"
#include "zlv_flash.h"
#include "zlv_logo.h"
#include "zlv_neuro.h"
#include "zlv_sky.h"
#include "zlv_terrain.h"
#include "zlv_tunnel.h"
#include "zlv_water.h"
#include "zlv_zolvane.h"

namespace {

// Registration and addition alternate class by class; the type key is also the name.
template <typename T>
void addEffect(quarnel::Quarnel& engine, const char* name, Common* common)
{
    engine.registerEffect<T>(name);
    // When addEffect returns null the effect is skipped, and no Common is set.
    if (auto* effect = static_cast<CommonEffect*>(engine.addEffect(name, name)))
        effect->setCommon(common);
}

} // namespace

Common* addProgramme(quarnel::Quarnel& engine)
{
    engine.registerEffect<Common>("common");
    // Common is added before all other effects, because each of them receives this pointer.
    Common* common = static_cast<Common*>(engine.addEffect("common", "Common"));
    addEffect<Clear>(engine, "Clear", common);
    addEffect<Sky>(engine, "Sky", common);
    addEffect<Terrain>(engine, "Terrain", common);
    addEffect<Cube>(engine, "Cube", common);
    addEffect<City>(engine, "City", common);
    addEffect<Water>(engine, "Water", common);
    addEffect<Logo>(engine, "Logo", common);
    addEffect<Flash>(engine, "Flash", common);
    addEffect<Zolvane>(engine, "Zolvane", common);
    addEffect<End>(engine, "End", common);
    addEffect<Neuro>(engine, "Neuro", common);
    addEffect<Tunnel>(engine, "Tunnel", common);
    return common;
}
