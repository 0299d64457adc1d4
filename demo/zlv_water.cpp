/*
 * Draws a wave-shaded sphere-like mesh and a twenty-sided pillar, and writes the shared view and
 * camera matrices from its own camera track. setup loads both shaders, the vertex definition and
 * the mesh; releaseResources frees them and is called again on a second setup and by the
 * destructor. In the geometry pass the mesh is drawn first with the water shader, then the pillar
 * in immediate mode with the other shader, both under the same model-view.
 */
#include "zlv_water.h"

#include <GL/glew.h>

#include <cmath>

#include "brd_mesh.h"
#include "dis_displaygl.h"
#include "dis_draw.h"
#include "dis_shader.h"
#include "dis_vertexdef.h"
#include "km_angle.h"
#include "km_quat.h"
#include "zlv_common.h"
#include "zlv_meshloading.h"
#include "zlv_projection.h"
#include "zlv_uniforms.h"

Water::Water()
{
    addPlugin("camera", &mCamera);
    addPlugin("color", &mColor);
    addPlugin("color2", &mColor2);
    addPlugin("flowerIntensity", &mFlowerIntensity);
    addPlugin("ringSize", &mRingSize);
    addPlugin("pelare", &mPillarHeight);
}

Water::~Water()
{
    releaseResources();
}

// Deletes and nulls every resource, so calling it again, or before anything was loaded, leaves the
// members null and frees nothing twice.
void Water::releaseResources()
{
    delete mSphere;
    mSphere = nullptr;
    delete mVertexDef;
    mVertexDef = nullptr;
    // Loops over the members' addresses so that the null written back lands in the members
    // themselves; a shader is handed back to the display only if it was loaded.
    for (display::Shader** shader : {&mWaterShader, &mPillarShader}) {
        if (*shader != nullptr)
            mDisplay->releaseResource(*shader);
        *shader = nullptr;
    }
}

void Water::setup()
{
    // A second set-up starts over instead of leaking the first one's resources.
    releaseResources();
    // The vertex definition must exist before the water shader and the mesh load, since both are
    // given it.
    mVertexDef = createTexturedVertexDef("va_");
    mWaterShader = mDisplay->loadShader("water/shader", mVertexDef);
    mPillarShader = mDisplay->loadShader("cubes/shader", nullptr);
    std::vector<brunda::Mesh*> meshes;
    try {
        loadMeshFromQ3D(mDisplay, "water/sphereish.q3d", mVertexDef, meshes, "");
    } catch (...) {
        // The meshes uploaded before the failure have no other owner.
        for (brunda::Mesh* mesh : meshes)
            delete mesh;
        throw;
    }
    // With no mesh loaded mSphere stays null; renderPass checks for that and still draws the
    // pillar.
    if (!meshes.empty())
        mSphere = meshes[0];
    // Only the first mesh is drawn; the rest would have no owner.
    for (size_t i = 1; i < meshes.size(); ++i)
        delete meshes[i];
    // Runs one geometry pass at time zero through drawUnseen right after loading.
    drawUnseen([this] { renderPass(0.0f, 0.0f, 0.0f, PASS_GEOMETRY); });
}

void Water::setupWithProgress(quarnel::EffectProgressUpdate&)
{
    setup();
}

kelmora::Matrix4f Water::getModelMatrix()
{
    kelmora::Matrix4f model;
    // A quarter turn in radians (pi / 2).
    const float quarter = 1.5707964f;
    model.setTransform(kelmora::Vector3f(0.0f, 0.0f, -60.0f),
                       kelmora::Quatf(kelmora::Eulerf(kelmora::Vector3f(quarter, 0.0f, 0.0f), kelmora::EULER_XYZ)),
                       kelmora::Vector3f(1.0f, 1.0f, 1.0f));
    return model;
}

std::vector<kelmora::Vector3f> Water::makePillar(float heightFactor)
{
    const kelmora::Vector3f bottom(0.0f, 0.0f, 0.0f);
    // The top scales with the factor: 0.5 puts it at 100 units, 0 collapses the pillar onto its
    // foot.
    const kelmora::Vector3f top = kelmora::Vector3f(0.0f, kPillarHeight, 0.0f) * heightFactor;
    auto rim = [](int step) {
        // Each step is 360 / 20 = 18 degrees; step 20 lands on 360 degrees, the same point as step
        // 0, which closes the ring.
        const float angle = static_cast<float>(step * kelmora::degToRad(360.0) / kPillarSides);
        return kelmora::Vector3f(kPillarRadius * std::sin(angle), 0.0f, kPillarRadius * std::cos(angle));
    };
    std::vector<kelmora::Vector3f> corners;
    for (int i = 0; i < kPillarSides; ++i) {
        corners.push_back(bottom + rim(i));
        corners.push_back(bottom + rim(i + 1));
        corners.push_back(top + rim(i + 1));
        corners.push_back(top + rim(i));
    }
    return corners;
}

void Water::drawPillar(float heightFactor)
{
    const std::vector<kelmora::Vector3f> corners = makePillar(heightFactor);
    glBegin(GL_QUADS);
    // Each quad runs from grey at its two foot corners to white at its two top corners, giving a
    // vertical gradient.
    for (size_t i = 0; i < corners.size(); i += 4) {
        display::setColorRGB(kelmora::Vector3f(0.5f, 0.5f, 0.5f));
        display::emitVertex3(corners[i]);
        display::emitVertex3(corners[i + 1]);
        display::setColorRGB(kelmora::Vector3f(1.0f, 1.0f, 1.0f));
        display::emitVertex3(corners[i + 2]);
        display::emitVertex3(corners[i + 3]);
    }
    glEnd();
}

void Water::renderPass(float localTime, float, float, int pass)
{
    // Without the shared state nothing is written or drawn.
    if (mCommon == nullptr)
        return;
    const kelmora::Matrix4f projection = getSceneProjection(mDisplay);
    // The view and camera matrices are written in every pass, not only the geometry pass, so the
    // other effects read this camera whatever pass runs.
    mCommon->mViewMatrix = mCamera.getViewMatrix(localTime);
    mCommon->mCameraMatrix = mCamera.getMatrix(localTime);
    if (pass != PASS_GEOMETRY || mWaterShader == nullptr)
        return;

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mDisplay->setShader(mWaterShader);
    kelmora::Matrix4f modelView = getModelMatrix();
    // Pre-multiplying by the view gives view x model, which setModelView passes on as both
    // position and normal matrix.
    modelView.preMultiply(mCommon->mViewMatrix);
    setUniform(mWaterShader, "projectmatrix", projection);
    setModelView(mWaterShader, modelView);
    setUniform(mWaterShader, "waveTime", localTime);
    setUniform(mWaterShader, "glow", 0.0f);
    setUniform(mWaterShader, "emissive", 1.0f);
    setUniform(mWaterShader, "ringSize", mRingSize.getValue(localTime));
    setUniform(mWaterShader, "flowerIntensity", mFlowerIntensity.getValue(localTime));
    setUniform(mWaterShader, "color0", mColor.getColor(localTime));
    setUniform(mWaterShader, "color1", mColor2.getColor(localTime));
    if (mSphere != nullptr)
        mSphere->draw();

    // Unbinds the buffers the mesh draw may have left bound before the pillar goes in through
    // immediate-mode calls.
    mDisplay->setVBO(nullptr);
    mDisplay->setIBO(nullptr);
    // Culling is off for the pillar so its quads show from either side, whatever their winding.
    glDisable(GL_CULL_FACE);
    mDisplay->setShader(mPillarShader);
    setUniform(mPillarShader, "projectmatrix", projection);
    // The pillar reuses the sphere's model-view, so its corners are in the sphere's rotated frame
    // at z = -60.
    setModelView(mPillarShader, modelView);
    setUniform(mPillarShader, "glow", 0.6f);
    setUniform(mPillarShader, "emissive", 0.3f);
    drawPillar(mPillarHeight.getValue(localTime));

    mDisplay->setShader(nullptr);
    // Leaves culling on.
    glEnable(GL_CULL_FACE);
}
