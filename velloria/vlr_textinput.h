// A one-line text field: a caret that inserts or overwrites, a selection made with the
// mouse or Shift and the arrows, filters for integer and float fields, a password mask,
// a lock mode that commits or rolls back an edit as a whole, copy and paste through the
// workspace's clipboard, and dragging the selected text to other fields.
#pragma once

#include <string>

#include "vlr_control.h"

namespace zolvane::velloria {

class TextInput : public Control {
public:
    enum { TYPE_TEXT = 0, TYPE_PASSWORD = 1, TYPE_INT = 2, TYPE_FLOAT = 3 };

    TextInput();
    ~TextInput() override;
    Control* create() override;
    // The common attributes; "text", "inactive", "type" ("password", "int", "float"), "lock".
    void load(xml::IteratorConst& element) override;
    // Also while selecting with the mouse or editing a locked field.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    virtual void setType(int type);
    // The input type (Control::getType names the control's type).
    virtual int getInputType();
    virtual void setLock(bool lock);
    virtual void setMaskChar(char mask);
    // The caret index for a press at x (local coordinates): before the character under it.
    virtual int getIndexAt(float x);

    std::string getText() const { return mText; }
    // The leading decimal integer of the text; 0 when there is none.
    int getInt() const;
    // The leading decimal number of the text; 0 when there is none.
    float getFloat() const;
    void setInt(int value);
    void setFloat(float value);

    // The text as drawn: a password field shows one mask character per character.
    std::string getShownText() const;
    int getCaret() const { return mCaret; }
    int getAnchor() const { return mAnchor; }
    bool isSelectionActive() const { return mSelectionActive; }
    bool isInsertMode() const { return mInsertMode; }
    bool isEditing() const { return mEditing; }
    bool isLocked() const { return mLock; }
    float getScroll() const { return mScroll; }

private:
    void setText(const std::string& text);
    // Keeps caret and anchor inside the text.
    void clampCaret();
    float widthOf(const std::string& shown);
    // The selected characters, as stored or as shown.
    std::string getSelection(bool shown) const;
    void eraseSelection();
    // Whether the filters of the input type let the character in at the caret.
    bool accepts(char c) const;
    // Types one character through the filters; false when it was refused.
    bool typeCharacter(int character);
    void handleKey(Event& event);
    void copy();
    void paste();
    void endEditing();
    void rollBack();

    int mInputType;
    std::string mText;
    bool mInsertMode;
    float mMargin;
    bool mSelecting;
    char mMaskChar;
    bool mLock;
    bool mEditing;
    std::string mSavedText;
    int mCaret;
    int mAnchor;
    bool mSelectionActive;
    float mScroll;
};

} // namespace zolvane::velloria
