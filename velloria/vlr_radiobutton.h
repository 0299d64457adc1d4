// A vertical list of named options, one per text row. Single mode: one option is the
// selection (round marks). Multiple mode: every option is a toggle (square marks).
#pragma once

#include <string>
#include <vector>

#include "vlr_control.h"

namespace zolvane::velloria {

class RadioButton : public Control {
public:
    struct Option {
        std::string name;
        bool checked;
    };

    RadioButton();
    ~RadioButton() override;
    Control* create() override;
    // The common attributes, then one option per "option" element ("name", "checked").
    void load(xml::IteratorConst& element) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    virtual void setMultiple();
    virtual void setSingle();
    // The name of the selected option; empty when none.
    virtual std::string getSelected();
    // Multiple mode: sets the flag of every option of that name. Single mode: the last option
    // of that name becomes the selection, whatever checked says (none: no selection).
    virtual void setChecked(std::string name, bool checked);
    virtual bool isChecked(std::string name);
    virtual void addOption(std::string name, bool checked);
    virtual void clearOptions();

    bool isMultiple() const { return mMultiple; }
    const std::vector<Option>& getOptions() const { return mOptions; }
    int getSelectedIndex() const { return mSelected; }
    int getHoverItem() const { return mHoverItem; }
    // Row i in local coordinates: one font height per row, the control's full width.
    kelmora::Rectf getRow(int index);

protected:
    bool mMultiple;
    std::vector<Option> mOptions;
    int mSelected;
    int mHoverItem;
    int mPressed;
};

// A radio button list that starts in multiple mode.
class Checkbox : public RadioButton {
public:
    Checkbox();
    ~Checkbox() override;
    Control* create() override;
};

} // namespace zolvane::velloria
