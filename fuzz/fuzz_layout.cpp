// Builds a control tree from a layout and a style document, styles and lays it out, and
// routes pointer and key events through it, without a display. The input is the layout
// text, a zero byte, the style text, a zero byte, then five bytes per event: kind, x and y
// (16 bits each). Malformed documents must end in a zolvane::Exception.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vlr_events.h"
#include "fuzz_input.h"
#include "vlr_registry.h"
#include "vlr_workspace.h"
#include "xml_parser.h"
#include "zlv_system.h"

using namespace zolvane;
using namespace zolvane::velloria;

namespace {

ControlRegistry& registry()
{
    static ControlRegistry instance;
    static bool registered = false;
    if (!registered) {
        instance.registerStandardTypes();
        registered = true;
    }
    return instance;
}

void styleAll(Control* control)
{
    for (uint32_t i = 0; i < control->getNumChildren(); ++i) {
        Control* child = control->getChild(i);
        child->applyStyle();
        styleAll(child);
    }
}

void route(Workspace& workspace, const uint8_t* data, size_t size)
{
    static const char* const kNames[] = {"mousedown", "mouseup", "mousemove",   "mousewheel",
                                         "keydown",   "keyup",   "keychardown", "context"};
    static const char* const kCommands[] = {"spline.add key", "spline.delete key", "spline.type.smooth",
                                            "spline.tangents.show", "spline.repeat.after.added"};
    for (int count = 0; size >= 5 && count < 64; ++count, data += 5, size -= 5) {
        Event event;
        event.name = kNames[data[0] % 8];
        event.button = (data[0] >> 3) % 3;
        event.key = 283 + (data[0] >> 3) % 12; // arrows to Delete and beyond
        event.position = kelmora::Vector2f(static_cast<float>(data[1] | (data[2] << 8)) - 1000.0f,
                                           static_cast<float>(data[3] | (data[4] << 8)) - 1000.0f);
        event.absolutePosition = event.position;
        event.wheelDelta = 1.0f;
        event.command = kCommands[data[1] % 5];
        workspace.handleEvent(event);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    registry();
    const std::string layout = fuzz::takeText(data, size);
    const std::string style = fuzz::takeText(data, size);
    try {
        xml::XmlParser document;
        document.parse(layout);
        auto workspace = std::make_unique<Workspace>();
        workspace->setArea(0, 0, 800, 600);
        if (!style.empty()) {
            auto styleDocument = std::make_unique<xml::XmlParser>();
            styleDocument->parse(style);
            workspace->setStyleDocument(styleDocument.release());
        }
        xml::IteratorConst element(&document, "workspace");
        while (++element)
            workspace->load(element);
        styleAll(workspace.get());
        route(*workspace, data, size);
    } catch (const Exception&) {
    }
    return 0;
}
