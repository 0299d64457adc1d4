// Picks an RGB colour from a strip of the six hue sectors that fades from the hue at the top
// to a grey level at the bottom; a slider beside the strip sets the grey level.
#pragma once

#include "km_vector3.h"
#include "vlr_flow.h"

namespace zolvane::velloria {

class Slider;

// The picking surface. The colour under the pick point is computed when the pick or the grey
// level changes, before the owner is told.
class ColorChooserWheel : public Control {
public:
    ColorChooserWheel();
    ~ColorChooserWheel() override;
    Control* create() override;
    // Keeps the pointer while the left button is held after a press on it.
    bool acceptsEvent(Event& event) override;
    int handleEvent(Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    // The picked colour, each component in [0, 1]; pure red before the first pick.
    kelmora::Vector3f getColor() const { return mColor; }
    // Grey level of the bottom edge, 0 black to 1 white (held in that range).
    void setBrightness(float level);
    float getBrightness() const { return mBrightness; }
    // Local position of the last pick; x below 0: nothing picked yet.
    kelmora::Vector2f getPickPoint() const { return mPick; }
    // Marks the point whose colour this is (components held in [0, 1]) and takes the grey
    // level it needs; a fully saturated colour keeps the grey level, a grey keeps the hue.
    // The colour is kept exactly as given; nobody is told.
    void showColor(const kelmora::Vector3f& color);

    // The colour at a local point of a strip of that size whose bottom edge is that grey; a
    // point outside counts as the nearest point inside.
    static kelmora::Vector3f colorAt(kelmora::Vector2f p, float width, float height, float grey);

private:
    void updateColor();

    float mBrightness;
    kelmora::Vector2f mPick;
    kelmora::Vector3f mColor;
    bool mPicking;
};

// The wheel and the grey-level slider side by side.
class ColorChooserFrame : public Flow {
public:
    ColorChooserFrame();
    ~ColorChooserFrame() override;
    Control* create() override;
    // On the frame, the wheel and the slider.
    void addCallback(Callback* callback) override;

    ColorChooserWheel* getWheel() const { return mWheel; }
    Slider* getSlider() const { return mSlider; }

private:
    ColorChooserWheel* mWheel; // owned through the child list
    Slider* mSlider;           // owned through the child list
};

// An empty area below the frame that takes no room.
class ColorChooserStatFrame : public Control {
public:
    ColorChooserStatFrame();
    ~ColorChooserStatFrame() override;
    Control* create() override;
};

class ColorChooser : public Flow, public Callback {
public:
    ColorChooser();
    ~ColorChooser() override;
    Control* create() override;
    // The common attributes and children only.
    void load(xml::IteratorConst& element) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;
    // From the wheel and the slider: tells its owner that the colour may have changed.
    void onCallback(Control* source, int code) override;

    // The picked colour (ColorChooserWheel::getColor).
    kelmora::Vector3f getColor() const;
    // Shows a colour to start from: the wheel marks it and the slider takes its grey level at
    // once. Nobody is told: until the user picks, getColor is this colour exactly.
    void setColor(const kelmora::Vector3f& color);
    ColorChooserFrame* getFrame() const { return mFrame; }

private:
    ColorChooserFrame* mFrame;         // owned through the child list
    ColorChooserStatFrame* mStatFrame; // owned through the child list
};

} // namespace zolvane::velloria
