// A line of text aligned left, right or centred and top, middle or bottom within the
// label's area, clipped to it.
#pragma once

#include <string>

#include "vlr_control.h"

namespace zolvane::velloria {

class Label : public Control {
public:
    enum { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };
    enum { VALIGN_TOP = 0, VALIGN_MIDDLE = 1, VALIGN_BOTTOM = 2 };

    Label();
    ~Label() override;
    Control* create() override;
    // Maximized unless an "area" says otherwise; "text", "align", "valign" (top when absent).
    void load(xml::IteratorConst& element) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    const std::string& getText() const { return mText; }
    int getHAlign() const { return mHAlign; }
    int getVAlign() const { return mVAlign; }
    // Where the text is drawn for an absolute rectangle and a font height.
    kelmora::Vector2f getAnchor(const kelmora::Rectf& own, float fontHeight) const;

private:
    std::string mText;
    int mHAlign;
    int mVAlign;
};

} // namespace zolvane::velloria
