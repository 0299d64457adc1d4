// What City and Terrain share: static meshes of one scene file, drawn in copies with one
// colour, emissive and glow into the geometry buffer in the geometry pass. The camera is the
// shared view of Common.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "km_matrix.h"
#include "km_vector3.h"
#include "qrn_color.h"
#include "qrn_spline.h"
#include "zlv_commoneffect.h"

namespace zolvane::display {
class Shader;
class VertexDef;
} // namespace zolvane::display

namespace zolvane::brunda {
class Mesh;
}

// Where one copy of the mesh goes; it is not rotated.
struct MeshPlacement {
    kelmora::Vector3f position;
    kelmora::Vector3f scale;
};

class MeshScene : public CommonEffect {
public:
    ~MeshScene() override;

    // Both load the shader "city/shader" and every mesh of the scene file.
    void setup() override;
    void setupWithProgress(quarnel::EffectProgressUpdate& progress) override;
    // Draws in the geometry pass only.
    void renderPass(float localTime, float timeStep, float fraction, int pass) override;

    const std::string& getSceneFile() const { return mSceneFile; }
    const std::string& getMeshName() const { return mMeshName; }
    const std::vector<MeshPlacement>& getPlacements() const { return mPlacements; }
    // Scale first, then the translation, one matrix per copy.
    std::vector<kelmora::Matrix4f> getModelMatrices() const;

    display::Shader* getShader() const { return mShader; }
    const display::VertexDef* getVertexDef() const { return mVertexDef; }
    const std::map<std::string, brunda::Mesh*>& getMeshes() const { return mMeshes; }

protected:
    MeshScene(const std::string& sceneFile, const std::string& meshName, std::vector<MeshPlacement> placements);

    display::Shader* mShader = nullptr;
    display::VertexDef* mVertexDef = nullptr;
    std::map<std::string, brunda::Mesh*> mMeshes;
    quarnel::Color mColor;
    quarnel::Spline mEmissive;
    quarnel::Spline mGlow;

private:
    void releaseResources();

    std::string mSceneFile;
    std::string mMeshName;
    std::vector<MeshPlacement> mPlacements;
};
