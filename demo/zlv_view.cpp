/*
 * Builds the scene projection from the current window mode's width and height, so the aspect ratio
 * follows the window.
 */
#include "zlv_view.h"

#include "dis_displaygl.h"
#include "km_angle.h"

kelmora::Matrix4f effectProjection(const display::DisplayGL* display)
{
    const display::WindowMode mode = display->getWindowMode();
    kelmora::Matrix4f projection;
    projection.setPerspective(kelmora::degToRad(45.0f),
                              static_cast<float>(mode.width) / static_cast<float>(mode.height), 1.0f, 3200.0f);
    return projection;
}
