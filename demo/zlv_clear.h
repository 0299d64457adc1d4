// The demo's deferred pipeline: binds and clears the geometry buffer at the start of the
// geometry pass and the light buffer at the start of the light pass, and in the composite
// pass combines colour and light, derives a blurred glow image at a quarter of the size and
// draws both onto the window.
// It comes right after Common in the effect list, so it runs before every drawing effect.
#pragma once

#include "dis_draw.h"
#include "zlv_commoneffect.h"
#include "zlv_names.h"

namespace zolvane::display {
class FBO;
class Shader;
class Texture;
} // namespace zolvane::display

class Clear : public CommonEffect {
public:
    struct Size {
        int width;
        int height;
    };

    Clear();
    ~Clear() override;

    // Shaders, render targets and their textures; the geometry and light textures go into
    // Common, where the point lights read them.
    void setup() override;
    void renderPass(float localTime, float timeStep, float fraction, int pass) override;

    virtual void updatePass(float localTime, float timeStep, float fraction);
    virtual void beginGeometryPass();
    virtual void beginLightPass();
    virtual void compositePass();

    // The glow targets' size for a window: a quarter on each axis, truncated, at least 1.
    static Size getGlowSize(int windowWidth, int windowHeight);

    display::FBO* getGeometryTarget() const { return mGeometryTarget; }
    display::FBO* getLightTarget() const { return mLightTarget; }
    display::FBO* getCombineTarget() const { return mCombineTarget; }
    display::Texture* getCombineTexture() const { return mCombineTexture; }
    display::FBO* getGlowTarget(int index) const { return mGlowTargets[index]; }
    display::Texture* getGlowTexture(int index) const { return mGlowTextures[index]; }
    display::Shader* getCombineShader() const { return mCombineShader; }
    display::Shader* getMinifyShader() const { return mMinifyShader; }
    display::Shader* getBlurHorizontalShader() const { return mBlurHorizontalShader; }
    display::Shader* getBlurVerticalShader() const { return mBlurVerticalShader; }
    display::Shader* getGlowShader() const { return mGlowShader; }

private:
    display::ModelView mModelView;
    display::Shader* mCombineShader = nullptr;
    display::Shader* mMinifyShader = nullptr;
    display::Shader* mBlurVerticalShader = nullptr;
    display::Shader* mBlurHorizontalShader = nullptr;
    display::Shader* mGlowShader = nullptr;
    display::FBO* mGeometryTarget = nullptr;
    display::FBO* mLightTarget = nullptr;
    display::FBO* mCombineTarget = nullptr;
    display::Texture* mCombineTexture = nullptr;
    display::FBO* mGlowTargets[3] = {nullptr, nullptr, nullptr};
    display::Texture* mGlowTextures[3] = {nullptr, nullptr, nullptr};
};
