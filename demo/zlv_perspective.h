// The projection every scene effect draws with: 45 degrees vertical field of view, the
// window's aspect, near plane 1, far plane 3200.
#pragma once

#include "dis_displaygl.h"
#include "km_angle.h"
#include "km_matrix.h"
#include "zlv_names.h"

inline kelmora::Matrix4f getScenePerspective(const display::DisplayGL* display)
{
    const display::WindowMode mode = display->getWindowMode();
    kelmora::Matrix4f projection;
    projection.setPerspective(kelmora::degToRad(45.0f), static_cast<float>(mode.width) / static_cast<float>(mode.height),
                              1.0f, 3200.0f);
    return projection;
}
