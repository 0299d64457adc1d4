// Key-frame curve editor: shows one spline over a time range with the values -1 to 1 on its
// height; keys are hovered, selected, dragged, inserted and deleted with mouse and keys, and
// the curve's type, repeat modes and tangent display are chosen from two pop-up menus.
#pragma once

#include <string>
#include <vector>

#include "km_splinebase.h"
#include "km_vector2.h"
#include "vlr_contextmenu.h"
#include "vlr_control.h"

namespace zolvane::velloria {

using SplineKey = kelmora::SplineBaseKey<float>;
using SplineCurve = kelmora::SplineBase<float, SplineKey>;

class Spline : public Control {
public:
    // The most points the curve is sampled at, however wide the editor is.
    static constexpr int kMaxCurveSamples = 1 << 16;

    Spline();
    ~Spline() override;
    Control* create() override;
    // A new owned smooth spline with the "type" and the keys of the "item" elements.
    void load(xml::IteratorConst& element) override;
    // Also while a key is dragged.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    // Nothing while no spline is set.
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    // "square", "linear" or "smooth".
    virtual void setType(const std::string& name);

    // An owned spline being replaced is deleted.
    void setSpline(SplineCurve* spline, bool owned);
    SplineCurve* getSpline() const { return m_spline; }
    void setRange(float start, float end);
    // A point in the parent's coordinates to (time, value).
    kelmora::Vector2f toSpline(kelmora::Vector2f point);
    // (time, value) to an absolute point.
    kelmora::Vector2f toScreen(float time, float value);
    static std::string getTypeName(int type);

    int getHoveredKey() const { return mHoveredKey; }
    int getSelectedKey() const { return mSelectedKey; }
    int getDraggedKey() const { return mDraggedKey; }
    bool areTangentsShown() const { return mTangentsShown; }
    bool isDirty() const { return mDirty; }
    size_t getCacheSize() const { return mCache.size(); }
    Context& getBackgroundMenu() { return mBackgroundMenu; }
    Context& getKeyMenu() { return mKeyMenu; }

private:
    // The index, or -1 when it no longer names a key.
    int validKey(int index) const;
    void drawTangents(int index, kelmora::Vector2f screen);
    void handleKey(int key);
    void handleCommand(const std::string& command);

    bool mOwned;
    SplineCurve* m_spline;
    std::vector<kelmora::Vector2f> mCache;
    bool mTangentsShown;
    float mRangeStart;
    float mRangeEnd;
    bool mDirty;
    float mHandleRadius;
    float mPointerX;
    int mHoveredKey;
    int mSelectedKey;
    int mDraggedKey;
    int mDeleteIndex;
    kelmora::Vector2f mMenuPosition;
    Context mBackgroundMenu;
    Context mKeyMenu;
};

} // namespace zolvane::velloria
