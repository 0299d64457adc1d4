#include "zlv_commoneffect.h"

#include <GL/glew.h>

#include "dis_displaygl.h"
#include "km_matrix.h"
#include "zlv_common.h"

CommonEffect::CommonEffect() : mCommon(nullptr)
{
}

CommonEffect::~CommonEffect() = default;

void CommonEffect::drawUnseen(const std::function<void()>& draw)
{
    if (mCommon == nullptr || mCommon->mGeometryTarget == nullptr || mDisplay == nullptr)
        return;
    const kelmora::Matrix4f view = mCommon->mViewMatrix;
    const kelmora::Matrix4f camera = mCommon->mCameraMatrix;
    display::FBO* target = mDisplay->getFBO();
    // The current vertex values are put back by hand: the GL's attribute stack may not restore
    // those that a draw from arrays left.
    float colour[4], normal[3], texCoord[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
    glPushAttrib(GL_ENABLE_BIT);
    mDisplay->setFBO(mCommon->mGeometryTarget);
    draw();
    // A mesh leaves its buffers bound; the frames bind what they draw from.
    mDisplay->setVBO(nullptr);
    mDisplay->setIBO(nullptr);
    mDisplay->setFBO(target);
    glPopAttrib();
    glColor4fv(colour);
    glNormal3fv(normal);
    glTexCoord4fv(texCoord);
    mCommon->mViewMatrix = view;
    mCommon->mCameraMatrix = camera;
}
