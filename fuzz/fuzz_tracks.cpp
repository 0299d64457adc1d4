// Loads an effect script into one track of each kind, edits the tracks with routed pointer
// events and menu commands, plays them, and checks that saving is stable: what a saved script
// loads back to saves to the same text. The input is the script text, a zero byte, then five
// bytes per event: kind and button, x and y (16 bits each).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "qrn_camera.h"
#include "fuzz_input.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "qrn_trigger.h"
#include "vlr_container.h"
#include "vlr_events.h"
#include "vlr_workspace.h"
#include "xml_parser.h"
#include "zlv_system.h"

using namespace zolvane;

namespace {

// Every "plugin" tag goes to the track of its type.
void loadAll(quarnel::PluginBase* const* tracks, int count, const std::string& script)
{
    xml::XmlParser document;
    document.parse(script);
    for (int i = 0; i < count; ++i) {
        xml::IteratorConst plugins = static_cast<const xml::XmlParser&>(document).getChildren("plugin");
        while (++plugins)
            if (plugins->getAttribute("type") == tracks[i]->getType())
                tracks[i]->load(plugins);
    }
}

std::string saveAll(quarnel::PluginBase* const* tracks, int count)
{
    xml::XmlParser document;
    document.setName("effect");
    xml::Iterator children = document.getChildren();
    for (int i = 0; i < count; ++i) {
        xml::XmlTag plugin("plugin");
        plugin.setAttribute("type", tracks[i]->getType());
        children.insert(plugin);
        tracks[i]->save(children);
    }
    std::string text;
    document.write(text, "\t");
    return text;
}

// A box holding one track of each kind, in a workspace without a display.
struct Box {
    velloria::Workspace workspace;
    velloria::Container* box = new velloria::Container();
    quarnel::Spline* spline = new quarnel::Spline();
    quarnel::Trigger* trigger = new quarnel::Trigger();
    quarnel::Camera* camera = new quarnel::Camera();
    quarnel::Color* color = new quarnel::Color();
    quarnel::PluginBase* tracks[4] = {spline, trigger, camera, color};
    velloria::Control* controls[4] = {spline, trigger, camera, color};

    Box()
    {
        workspace.setArea(0, 0, 800, 600);
        box->setArea(0, 0, 400, 200);
        workspace.addControl(box, -1);
        float y = 0.0f;
        for (velloria::Control* control : controls) {
            box->addControl(control, -1);
            const float height = control->getArea().getHeight();
            control->setArea(0.0f, y, 100.0f, y + height);
            y += height;
        }
    }
    void resize(float width, float oldWidth)
    {
        for (quarnel::PluginBase* track : tracks)
            track->resize(width, oldWidth);
    }
};

void route(Box& box, const uint8_t* data, size_t size)
{
    static const char* const kNames[] = {"mousedown", "mouseup", "mousemove", "context"};
    static const char* const kCommands[] = {"trigger.adjust",   "context.delete", "context.delete this and forward",
                                            "context.add",      "context.edit",   "spline.add key",
                                            "spline.delete key"};
    for (int count = 0; size >= 5 && count < 64; ++count, data += 5, size -= 5) {
        velloria::Event event;
        event.name = kNames[data[0] % 4];
        event.button = (data[0] >> 2) % 2;
        event.doubleClick = (data[0] & 0x10) != 0;
        event.modifiers = (data[0] & 0x20) ? 1 : 0;
        event.position = kelmora::Vector2f(static_cast<float>(data[1] | (data[2] << 8)) / 64.0f - 100.0f,
                                           static_cast<float>(data[3] | (data[4] << 8)) / 128.0f - 50.0f);
        event.absolutePosition = event.position;
        event.movement = kelmora::Vector2f(static_cast<float>(static_cast<int8_t>(data[1])), 0.0f);
        event.command = kCommands[data[3] % 7];
        if (event.name == "context") {
            // A menu choice reaches the track whose menu it was.
            box.controls[data[1] % 4]->handleEvent(event);
        } else {
            box.workspace.handleEvent(event);
        }
    }
}

std::string resave(const std::string& script, int count)
{
    Box box;
    loadAll(box.tracks, count, script);
    return saveAll(box.tracks, count);
}

} // namespace

// The tracks' messages on standard output would only slow the fuzzer down.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::freopen("/dev/null", "w", stdout))
        std::perror("stdout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script = fuzz::takeText(data, size);
    std::string saved;
    try {
        Box box;
        loadAll(box.tracks, 4, script);
        box.resize(200.0f, -1.0f);
        box.resize(400.0f, 200.0f);
        route(box, data, size);
        for (float t : {-5.0f, 0.0f, 0.5f, 3.25f, 12.0f, 1e6f, 2.0f}) {
            for (quarnel::PluginBase* track : box.tracks)
                track->update(t);
            box.spline->getValue(t);
            box.trigger->getCount(t);
            box.camera->getMatrix(t);
            box.camera->getViewMatrix(t);
            box.camera->getTarget();
            box.color->getColor(t);
        }
        saved = saveAll(box.tracks, 4);
    } catch (const Exception&) {
        return 0;
    }
    // A saved script loads back to itself. (The first reload may still add what loading
    // creates, such as a trigger's default action.)
    const std::string once = resave(saved, 4);
    if (resave(once, 4) != once)
        std::abort();
    return 0;
}
