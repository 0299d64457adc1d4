// The whole math library.
#pragma once

#include "km_angle.h"
#include "km_matrix.h"
#include "km_quat.h"
#include "km_rect.h"
#include "km_splinebase.h"
#include "km_vector2.h"
#include "km_vector3.h"
#include "km_vector4.h"
