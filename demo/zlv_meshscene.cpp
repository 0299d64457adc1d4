/*
 * Holds the meshes of one scene file for a derived effect and draws one mesh of them, chosen by
 * name, once per placement. setup first frees whatever an earlier setup left. It then builds the
 * vertex layout, loads the shader with it, loads the meshes with that layout and draws one
 * geometry pass unseen at time 0. releaseResources is the only code that frees the meshes, the
 * layout and the shader; setup and the destructor both call it.
 */
#include "zlv_meshscene.h"

#include <GL/glew.h>

#include "brd_mesh.h"
#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vertexdef.h"
#include "km_quat.h"
#include "zlv_common.h"
#include "zlv_meshloading.h"
#include "zlv_projection.h"
#include "zlv_uniforms.h"

MeshScene::MeshScene(const std::string& sceneFile, const std::string& meshName, std::vector<MeshPlacement> placements)
    : mSceneFile(sceneFile), mMeshName(meshName), mPlacements(std::move(placements))
{
    // These track names are what the engine's data uses to reach the colour, emissive and glow
    // that renderPass reads at each local time.
    addPlugin("valv color", &mColor);
    addPlugin("valv emissive", &mEmissive);
    addPlugin("valv glow", &mGlow);
}

MeshScene::~MeshScene()
{
    releaseResources();
}

void MeshScene::releaseResources()
{
    for (auto& entry : mMeshes)
        delete entry.second;
    mMeshes.clear();
    delete mVertexDef;
    mVertexDef = nullptr;
    // The shader is released only if one was loaded, so calling this before any setup or twice in
    // a row frees nothing twice.
    if (mShader != nullptr)
        mDisplay->releaseResource(mShader);
    mShader = nullptr;
}

void MeshScene::setup()
{
    // A second set-up starts over instead of leaking the first one's meshes.
    releaseResources();
    mVertexDef = createVertexDef("va_");
    mShader = mDisplay->loadShader("city/shader", mVertexDef);
    loadMeshFromQ3D(mDisplay, mSceneFile, mVertexDef, mMeshes);
    drawUnseen([this] { renderPass(0.0f, 0.0f, 0.0f, PASS_GEOMETRY); });
}

void MeshScene::setupWithProgress(quarnel::EffectProgressUpdate&)
{
    setup();
}

std::vector<kelmora::Matrix4f> MeshScene::getModelMatrices() const
{
    std::vector<kelmora::Matrix4f> models;
    for (const MeshPlacement& placement : mPlacements) {
        kelmora::Matrix4f model;
        // The identity quaternion leaves each copy unrotated, so a placement gives only the scale
        // and the translation.
        model.setTransform(placement.position, kelmora::Quatf(), placement.scale);
        models.push_back(model);
    }
    return models;
}

void MeshScene::renderPass(float localTime, float, float, int pass)
{
    // Without a shader or the shared Common there is nothing to draw with and no view, so the pass
    // does nothing.
    if (pass != PASS_GEOMETRY || mShader == nullptr || mCommon == nullptr)
        return;
    const kelmora::Matrix4f projection = getSceneProjection(mDisplay);
    const kelmora::Matrix4f view = mCommon->mViewMatrix;

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mDisplay->setShader(mShader);
    setUniform(mShader, "projectmatrix", projection);
    setUniform(mShader, "glow", mGlow.getValue(localTime));
    setUniform(mShader, "emissive", mEmissive.getValue(localTime));
    display::setColorRGB(mColor.getColor(localTime));

    // The mesh is looked up on every call. When no mesh has mMeshName, the GL state and uniforms
    // are still set but nothing is drawn.
    auto found = mMeshes.find(mMeshName);
    if (found != mMeshes.end()) {
        // Each model matrix is taken by value, so combining it with the view leaves
        // getModelMatrices' result untouched.
        for (kelmora::Matrix4f modelView : getModelMatrices()) {
            modelView.preMultiply(view);
            setModelView(mShader, modelView);
            found->second->draw();
        }
    }
    mDisplay->setShader(nullptr);
}
