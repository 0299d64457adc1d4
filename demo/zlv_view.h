// The projection every scene effect of the demo shares: 45 degrees vertical field of view,
// the window's aspect, near plane 1, far plane 3200.
#pragma once

#include "km_matrix.h"
#include "zlv_names.h"

namespace zolvane::display {
class DisplayGL;
}

kelmora::Matrix4f effectProjection(const display::DisplayGL* display);
