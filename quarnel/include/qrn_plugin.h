// Base of the animation tracks that an effect owns: each is saved in and loaded from the
// effect's script as one "plugin" tag, updated with the effect's local time, and shown as a
// strip of the effect's box on the timeline (its control).
#pragma once

#include <string>

#include "qrn_valuereader.h"

namespace zolvane {
namespace velloria {
class Control;
}
namespace xml {
class IteratorConst;
class Iterator;
}

namespace quarnel {

class PluginBase {
public:
    PluginBase();

    // The track's control, put into the effect's box; the effect keeps owning the track.
    virtual velloria::Control* getControl() = 0;
    // tag is a cursor on the track's "plugin" tag (tag->getChildren() walks its payload).
    // Loading appends to what the track holds already.
    virtual void load(const xml::IteratorConst& tag) = 0;
    // tag is a cursor on the freshly added "plugin" tag, which already carries "type" and
    // "name"; the track inserts its payload through tag.getChildren().
    virtual void save(const xml::Iterator& tag) = 0;
    // The box is now newWidth pixels wide. A positive oldWidth asks the track to keep its keys
    // at their times in seconds; otherwise they keep their place along the track.
    virtual void resize(float newWidth, float oldWidth);
    // Local time in seconds since the effect's start.
    virtual void update(float localTime);

    // "spline", "trigger", "camera" or "color": the "type" attribute of the "plugin" tag.
    const std::string& getType() const { return mType; }
    // The key of the "plugin" tag in the script, given by the effect.
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    // Reads the numbers of load, and notes the values that are not numbers for the effect.
    ValueReader& getReader() { return mReader; }

    // Timeline scale shared by the box, the tracks and the ruler.
    static constexpr float PIXELS_PER_SECOND = 10.0f;
    // Keyed tracks store key times as the fraction 0..1 of their width: a track whose area
    // starts at x1 and is width pixels wide covers 0.1 x width seconds from 10 x x1.
    static float timeToFraction(float localTime, float x1, float width);

protected:
    // Tracks are members of their effect and are never deleted through this base.
    ~PluginBase() = default;
    PluginBase(const PluginBase&) = default;
    PluginBase& operator=(const PluginBase&) = default;

    std::string mType;
    std::string mName;
    ValueReader mReader;
};

} // namespace quarnel
} // namespace zolvane
