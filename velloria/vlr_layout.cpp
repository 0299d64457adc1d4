// Building controls from layout elements and files.
#include <string>

#include "am_archivemanager.h"
#include "vlr_control.h"
#include "vlr_flow.h"
#include "vlr_registry.h"
#include "vlr_xmlutil.h"
#include "xml_parser.h"
#include "zlv_system.h"

namespace zolvane::velloria {

void Control::load(xml::IteratorConst& element)
{
    // Visible unless hidden is "true" or visible is "false"; either one hides the control.
    const xml::XmlNode* node = &*element;
    mId = node->getAttribute("id");
    mVisible = true;
    if (node->getAttribute("hidden") == "true")
        mVisible = false;
    if (node->getAttribute("visible") == "false")
        mVisible = false;

    xml::IteratorConst group = element.getChildren("child");
    // The iterator starts before the first match; each increment steps to the next match and tests
    // false past the last one. Every element inside each "child" element becomes a child control,
    // named by its tag.
    while (++group) {
        if (!isElement(&*group))
            continue;
        xml::IteratorConst item = group.getChildren();
        while (++item)
            if (isElement(&*item))
                loadChildren(item);
    }

    // Without an "area" element the control fills its parent.
    setMaximized(true);
    xml::IteratorConst area = element.getChildren("area");
    while (++area) {
        const xml::XmlNode* a = &*area;
        if (!isElement(a))
            continue;
        const float x = a->getAttributeFloat("x");
        const float y = a->getAttributeFloat("y");
        // The two spellings add up: width "50" together with w "10" gives 60.
        const float width = a->getAttributeFloat("width") + a->getAttributeFloat("w");
        const float height = a->getAttributeFloat("height") + a->getAttributeFloat("h");
        // Maximized only when this area says so; with several area elements the last one sets both
        // the flag and the rectangle.
        setMaximized(a->getAttribute("maximized") == "true");
        setArea(x, y, x + width, y + height);
    }
}

void Control::loadChildren(xml::IteratorConst& element)
{
    const xml::XmlNode* node = &*element;
    const std::string& tag = node->getName();
    ZLV_LOG("log", "app", "Creating control: %s.", tag.c_str());
    // An unknown tag is logged and skipped, and the rest of the layout still loads.
    Control* child = ControlRegistry::createControl(tag);
    if (!child) {
        ZLV_LOG("log", "app", " -> Control type '%s' not found", tag.c_str());
        return;
    }
    // Added before its own load, so the child already belongs to this control while it loads; a
    // Menu's override sends it into the menu's frame.
    addControl(child, -1);
    child->setStyleClass(node->getAttribute("class"));
    child->load(element);

    // Only flows read "size" and "percent" from the child's area elements. A Menu is a Flow, but
    // its type is "menu", so it stops here.
    if (mType != "flow")
        return;
    Flow* flow = dynamic_cast<Flow*>(this);
    if (!flow)
        return;
    xml::IteratorConst area = element.getChildren("area");
    while (++area) {
        const xml::XmlNode* a = &*area;
        if (!isElement(a))
            continue;
        if (!a->getAttribute("size").empty())
            flow->setSize(child, a->getAttributeFloat("size"));
        // Read after size, so a child that has both ends up weighted by percent.
        if (!a->getAttribute("percent").empty())
            flow->setPercent(child, a->getAttributeFloat("percent"));
    }
}

void Control::loadFile(const std::string& path, am::ArchiveManager* archives)
{
    // Without archives there is nothing to read the file from: it is missing.
    const am::ReadResult read = archives ? archives->readFile(path, am::kXmlReadLimit) : am::ReadResult::missing(path);
    const am::File file = read.require("Could not find the file '%s'.", path.c_str());
    xml::XmlParser document;
    try {
        document.parse(reinterpret_cast<const char*>(file->getData()), static_cast<size_t>(file->getSize()));
    } catch (const Exception& error) {
        // Parse errors are passed to throwForFile together with the path.
        throwForFile(path, error);
    }
    if (document.getName() != "velloria")
        throw Exception("Root tag must be <velloria>!");
    const std::string type = getType();
    xml::IteratorConst element(&document);
    // Every top-level element must carry this control's type name. Each one is loaded onto this
    // same control in turn, so later ones add more children and override attributes.
    while (++element) {
        const xml::XmlNode* node = &*element;
        if (!isElement(node))
            continue;
        if (node->getName() != type) {
            throw Exception("Root tag of '%s' does not match control type '%s'!", node->getName().c_str(),
                            type.c_str());
        }
        load(element);
    }
}

} // namespace zolvane::velloria
