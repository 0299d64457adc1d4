/*
 * A keyframed curve box that reads its keys and shape words from XML, writes them back, and maps a
 * local time onto the curve through the box's horizontal extent. load gathers every key child into
 * one append, applies the type and repeat words from the attributes children, recomputes the
 * tangents, and then hands the member curve to the base again. save writes the attributes child
 * before the keys. The member curve is handed to the base at construction and withdrawn in the
 * destructor. resize rescales the key times by the ratio of the old width to the new one.
 */
#include "qrn_spline.h"

#include "vlr_render.h"
#include "xml_node.h"

#include <algorithm>
#include <vector>

namespace zolvane::quarnel {

using kelmora::Rectf;

namespace {

// setWord writes words[value], so each word's position must equal the value of its constant; the
// same holds for the repeat words.
const char* const kTypeWords[] = {"square", "linear", "smooth"};
const char* const kRepeatWords[] = {"constant", "repeat", "add"};

// Any word other than smooth or linear gives square, including an empty or missing attribute.
int32_t typeOf(const std::string& word)
{
    if (word == "smooth")
        return TrackCurve::TYPE_SMOOTH;
    if (word == "linear")
        return TrackCurve::TYPE_LINEAR;
    return TrackCurve::TYPE_SQUARE;
}

// Any word other than repeat or add gives none, including an empty or missing attribute.
int32_t repeatOf(const std::string& word)
{
    if (word == "repeat")
        return TrackCurve::REPEAT_IDENTICAL;
    if (word == "add")
        return TrackCurve::REPEAT_ADDED;
    return TrackCurve::REPEAT_NONE;
}

// A value outside the named ones writes no attribute.
void setWord(xml::XmlTag& tag, const char* name, int32_t value, const char* const* words)
{
    if (value >= 0 && value < 3)
        tag.setAttribute(name, words[value]);
}

} // namespace

// The reader only records a note and the word is returned unchanged, so typeOf and repeatOf decide
// the fallback. An empty word raises no note.
const std::string& Spline::readWord(const xml::XmlTag& tag, const char* name, const char* const* words)
{
    const std::string& word = tag.getAttribute(name);
    // Any other word reads as the first one.
    if (!word.empty() && std::find(words, words + 3, word) == words + 3)
        mReader.note("<" + tag.getName() + " " + name + "=\"" + word + "\"> is none of " + words[0] + ", " + words[1] +
                     " and " + words[2]);
    return word;
}

Spline::Spline() : mSpline(TrackCurve::TYPE_SMOOTH, true)
{
    PluginBase::mType = "spline";
    // The default box is 100 by 50.
    mArea = Rectf(0.0f, 0.0f, 100.0f, 50.0f);
    setSpline(&mSpline, false);
}

Spline::~Spline()
{
    // The editor must not keep a pointer to the member curve past this point.
    setSpline(nullptr, false);
}

// When there are several attributes children, each one sets all three words, so the last one wins.
// A later child that lacks type sets square again, because an empty word reads as square.
void Spline::load(const xml::IteratorConst& tag)
{
    std::vector<std::vector<float>> read;
    xml::IteratorConst keys = tag.getChildren("key");
    while (++keys) {
        const xml::XmlTag& key = *keys;
        read.push_back({mReader.getKeyTime(key), mReader.getFloat(key, "value")});
    }
    KeyedCurves({&mSpline}).appendKeys(read);
    xml::IteratorConst attributes = tag.getChildren("attributes");
    while (++attributes) {
        const xml::XmlTag& words = *attributes;
        mSpline.setType(typeOf(readWord(words, "type", kTypeWords)));
        mSpline.setBefore(repeatOf(readWord(words, "before", kRepeatWords)));
        mSpline.setAfter(repeatOf(readWord(words, "after", kRepeatWords)));
    }
    // The keys were added before the type and repeat modes they are shaped by.
    mSpline.computeTangents();
    setSpline(&mSpline, false);
}

// Forwards to the const overload, so both overloads load the same way.
void Spline::load(xml::IteratorConst& element)
{
    load(static_cast<const xml::IteratorConst&>(element));
}

// done is not part of the file. Times and values are widened to double for setAttribute, and the
// keys follow in index order.
void Spline::save(const xml::Iterator& tag)
{
    xml::Iterator children = tag.getChildren();
    xml::XmlTag attributes("attributes");
    setWord(attributes, "type", mSpline.getType(), kTypeWords);
    setWord(attributes, "before", mSpline.getBefore(), kRepeatWords);
    setWord(attributes, "after", mSpline.getAfter(), kRepeatWords);
    children.insert(attributes);
    for (int i = 0; i < mSpline.getNumKeys(); ++i) {
        const TrackKey& key = mSpline.getKey(i);
        xml::XmlTag element("key");
        element.setAttribute("time", static_cast<double>(key.time));
        element.setAttribute("value", static_cast<double>(key.value));
        children.insert(element);
    }
}

void Spline::resize(float newWidth, float oldWidth)
{
    if (mParent)
        setStyle("spline");
    // A zero or negative width on either side would make the ratio zero, infinite or NaN, so the
    // times are then left as they are. A 100-wide box grown to 200 passes 0.5.
    if (oldWidth > 0.0f && newWidth > 0.0f)
        KeyedCurves({&mSpline}).scaleTimes(oldWidth / newWidth);
    setRange(0.0f, 1.0f);
    // Only the right edge moves; x1 stays where it was.
    mArea.x2 = mArea.x1 + newWidth;
}

float Spline::getValue(float localTime)
{
    // timeToFraction gets the box's left edge and width, so the curve is sampled by where the time
    // falls across the box.
    return mSpline.getValue(timeToFraction(localTime, mArea.x1, mArea.getWidth()));
}

// The base drawing comes first. The name is then drawn over it, 5 units above the bottom edge at
// the left. Without a render only the base drawing happens.
void Spline::draw(Rectf own, Rectf parent, Rectf clip)
{
    velloria::Spline::draw(own, parent, clip);
    velloria::Render* render = getRender();
    if (!render)
        return;
    render->setColors(getColors(PART_TEXT, STATE_COLOR).first, velloria::Render::NONE);
    render->setTextAlign(0);
    render->drawText(getName(), own.x1, own.y2 - 5.0f);
}

} // namespace zolvane::quarnel
