/*
 * Implements a single-line text field with a caret and an anchor for selection, insert or
 * overwrite mode, a password mask, int and float modes, and a lock. handleEvent routes mouse
 * events to caret placement, selection, drag and drop, and routes keys to handleKey or
 * typeCharacter, which filters characters through accepts; edits call notify(NOTIFY_TEXT) unless
 * the field is locked. A locked field edits a copy: mousedown saves the text, Escape restores it
 * through rollBack, and Enter or a later mousedown commits through endEditing. draw scrolls so the
 * caret stays visible, and positions are measured on the shown text, so masked fields use the
 * mask's width.
 */
#include "vlr_textinput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "dis_keys.h"
#include "vlr_dragobject.h"
#include "vlr_events.h"
#include "vlr_render.h"
#include "xml_node.h"
#include "vlr_workspace.h"

namespace zolvane::velloria {

using kelmora::Rectf;
using kelmora::Vector2f;
using kelmora::Vector4f;

namespace {

bool isSign(char c)
{
    return c == '+' || c == '-';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsWithSign(const std::string& text)
{
    return !text.empty() && isSign(text[0]);
}

// The longest prefix of text (after white space) that reads as a decimal number.
std::string decimalPrefix(const std::string& text, bool allowFraction)
{
    // Skips leading white space, then takes an optional sign, digits, and, if allowed, a point
    // with more digits; at least one digit is required. An exponent is kept only when a digit
    // follows it, so "1.5e" gives "1.5" and "-3e+2x" gives "-3e+2".
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t begin = i;
    if (i < text.size() && isSign(text[i]))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (allowFraction && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::string();
    size_t end = i;
    if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && isSign(text[j]))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    return text.substr(begin, end - begin);
}

} // namespace

// mCaret and mAnchor are character indices into mText, and mScroll is how far the text is shifted
// left to keep the caret in view.
TextInput::TextInput()
    : mInputType(TYPE_TEXT), mInsertMode(true), mMargin(3.0f), mSelecting(false), mMaskChar('*'), mLock(false),
      mEditing(false), mCaret(0), mAnchor(0), mSelectionActive(false), mScroll(0.0f)
{
    mType = "textinput";
    mId = "textinput";
    setColors(PART_BACK, STATE_COLOR, Vector4f(1, 1, 1, 1), Vector4f(1, 1, 1, 1));
    setColors(PART_BACK, STATE_INACTIVE, Vector4f(0.6f, 0.6f, 0.6f, 1), Vector4f(0.6f, 0.6f, 0.6f, 1));
    setColors(PART_TEXT, STATE_COLOR, Vector4f(0, 0, 0, 1), Vector4f(1, 0.5f, 0.5f, 1));
    setColors(PART_TEXT, STATE_INACTIVE, Vector4f(0, 0, 0, 0.314159f), getColors(PART_TEXT, STATE_INACTIVE).second);
}

TextInput::~TextInput() = default;

Control* TextInput::create()
{
    return new TextInput();
}

void TextInput::load(xml::IteratorConst& element)
{
    Control::load(element);
    const xml::XmlNode* node = &*element;
    setText(node->getAttribute("text"));
    setInactive(node->getAttribute("inactive") == "true");
    const std::string& type = node->getAttribute("type");
    // Any other type, including none, reads as plain text.
    mInputType = type == "password" ? TYPE_PASSWORD
                 : type == "int"    ? TYPE_INT
                 : type == "float"  ? TYPE_FLOAT
                                    : TYPE_TEXT;
    mLock = node->getAttribute("lock") == "true";
}

void TextInput::setType(int type)
{
    mInputType = type;
}

int TextInput::getInputType()
{
    return mInputType;
}

void TextInput::setLock(bool lock)
{
    mLock = lock;
}

void TextInput::setMaskChar(char mask)
{
    mMaskChar = mask;
}

void TextInput::setText(const std::string& text)
{
    mText = text;
    clampCaret();
}

void TextInput::clampCaret()
{
    const int length = static_cast<int>(mText.size());
    // Keeps both indices within 0 to the text length, so later substr and erase calls stay in
    // range after the text shrinks.
    mCaret = std::clamp(mCaret, 0, length);
    mAnchor = std::clamp(mAnchor, 0, length);
}

std::string TextInput::getShownText() const
{
    // Password fields show one mask character per byte of text.
    if (mInputType == TYPE_PASSWORD)
        return std::string(mText.size(), mMaskChar);
    return mText;
}

float TextInput::widthOf(const std::string& shown)
{
    Render* render = getRender();
    return render ? render->getTextWidth(shown) : 0.0f;
}

int TextInput::getIndexAt(float x)
{
    // Prefix widths grow with the prefix: the largest index still left of x, by halving.
    const std::string shown = getShownText();
    // With prefix widths 0, 8 and 16 for "ab", a margin of 3 and no scroll, x 12 gives index 1.
    // The first mid is 1 (11 < 12, so low becomes 1), and the next mid is 2 (19 is not below 12,
    // so high becomes 1).
    int low = 0;
    int high = static_cast<int>(shown.size());
    // A point at or left of the text start gives 0.
    if (!(x > mMargin + widthOf(std::string()) - mScroll))
        return 0;
    while (low < high) {
        // Rounding mid up keeps the range shrinking when low and high differ by one.
        const int mid = low + (high - low + 1) / 2;
        if (x > mMargin + widthOf(shown.substr(0, static_cast<size_t>(mid))) - mScroll)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

int TextInput::getInt() const
{
    const std::string digits = decimalPrefix(mText, false);
    if (digits.empty())
        return 0;
    errno = 0;
    // Only the digit prefix is read, and values beyond int are clamped, so "99999999999" gives
    // INT_MAX; text without a leading number gives 0.
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float TextInput::getFloat() const
{
    const std::string number = decimalPrefix(mText, true);
    if (number.empty())
        return 0.0f;
    // Out-of-range doubles are clamped to the float range before narrowing, so "1e40" gives
    // FLT_MAX.
    const double value = std::strtod(number.c_str(), nullptr);
    return static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
}

void TextInput::setInt(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    setText(buffer);
}

void TextInput::setFloat(float value)
{
    // Wide enough for every float in "%f" (the largest has 39 digits before the point).
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    setText(buffer);
}

std::string TextInput::getSelection(bool shown) const
{
    if (!mSelectionActive)
        return std::string();
    // Orders caret and anchor because either may come first; shown selects the masked text used
    // for the clipboard.
    const size_t low = static_cast<size_t>(std::min(mCaret, mAnchor));
    const size_t high = static_cast<size_t>(std::max(mCaret, mAnchor));
    const std::string& text = shown ? getShownText() : mText;
    return text.substr(low, high - low);
}

void TextInput::eraseSelection()
{
    const int low = std::min(mCaret, mAnchor);
    const int high = std::max(mCaret, mAnchor);
    mText.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
    // Both ends collapse to the start of the erased span.
    mCaret = low;
    mAnchor = low;
}

bool TextInput::accepts(char c) const
{
    // Text and password fields take any character; int fields take digits and a sign.
    if (mInputType != TYPE_INT && mInputType != TYPE_FLOAT)
        return true;
    const size_t caret = static_cast<size_t>(mCaret);
    // A sign may go only at position 0 and, in insert mode, not in front of an existing sign; in
    // overwrite mode it may replace that sign.
    if (isSign(c)) {
        if (mCaret != 0)
            return false;
        return !(mInsertMode && startsWithSign(mText));
    }
    if (isDigit(c))
        return true;
    if (mInputType != TYPE_FLOAT)
        return false;
    // Float fields allow one point, not after an exponent, and one exponent, not in front of a
    // leading sign or any point. In "1.5" with the caret at 1, 'e' is refused.
    const size_t exponent = mText.find_first_of("eE");
    if (c == '.') {
        if (mText.find('.') != std::string::npos)
            return false;
        return !(exponent != std::string::npos && exponent < caret);
    }
    if (c == 'e' || c == 'E') {
        if (exponent != std::string::npos)
            return false;
        if (mInsertMode && mCaret == 0 && startsWithSign(mText))
            return false;
        if (mText.find('.', caret) != std::string::npos)
            return false;
        return !(mInsertMode && caret < mText.size() && mText[caret] == '.');
    }
    return false;
}

bool TextInput::typeCharacter(int character)
{
    // The font has glyphs for these codes only.
    if (character < 32 || character > 255)
        return false;
    // Codes 128 to 255 pass through unsigned char so they fit in char.
    const char c = static_cast<char>(static_cast<unsigned char>(character));
    if (!accepts(c))
        return false;
    // Typing replaces a selection; in overwrite mode it replaces the character under the caret,
    // and at the end it appends.
    if (mSelectionActive)
        eraseSelection();
    else if (!mInsertMode && mCaret < static_cast<int>(mText.size()))
        mText.erase(static_cast<size_t>(mCaret), 1);
    mText.insert(static_cast<size_t>(mCaret), 1, c);
    ++mCaret;
    mSelectionActive = false;
    return true;
}

void TextInput::copy()
{
    // Without a selection the clipboard keeps what it holds.
    if (!mSelectionActive || mCaret == mAnchor)
        return;
    if (Workspace* workspace = getWorkspace())
        workspace->setClipboard(getSelection(true));
}

void TextInput::paste()
{
    Workspace* workspace = getWorkspace();
    const std::string clipboard = workspace ? workspace->getClipboard() : std::string();
    std::printf("TextInput: paste: %s\n", clipboard.c_str());
    std::fflush(stdout);
    bool typed = false;
    // Each clipboard byte is typed through typeCharacter, so the numeric filters and overwrite
    // mode apply, and rejected bytes are dropped. After the first accepted byte the selection is
    // gone, so the rest go in at the caret.
    for (const char c : clipboard)
        if (typeCharacter(static_cast<unsigned char>(c)))
            typed = true;
    // One notification covers the whole paste, and it is sent only if something was typed.
    if (typed && !mLock)
        notify(NOTIFY_TEXT);
}

void TextInput::endEditing()
{
    const bool wasEditing = mEditing;
    mEditing = false;
    // Only a locked field that was being edited commits.
    if (wasEditing && mText != mSavedText)
        notify(NOTIFY_TEXT);
}

void TextInput::rollBack()
{
    // Restores the text as it was when editing began, without a notification.
    mEditing = false;
    setText(mSavedText);
}

void TextInput::handleKey(Event& event)
{
    const int key = event.key;
    const bool shift = event.isShiftDown();
    const bool ctrl = event.isCtrlDown();
    const bool textField = mInputType == TYPE_TEXT || mInputType == TYPE_PASSWORD;
    const int length = static_cast<int>(mText.size());

    // Shift with an arrow starts a selection at the caret before it moves, and the arrow branch
    // below then moves only the caret.
    if ((key == display::KEY_LEFT || key == display::KEY_RIGHT) && shift && !mSelectionActive) {
        mSelectionActive = true;
        mAnchor = mCaret;
    }
    // Escape and Enter act only while a locked field is being edited.
    if (key == display::KEY_ESC && mEditing)
        rollBack();
    if ((key == display::KEY_ENTER || key == display::KEY_KP_ENTER) && mEditing)
        endEditing();
    if (key == display::KEY_LEFT) {
        if (mCaret > 0)
            --mCaret;
        if (!shift)
            mSelectionActive = false;
    }
    if (key == display::KEY_RIGHT) {
        if (mCaret < length)
            ++mCaret;
        if (!shift)
            mSelectionActive = false;
    }
    // Home and End move only the caret, so an active selection stretches from the anchor to the
    // text's start or end.
    if (key == display::KEY_HOME)
        mCaret = 0;
    if (key == display::KEY_END)
        mCaret = length;
    // Backspace notifies even when nothing was erased, such as at position 0.
    if (key == display::KEY_BACKSPACE) {
        if (mSelectionActive) {
            eraseSelection();
        } else if (mCaret > 0) {
            mText.erase(static_cast<size_t>(mCaret - 1), 1);
            --mCaret;
        }
        mSelectionActive = false;
        if (!mLock)
            notify(NOTIFY_TEXT);
    }
    // Ctrl+Insert is copy, not a mode toggle.
    if (key == display::KEY_INSERT && !ctrl)
        mInsertMode = !mInsertMode;
    if (key == display::KEY_DEL && !ctrl) {
        if (mSelectionActive)
            eraseSelection();
        else if (mCaret < static_cast<int>(mText.size()))
            mText.erase(static_cast<size_t>(mCaret), 1);
        mSelectionActive = false;
        if (!mLock)
            notify(NOTIFY_TEXT);
    }
    // Clipboard shortcuts work only in text and password fields, and the key is compared with
    // upper-case letter codes.
    if (textField && ctrl && (key == 'C' || key == display::KEY_INSERT))
        copy();
    if (textField && ((ctrl && key == 'V') || (shift && key == display::KEY_INSERT)))
        paste();
}

bool TextInput::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event) || mSelecting || mEditing;
}

int TextInput::handleEvent(Event& event)
{
    // "drag" and "drop" arrive in this field's own coordinates already.
    const Vector2f entry = event.position;
    const int result = Control::handleEvent(event);
    if (mInactive)
        return result;
    // The text may have been changed through setText since the last event.
    clampCaret();

    if (event.name == "drop") {
        DragObject* object = getDragObject();
        if (object) {
            // The dragged caption is inserted at the drop point, and numeric fields are then
            // rewritten from their parsed value; inserting "x" at the front of "12" in an int
            // field gives "0".
            const int at = getIndexAt(entry.x);
            mText.insert(static_cast<size_t>(at), object->getCaption());
            if (mInputType == TYPE_INT)
                setInt(getInt());
            else if (mInputType == TYPE_FLOAT)
                setFloat(getFloat());
        }
    } else if (event.name == "drag") {
        // A drag starts only from inside the selected span, measured on the shown text, and only
        // when a workspace is present. The drag caption masks password text with '*', and the
        // selection is cleared.
        if (mSelectionActive && mCaret != mAnchor && getWorkspace()) {
            const std::string shown = getShownText();
            const size_t low = static_cast<size_t>(std::min(mCaret, mAnchor));
            const size_t high = static_cast<size_t>(std::max(mCaret, mAnchor));
            const float left = mMargin + widthOf(shown.substr(0, low)) - mScroll;
            const float right = mMargin + widthOf(shown.substr(0, high)) - mScroll;
            if (entry.x >= left && entry.x <= right) {
                auto* object = new TextDragObject(this);
                const std::string selected = mText.substr(low, high - low);
                object->setCaption(mInputType == TYPE_PASSWORD ? std::string(selected.size(), '*') : selected);
                setDragObject(object);
                mSelectionActive = false;
            }
        }
    } else if (event.name == "mousedown") {
        if (!getDragObject()) {
            // A press on the field while not editing places caret and anchor and starts a mouse
            // selection, and a locked field also saves its text for rollBack. Any other press ends
            // editing.
            if (mHover && !mEditing) {
                mSelectionActive = true;
                mCaret = mAnchor = getIndexAt(event.position.x);
                mSelecting = true;
                if (mLock) {
                    mEditing = true;
                    mSavedText = mText;
                }
            } else {
                endEditing();
            }
        }
    } else if (event.name == "mousemove") {
        if (mSelecting)
            mCaret = getIndexAt(event.position.x);
    } else if (event.name == "mouseup") {
        // A click without dragging leaves no selection.
        if (mCaret == mAnchor)
            mSelectionActive = false;
        mSelecting = false;
    } else if (event.name == "keydown") {
        handleKey(event);
    } else if (event.name == "keychardown" && !event.isCtrlDown()) {
        if (typeCharacter(event.character) && !mLock)
            notify(NOTIFY_TEXT);
    }
    clampCaret();
    return result;
}

void TextInput::draw(Rectf own, Rectf, Rectf clip)
{
    Render* render = getRender();
    if (!render)
        return;
    // The outer fill forms the frame: the highlight colour while a locked field is being edited,
    // the border colour otherwise. The inner fill, 1 unit smaller, leaves it showing as an edge.
    if (mEditing)
        render->setColors(getColors(PART_BACK, STATE_HIGHLIGHT).first, Render::NONE);
    else
        useColors(PART_BACK, STATE_BORDER);
    render->fillRect(own, 0);
    Rectf inner = own;
    inner.grow(-1.0f);
    useColors(PART_BACK, mInactive ? STATE_INACTIVE : STATE_COLOR);
    render->fillRect(inner, 0);

    clampCaret();
    const std::string shown = getShownText();
    const bool focused = mParent && mParent->getActiveChild() == this;
    // The caret or selection marker appears only on the parent's active child, and not on a locked
    // field outside editing.
    if (focused && !mInactive && !(mLock && !mEditing)) {
        const float width = own.getWidth();
        const float cx = mMargin + render->getTextWidth(shown.substr(0, static_cast<size_t>(mCaret)));
        // Scrolls so the caret stays 5 units inside the right edge and never left of the start:
        // with width 100 and the caret at 130, mScroll becomes 35.
        if (width < cx + 5.0f - mScroll)
            mScroll = cx - width + 5.0f;
        if (cx - mScroll < 0.0f)
            mScroll = cx;
        const float x = own.x1 + cx - mScroll + 1.0f;
        Rectf marker(x, own.y1 + 2.0f, x + 2.0f, own.y2 - 2.0f);
        // With a selection, the marker covers the selected text on the side away from the caret.
        // In overwrite mode it covers the character under the caret, or 6 units at the end.
        if (mSelectionActive) {
            const size_t low = static_cast<size_t>(std::min(mCaret, mAnchor));
            const size_t high = static_cast<size_t>(std::max(mCaret, mAnchor));
            const float selected = render->getTextWidth(shown.substr(low, high - low));
            if (mCaret < mAnchor) {
                marker.x2 = x + selected;
            } else {
                marker.x1 = x - selected;
                marker.x2 = x;
            }
        } else if (!mInsertMode) {
            const bool atEnd = mCaret >= static_cast<int>(shown.size());
            marker.x2 = x + (atEnd ? 6.0f : render->getTextWidth(shown.substr(static_cast<size_t>(mCaret), 1)));
        }
        render->setColors(getColors(PART_TEXT, STATE_COLOR).second, Render::NONE);
        render->fillRect(marker, 0);
    }

    Rectf textArea = own;
    textArea.grow(-2.0f);
    Rectf textClip = textArea;
    textClip.intersect(clip);
    render->setTextAlign(0);
    render->setColors(getColors(PART_TEXT, mInactive ? STATE_INACTIVE : STATE_COLOR).first, Render::NONE);
    render->setClip(textClip);
    // Text starts at the margin inside a 2-unit inset, shifted left by mScroll and clipped to that
    // inset.
    render->drawText(shown, textArea.x1 + mMargin - mScroll, textArea.getCenter().y);
}

} // namespace zolvane::velloria
