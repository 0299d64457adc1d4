// Several curves that share one set of key times (a camera's seven, a colour's three): keys
// are added, moved and removed on all of them together, and the keys of a track are shown as
// dots along it.
#pragma once

#include "km_rect.h"
#include "km_splinebase.h"
#include "km_vector2.h"
#include "km_vector4.h"

#include <functional>
#include <vector>

namespace zolvane::velloria {
class Render;
}

namespace zolvane::quarnel {

using TrackKey = kelmora::SplineBaseKey<float>;
using TrackCurve = kelmora::SplineBase<float, TrackKey>;

class KeyedCurves {
public:
    // A key's dot on its track: this many pixels square.
    static constexpr float DOT_SIZE = 12.0f;

    explicit KeyedCurves(std::vector<TrackCurve*> curves);

    int getNumKeys() const { return mCurves[0]->getNumKeys(); }
    bool isKey(int index) const { return index >= 0 && index < getNumKeys(); }
    // The index when it names a key, else -1.
    int validKey(int index) const { return isKey(index) ? index : -1; }
    float getTime(int index) const { return mCurves[0]->getKey(index).time; }
    float getValue(int curve, int index) const { return mCurves[curve]->getKey(index).value; }

    // One value per curve; returns the new key's index (the same in every curve).
    int addKey(float time, const float* values);
    // Keys read from a script, each its time followed by one value per curve. Keys at equal
    // times keep the order given, so a saved script loads back to the same curves; a key
    // whose time is not a number is dropped.
    void appendKeys(const std::vector<std::vector<float>>& keys);
    void removeKey(int index);
    // Every key time times factor (a uniform stretch keeps every curve's shape).
    void scaleTimes(float factor);

    // Puts key index at time on every curve without re-sorting and returns the index that
    // follows the pointer from now on: the neighbour it was dragged past, else itself.
    int moveKey(int index, float time);
    // A drag step to track position x: the key follows while x stays inside the track.
    int dragTo(int index, float x, float width);
    // Restores time order after a drag; the indices given keep naming the same keys.
    void sortKeys(std::vector<int*> follow);

    // The dot of key index on a track width pixels wide, centred at centreY.
    kelmora::Rectf getDot(int index, float width, float centreY) const;
    // The last key whose dot contains p, -1 when none.
    int keyAt(kelmora::Vector2f p, float width, float centreY) const;
    // Every dot on the track drawn at own: a disc in ring, and inside it one in inside(index).
    void drawDots(velloria::Render& render, const kelmora::Rectf& own, float centreY, const kelmora::Vector4f& ring,
                  const std::function<kelmora::Vector4f(int)>& inside) const;

    // Keeps an index naming the same key after key removed went away (-1 when it was that key).
    static void afterRemove(int& index, int removed);
    // ... after a key was inserted at inserted.
    static void afterInsert(int& index, int inserted);

private:
    std::vector<TrackCurve*> mCurves;
};

} // namespace zolvane::quarnel
