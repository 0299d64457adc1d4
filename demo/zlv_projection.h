// The projection the demo's geometry shaders get as "projectmatrix".
#pragma once

#include "dis_displaygl.h"
#include "km_angle.h"
#include "km_matrix.h"
#include "zlv_names.h"

// 45 degrees of vertical field of view, near plane 1, far plane 3200.
inline kelmora::Matrix4f getSceneProjection(float aspect)
{
    kelmora::Matrix4f projection;
    projection.setPerspective(kelmora::degToRad(45.0f), aspect, 1.0f, 3200.0f);
    return projection;
}

// With the aspect of the display's current window.
inline kelmora::Matrix4f getSceneProjection(const display::DisplayGL* display)
{
    return getSceneProjection(display->getAspect());
}
