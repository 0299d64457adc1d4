// Value track: one float curve over the effect's span, edited with the spline editor.
#pragma once

#include "qrn_plugin.h"
#include "qrn_plugin_keys.h"
#include "vlr_spline.h"

namespace zolvane::quarnel {

class Spline : public PluginBase, public velloria::Spline {
public:
    Spline();
    ~Spline() override;
    using PluginBase::getType;

    velloria::Control* getControl() override { return this; }
    // Every "key" child, then every "attributes" child.
    void load(const xml::IteratorConst& tag) override;
    void save(const xml::Iterator& tag) override;
    void resize(float newWidth, float oldWidth) override;

    // The track's own control: it is never built from a layout.
    velloria::Control* create() override { return this; }
    // A layout element is read like a script's "plugin" tag.
    void load(xml::IteratorConst& element) override;
    // The curve at a local time (0 without keys).
    virtual float getValue(float localTime);
    // The editor's drawing, then the track's name.
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    TrackCurve& getCurve() { return mSpline; }

protected:
    TrackCurve mSpline;

private:
    // The word of a type or repeat attribute; one that is none of the three words is noted.
    const std::string& readWord(const xml::XmlTag& tag, const char* name, const char* const* words);
};

} // namespace zolvane::quarnel
