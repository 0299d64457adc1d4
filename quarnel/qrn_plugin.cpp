/*
 * Default plugin behaviour: resize and update do nothing, and a helper maps a local time to a
 * fraction.
 */
#include "qrn_plugin.h"

namespace zolvane::quarnel {

PluginBase::PluginBase() = default;

void PluginBase::resize(float, float)
{
}

void PluginBase::update(float)
{
}

float PluginBase::timeToFraction(float localTime, float x1, float width)
{
    return (localTime - PIXELS_PER_SECOND * x1) / (width / PIXELS_PER_SECOND);
}

} // namespace zolvane::quarnel
