/*
 * Keeps a list of named options and turns left-button clicks on their rows into a selection or a
 * toggle. In single mode mSelected is the one marked option and the options' checked flags are not
 * consulted when drawing; in multiple mode each option's own flag is flipped and drawn. Rows are
 * one font height tall from the control's top, and handleEvent and draw step by that same height,
 * so hits match the drawn rows. Checkbox is the same control started in multiple mode.
 */
#include "vlr_radiobutton.h"

#include "vlr_events.h"
#include "vlr_render.h"
#include "vlr_xmlutil.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector4f;

RadioButton::RadioButton() : mMultiple(false), mSelected(-1), mHoverItem(-1), mPressed(-1)
{
    mType = "radiobutton";
    mId = "radiobutton";
    setColors(PART_BACK, STATE_BORDER, Vector4f(0, 0, 0, 0.7f), Vector4f(0, 0, 0, 0.9f));
    setColors(PART_BACK, STATE_COLOR, Vector4f(0.9f, 0.9f, 0.9f, 1), Vector4f(0.87f, 0.87f, 0.87f, 1));
    setColors(PART_BACK, STATE_HIGHLIGHT, Vector4f(0.63f, 0.63f, 0.61f, 1), Vector4f(0.53f, 0.53f, 0.51f, 1));
    setColors(PART_BACK, STATE_PUSHED, Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(1, 1, 1, 1), getColors(PART_TEXT, STATE_COLOR).second);
    setColors(PART_TEXT, STATE_HIGHLIGHT, Vector4f(1, 1, 0.61f, 1), getColors(PART_TEXT, STATE_HIGHLIGHT).second);
}

RadioButton::~RadioButton() = default;

Control* RadioButton::create()
{
    return new RadioButton();
}

void RadioButton::load(xml::IteratorConst& element)
{
    Control::load(element);
    xml::IteratorConst option = element.getChildren("option");
    while (++option) {
        const xml::XmlNode* node = &*option;
        // Only element children become options, and checked is set only by the exact text "true".
        if (isElement(node))
            addOption(node->getAttribute("name"), node->getAttribute("checked") == "true");
    }
}

void RadioButton::setMultiple()
{
    mMultiple = true;
}

void RadioButton::setSingle()
{
    mMultiple = false;
}

std::string RadioButton::getSelected()
{
    // Covers -1, no selection, as well as an index left past the end by clearOptions.
    if (mSelected < 0 || mSelected >= static_cast<int>(mOptions.size()))
        return std::string();
    return mOptions[static_cast<size_t>(mSelected)].name;
}

void RadioButton::setChecked(std::string name, bool checked)
{
    if (mMultiple) {
        for (Option& option : mOptions)
            if (option.name == name)
                option.checked = checked;
        return;
    }
    mSelected = -1;
    for (size_t i = 0; i < mOptions.size(); ++i)
        if (mOptions[i].name == name)
            mSelected = static_cast<int>(i);
}

bool RadioButton::isChecked(std::string name)
{
    // Returns the flag of the first option of that name; in single mode this is the stored flag,
    // not whether the option is the selection.
    for (const Option& option : mOptions)
        if (option.name == name)
            return option.checked;
    return false;
}

void RadioButton::addOption(std::string name, bool checked)
{
    // Duplicate names are kept as separate options.
    mOptions.push_back(Option{name, checked});
    // In single mode each checked option added becomes the selection, so loading "a" checked and
    // then "b" checked leaves "b" selected.
    if (checked)
        setChecked(name, true);
}

void RadioButton::clearOptions()
{
    mOptions.clear();
}

Rectf RadioButton::getRow(int index)
{
    Render* render = getRender();
    // Without a renderer every row is zero high.
    const float h = render ? render->getFontHeight() : 0.0f;
    // Example: with a font 16 high, row 2 spans y 32 to 48.
    return Rectf(0.0f, static_cast<float>(index) * h, getArea().getWidth(), static_cast<float>(index + 1) * h);
}

int RadioButton::handleEvent(Event& event)
{
    // The base handling runs first and its result is returned unchanged; the row handling below
    // never consumes the event.
    const int result = Control::handleEvent(event);
    // Cleared on every event, so any event that is not a mouse move over a row, a press included,
    // drops the highlight.
    mHoverItem = -1;
    for (int i = 0; i < static_cast<int>(mOptions.size()); ++i) {
        if (!getRow(i).contains(event.position))
            continue;
        if (event.name == "mousemove") {
            mHoverItem = i;
        } else if (event.name == "mousedown" && event.button == 0) {
            mPressed = i;
        } else if (event.name == "mouseup" && event.button == 0 && mPressed == i) {
            // Set in multiple mode too, although draw marks options there by their flags.
            mSelected = i;
            mPressed = -1;
            if (mMultiple) {
                Option& option = mOptions[static_cast<size_t>(i)];
                option.checked = !option.checked;
                notify(option.checked ? NOTIFY_CHECKED : NOTIFY_UNCHECKED);
            } else {
                notify(NOTIFY_RADIO_CHANGED);
            }
        }
    }
    return result;
}

void RadioButton::draw(Rectf own, Rectf, Rectf)
{
    Render* render = getRender();
    if (!render)
        return;
    const float h = render->getFontHeight();
    render->setTextAlign(0);
    for (int i = 0; i < static_cast<int>(mOptions.size()); ++i) {
        const Option& option = mOptions[static_cast<size_t>(i)];
        const float top = own.y1 + static_cast<float>(i) * h;
        // A square one row high; each grow below shrinks it on every side. Example: with h 16 the
        // border is 10 wide, the fill 8 and the mark 4.
        Rectf box(own.x1, top, own.x1 + h, top + h);
        box.grow(-3.0f);
        auto shape = [&](const Rectf& r) {
            if (mMultiple)
                render->fillRect(r, 0);
            else
                render->fillEllipse(r, -1, 0.0f);
        };
        useColors(PART_BACK, STATE_BORDER);
        shape(box);
        box.grow(-1.0f);
        useColors(PART_BACK, i == mHoverItem ? STATE_HIGHLIGHT : STATE_COLOR);
        shape(box);
        const bool marked = mMultiple ? option.checked : i == mSelected;
        if (marked) {
            box.grow(-2.0f);
            useColors(PART_BACK, STATE_PUSHED);
            shape(box);
        }
        const int textState = i == mHoverItem ? STATE_HIGHLIGHT : STATE_COLOR;
        render->setColors(getColors(PART_TEXT, textState).first, Render::NONE);
        // Text starts one row height to the right of the box, at the row's middle.
        render->drawText(option.name, own.x1 + h, top + h / 2.0f);
    }
}

Checkbox::Checkbox()
{
    mType = "checkbox";
    mId = "checkbox";
    setMultiple();
}

Checkbox::~Checkbox() = default;

Control* Checkbox::create()
{
    return new Checkbox();
}

} // namespace zolvane::velloria
