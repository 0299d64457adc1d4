// A one-line field showing the selected option, with a triangle at its right end. A press
// opens the option list directly below the field, exactly as wide; choosing another option
// shows it and notifies NOTIFY_SELECTION_CHANGED.
#pragma once

#include <string>

#include "vlr_contextmenu.h"
#include "vlr_control.h"

namespace zolvane::velloria {

class Dropdown : public Control {
public:
    Dropdown();
    // Closes the option list first when it is the open pop-up.
    ~Dropdown() override;
    Control* create() override;
    // The common attributes, then one option per "option" element ("name", "id"); the shown
    // option is the last one marked "default", else the first.
    void load(xml::IteratorConst& element) override;
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    // Empties the list and the shown name; the selected index stays.
    virtual void clearOptions();
    virtual void addOption(std::string name, std::string id);
    // A negative index, or the selected one, also changes the shown name.
    virtual void setOptionName(std::string name, int index);
    virtual std::string getSelectedName();
    // Shows the name whether or not an option has it; the index of the option, -1 when none.
    virtual int selectOption(std::string name);
    // Empty when the selected index names no option.
    virtual std::string getSelectedId();
    virtual int getSelectedIndex();
    // The index only: the shown name and the list stay.
    virtual void setSelectedIndex(int index);

    Context& getList() { return mMenu; }

private:
    int mSelectedIndex;
    Context mMenu;
};

} // namespace zolvane::velloria
