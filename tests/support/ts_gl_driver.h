// Keeps the loaded OpenGL driver mapped until the process ends.
#pragma once

namespace zolvane::test {

// The driver is unloaded when the windowing library terminates, and allocations it made
// (and leaked) would then show up without a module name that the leak suppressions could
// match. Call after a GL context exists; later calls do nothing.
void pinGLDriver();

} // namespace zolvane::test
