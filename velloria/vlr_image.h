// A texture drawn over the control's area at its natural size, tiled, or stretched. The
// texture comes from a file named in the layout or is handed over by code.
#pragma once

#include <string>

#include "km_rect.h"
#include "vlr_control.h"

namespace zolvane::display {
class Texture;
}

namespace zolvane::velloria {

class Image : public Control {
public:
    enum { MODE_NATURAL = 0, MODE_REPEAT = 1, MODE_ZOOM = 2 };

    // What one draw puts on the screen: the quad and its largest texture coordinates.
    struct Placement {
        kelmora::Rectf quad;
        float uMax;
        float vMax;
    };

    Image();
    // A loaded texture stays with the display, which keeps its resources until it goes.
    ~Image() override;
    Control* create() override;
    // The common attributes; "filename" loads a texture; "mode" is "repeat" or "zoom".
    void load(xml::IteratorConst& element) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    virtual int getMode();
    virtual void setMode(int mode);
    // Not owned; a texture the image loaded itself is given back. Null clears the image.
    virtual void setTexture(display::Texture* texture, int mode);
    // Through the display's texture cache; a texture loaded before is given back.
    void loadImage(const std::string& file, int mode);

    display::Texture* getTexture() const { return mTexture; }
    bool ownsTexture() const { return mOwnsTexture; }
    // The quad for an absolute rectangle and a texture size; a texture without size is
    // stretched once over whatever the mode gives.
    static Placement place(const kelmora::Rectf& own, float textureWidth, float textureHeight, int mode);

private:
    // Gives back a texture the image loaded itself.
    void releaseOwnTexture();

    display::Texture* mTexture;
    bool mOwnsTexture;
    int mMode;
};

} // namespace zolvane::velloria
