// Keeps the loaded OpenGL driver mapped until the process ends.
#pragma once

namespace zolvane::display {

// The driver is unloaded when the window system connection closes, and the allocations it made
// and never freed would then show in a leak check without a module name that a suppression
// could match. Call once a GL context exists; later calls change nothing. Harmless without a
// leak check: the driver stays mapped, unused, until the process ends, and a later window
// finds it loaded.
void pinGLDriver();

} // namespace zolvane::display
