// The tests pin the GL driver with the display's own pin, for the leak check at their exit.
#pragma once

#include "dis_gl_driver.h"

namespace zolvane::test {

using display::pinGLDriver;

} // namespace zolvane::test
