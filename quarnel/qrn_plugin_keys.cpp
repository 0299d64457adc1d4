/*
 * Keeps several TrackCurve objects in lockstep as one set of keys. Each change adds, removes,
 * moves or reorders the key at the same index in every curve, so key i holds one time with one
 * value per curve. Times are fractions of the box width, which getDot, keyAt and dragTo map to
 * pixels and back. moveKey can leave the keys out of time order; sortKeys restores the order and
 * remaps the indices passed to it by pointer.
 */
#include "qrn_plugin_keys.h"

#include "vlr_render.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>
#include <utility>

namespace zolvane::quarnel {

using kelmora::Rectf;
using kelmora::Vector2f;

namespace {

// Time order for sorting; a NaN time sorts first instead of breaking the order.
bool earlier(float a, float b)
{
    // Two NaN times compare equal, keeping a strict weak ordering for the sorts.
    if (std::isnan(a))
        return !std::isnan(b);
    return !std::isnan(b) && a < b;
}

} // namespace

// The curves are borrowed; at least one is needed, since index queries and addKey's result rely on
// the curves.
KeyedCurves::KeyedCurves(std::vector<TrackCurve*> curves) : mCurves(std::move(curves))
{
    assert(!mCurves.empty());
}

// values holds one value per curve, in the order of the curves. Returns the index the curves gave
// the new key.
int KeyedCurves::addKey(float time, const float* values)
{
    int index = -1;
    for (size_t c = 0; c < mCurves.size(); ++c) {
        const int at = mCurves[c]->addKey(TrackKey(time, values[c]));
        // Every curve holds the same times, so every curve puts the key at the same place.
        assert(index == -1 || index == at);
        index = at;
    }
    return index;
}

// Each inner vector holds a time followed by one value per curve, so it needs at least the number
// of curves plus one entries.
void KeyedCurves::appendKeys(const std::vector<std::vector<float>>& keys)
{
    if (keys.empty())
        return;
    for (size_t c = 0; c < mCurves.size(); ++c) {
        TrackCurve& curve = *mCurves[c];
        std::vector<TrackKey> all;
        all.reserve(static_cast<size_t>(curve.getNumKeys()) + keys.size());
        for (int i = 0; i < curve.getNumKeys(); ++i)
            all.push_back(curve.getKey(i));
        // A key at no time would make the curve hold its value everywhere.
        for (const std::vector<float>& key : keys)
            if (!std::isnan(key[0]))
                all.push_back(TrackKey(key[0], key[c + 1]));
        // Keys at one time stay in the order given; addKey would put a new one among them.
        std::stable_sort(all.begin(), all.end(),
                         [](const TrackKey& a, const TrackKey& b) { return earlier(a.time, b.time); });
        // One pass for all keys: adding them one by one recomputes every tangent each time.
        curve.setKeys(std::move(all));
    }
}

void KeyedCurves::removeKey(int index)
{
    if (!isKey(index))
        return;
    for (size_t c = 0; c < mCurves.size(); ++c)
        mCurves[c]->removeKey(index);
}

// Multiplies each key's time in place; the keys' order does not change for a positive factor.
void KeyedCurves::scaleTimes(float factor)
{
    for (size_t c = 0; c < mCurves.size(); ++c)
        for (int i = 0; i < mCurves[c]->getNumKeys(); ++i)
            mCurves[c]->getKey(i).time *= factor;
}

// Returns the index of a neighbour the key has passed, or the key's own index. Example: times 0.1,
// 0.3, 0.5 with key 0 moved to 0.4: key 1 is now earlier, so 1 is returned and the keys stay
// unsorted until sortKeys.
int KeyedCurves::moveKey(int index, float time)
{
    if (!isKey(index))
        return -1;
    for (size_t c = 0; c < mCurves.size(); ++c) {
        mCurves[c]->getKey(index).time = time;
        // The tangents depend on the segment lengths, which the move changed.
        mCurves[c]->computeTangents();
    }
    const int last = getNumKeys() - 1;
    if (index < last && getTime(index + 1) < getTime(index))
        return index + 1;
    if (index > 0 && getTime(index - 1) > getTime(index))
        return index - 1;
    return index;
}

int KeyedCurves::dragTo(int index, float x, float width)
{
    // Times are fractions of the width: x 100 in a width of 400 moves the key to 0.25. The ends 0
    // and 1 and anything beyond them are refused.
    const float f = x / width;
    if (isKey(index) && f > 0.0f && f < 1.0f)
        return moveKey(index, f);
    return index;
}

void KeyedCurves::sortKeys(std::vector<int*> follow)
{
    const int n = getNumKeys();
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // order[i] is the old index of the key that belongs at i; a stable sort keeps keys at one time
    // in their order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return earlier(getTime(a), getTime(b)); });
    if (std::is_sorted(order.begin(), order.end()))
        return;
    for (size_t c = 0; c < mCurves.size(); ++c) {
        std::vector<TrackKey> keys;
        keys.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            keys.push_back(mCurves[c]->getKey(order[static_cast<size_t>(i)]));
        for (int i = 0; i < n; ++i)
            mCurves[c]->getKey(i) = keys[static_cast<size_t>(i)];
        mCurves[c]->computeTangents();
    }
    for (int* index : follow) {
        if (!isKey(*index))
            continue;
        *index = static_cast<int>(std::find(order.begin(), order.end(), *index) - order.begin());
    }
}

Rectf KeyedCurves::getDot(int index, float width, float centreY) const
{
    // Example: width 400 and time 0.25 centre the dot at x 100.
    const float x = width * getTime(index);
    const float half = DOT_SIZE / 2.0f;
    return Rectf(x - half, centreY - half, x + half, centreY + half);
}

int KeyedCurves::keyAt(Vector2f p, float width, float centreY) const
{
    int found = -1;
    for (int i = 0; i < getNumKeys(); ++i)
        if (getDot(i, width, centreY).contains(p))
            found = i;
    return found;
}

void KeyedCurves::drawDots(velloria::Render& render, const Rectf& own, float centreY, const kelmora::Vector4f& ring,
                           const std::function<kelmora::Vector4f(int)>& inside) const
{
    const float width = own.getWidth();
    for (int i = 0; i < getNumKeys(); ++i) {
        Rectf rect = getDot(i, width, centreY) + Vector2f(own.x1, own.y1);
        render.setColors(ring, velloria::Render::NONE);
        render.fillEllipse(rect, -1, 0.0f);
        // Insetting by 1.5 leaves the ring colour as a border around the inside colour.
        rect.grow(-1.5f);
        render.setColors(inside(i), velloria::Render::NONE);
        render.fillEllipse(rect, -1, 0.0f);
    }
}

// Keeps an index that points into the keys valid after removing the key at removed: the same key
// moves down by one, or becomes -1 if it was the one removed.
void KeyedCurves::afterRemove(int& index, int removed)
{
    if (index == removed)
        index = -1;
    else if (index > removed)
        --index;
}

void KeyedCurves::afterInsert(int& index, int inserted)
{
    // A key inserted at or before the index pushes the tracked key up by one.
    if (index >= inserted)
        ++index;
}

} // namespace zolvane::quarnel
