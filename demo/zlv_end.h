// The closing picture "end/end.png" over the whole screen in the composite pass, cut into
// 1280 vertical strips that drop into place from left to right in the first half of the
// span, bouncing and changing from a blue-violet tint to the picture's own colours.
#pragma once

#include "dis_draw.h"
#include "dis_vertexbatch.h"
#include "km_vector3.h"
#include "qrn_color.h"
#include "zlv_commoneffect.h"

namespace zolvane::display {
class Shader;
class Texture;
} // namespace zolvane::display

class End : public CommonEffect {
public:
    static constexpr int kStrips = 1280;

    // One strip's quad in device coordinates at a fraction of the span.
    struct Strip {
        float u = 0.0f;  // left texture coordinate
        float du = 0.0f; // texture width
        float x = 0.0f;  // left edge
        float dx = 0.0f; // width
        float e = 0.0f;  // 0 once in place
        float y = 0.0f;  // centre height; the strip covers y - 1 to y + 1
        kelmora::Vector3f colour;
    };

    End();
    ~End() override;

    void setup() override;
    void renderPass(float time, float step, float fraction, int pass) override;

    static Strip strip(int index, float fraction);

    display::Texture* getTexture() const { return mTexture; }

protected:
    display::Shader* mShader;
    display::ModelView mModelView;
    display::Texture* mTexture;
    // Kept in the script and on the timeline; the picture has its own colours.
    quarnel::Color mColor;
    // The strips of the frame.
    display::VertexBatch mStrips;
};
