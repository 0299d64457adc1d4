// Shared by the track tests: a timeline box on a GUI that holds tracks at its left edge as an
// effect's box does, pointer helpers in track coordinates, and script round trips.
#pragma once

#include "qrn_plugin.h"

#include "ts_gui.h"
#include "vlr_container.h"
#include "vlr_events.h"
#include "xml_parser.h"

#include <string>

namespace zolvane::test {

// The script of one effect holding only this track, written as the engine writes it.
inline std::string trackScript(quarnel::PluginBase& track)
{
    xml::XmlParser document;
    document.setName("effect");
    xml::Iterator children = document.getChildren();
    xml::XmlTag plugin("plugin");
    plugin.setAttribute("type", track.getType());
    plugin.setAttribute("name", track.getName());
    children.insert(plugin);
    track.save(children);
    std::string text;
    document.write(text, "\t");
    return text;
}

// Hands every "plugin" tag named like the track to its load, as the engine does.
inline void loadTrack(quarnel::PluginBase& track, const std::string& script)
{
    xml::XmlParser document;
    document.parse(script);
    xml::IteratorConst plugins = static_cast<const xml::XmlParser&>(document).getChildren("plugin");
    while (++plugins)
        if (plugins->getAttribute("name") == track.getName())
            track.load(plugins);
}

// A script of one track of that name with the given payload.
inline std::string scriptWith(const std::string& name, const std::string& payload)
{
    return "<effect><plugin type=\"x\" name=\"" + name + "\">" + payload + "</plugin></effect>";
}

// The box owns the track from now on. It stands at (0, y) with the given width, laid out
// as an effect lays out its tracks.
template <typename Track>
Track* placeTrack(velloria::Control* box, Track* track, float y, float width)
{
    box->addControl(track, -1);
    const kelmora::Rectf area = track->getArea();
    track->setArea(0.0f, y, area.getWidth(), y + area.getHeight());
    track->resize(width, -1.0f);
    return track;
}

// A box at (100, 50) on an 800 x 600 fake display, beside what the layout holds; tracks are
// stacked from its top.
class TrackBench {
public:
    explicit TrackBench(const std::string& layout = "<child/>")
    {
        gui.load(layout);
        box = new velloria::Container();
        box->setArea(100.0f, 50.0f, 700.0f, 450.0f);
        gui.gui().addControl(box);
    }

    template <typename Track>
    Track* add(Track* track, float y, float width)
    {
        return placeTrack(box, track, y, width);
    }

    // A point given in a control's own coordinates, in window coordinates.
    static kelmora::Vector2f at(velloria::Control* control, float x, float y)
    {
        return velloria::topLeft(control->getAbsoluteArea()) + kelmora::Vector2f(x, y);
    }

    void move(velloria::Control* control, float x, float y)
    {
        const kelmora::Vector2f p = at(control, x, y);
        gui.mouseMove(p.x, p.y);
    }
    void press(velloria::Control* control, float x, float y, int button = 0, bool doubleClick = false)
    {
        const kelmora::Vector2f p = at(control, x, y);
        gui.mouseDown(p.x, p.y, button, doubleClick);
    }
    void release(velloria::Control* control, float x, float y, int button = 0)
    {
        const kelmora::Vector2f p = at(control, x, y);
        gui.mouseUp(p.x, p.y, button);
    }
    // A pointer move with modifier keys held, into the workspace as the root would send it.
    void moveHolding(velloria::Control* control, float x, float y, int modifiers)
    {
        const kelmora::Vector2f p = at(control, x, y);
        velloria::Event event;
        event.name = "mousemove";
        event.movement = mLast - p;
        event.position = event.absolutePosition = p;
        event.modifiers = modifiers;
        mLast = p;
        gui.workspace().handleEvent(event);
    }
    void startHolding(velloria::Control* control, float x, float y) { mLast = at(control, x, y); }
    // A menu choice as the pop-up delivers it to its owner, which then closes the pop-up.
    static int command(velloria::Control* control, const std::string& text)
    {
        velloria::Event event;
        event.name = "context";
        event.command = text;
        const int result = control->handleEvent(event);
        control->closePopup();
        return result;
    }

    GuiHarness gui;
    velloria::Container* box;

private:
    kelmora::Vector2f mLast;
};

} // namespace zolvane::test
