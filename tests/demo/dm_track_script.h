// Script texts for the effects' tracks: one constant key per track, applied with the
// effect's own script reader.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "km_vector3.h"
#include "qrn_effect.h"

namespace zolvane::test {

inline std::string colorTrack(const std::string& name, float r, float g, float b)
{
    return "<plugin type=\"color\" name=\"" + name + "\"><key time=\"0\" r=\"" + std::to_string(r) + "\" g=\"" +
           std::to_string(g) + "\" b=\"" + std::to_string(b) + "\"/></plugin>";
}

// The value as the script writes it ("0.5", "nan", "1e30").
inline std::string valueTrack(const std::string& name, const std::string& value)
{
    return "<plugin type=\"spline\" name=\"" + name + "\"><key time=\"0\" value=\"" + value + "\"/></plugin>";
}

// A camera at the position looking down -z.
inline std::string cameraTrack(const std::string& name, const kelmora::Vector3f& position)
{
    return "<plugin type=\"camera\" name=\"" + name + "\"><key time=\"0\" v0=\"" + std::to_string(position.x) +
           "\" v1=\"" + std::to_string(position.y) + "\" v2=\"" + std::to_string(position.z) +
           "\" v3=\"0\" v4=\"0\" v5=\"0\" v6=\"1\"/></plugin>";
}

// Goes off at start (seconds of local time), then every delay seconds, repeat times.
inline std::string triggerTrack(const std::string& name, float start, float delay, int repeat)
{
    return "<plugin type=\"trigger\" name=\"" + name + "\"><action start=\"" + std::to_string(start) + "\" delay=\"" +
           std::to_string(delay) + "\" repeat=\"" + std::to_string(repeat) + "\"/></plugin>";
}

inline void applyScript(quarnel::Effect& effect, const std::string& plugins)
{
    const std::string script = "<effect>" + plugins + "</effect>";
    ASSERT_TRUE(effect.readScript(script.data(), script.size()));
}

} // namespace zolvane::test
