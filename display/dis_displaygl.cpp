/*
 * Shared parts of the GL display layer: a window mode's starting values, a listener's registration
 * with its display, do-nothing event handlers and derived queries such as the aspect ratio and the
 * joystick source in use. A Listener registers itself with a display through setDisplay when built
 * and unregisters through it when destroyed.
 */
#include "dis_displaygl.h"

namespace zolvane::display {

// The render size starts equal to the window size; a fullscreen mode starts not resizable, and
// multisampling starts off.
WindowMode::WindowMode(const std::string& title, int width, int height, bool fullscreen)
    : renderWidth(width), renderHeight(height), title(title), width(width), height(height), fullscreen(fullscreen),
      resizable(!fullscreen), fsaaSamples(0)
{
}

Listener::Listener(DisplayGL* display)
{
    setDisplay(display);
}

Listener::~Listener()
{
    setDisplay(nullptr);
}

void Listener::setDisplay(DisplayGL* display)
{
    if (mDisplay != nullptr) {
        DisplayGL* old = mDisplay;
        // The field is cleared before removeListener runs, so the listener already holds no
        // display while it is being removed.
        mDisplay = nullptr;
        old->removeListener(this);
    }
    if (display != nullptr) {
        mDisplay = display;
        display->addListener(this);
    }
}

int Listener::onMouseUp(const MouseButtonEvent*)
{
    return 0;
}
int Listener::onMouseDown(const MouseButtonEvent*)
{
    return 0;
}
int Listener::onMouseMove(const MouseMoveEvent*)
{
    return 0;
}
int Listener::onMouseWheel(const MouseMoveEvent*)
{
    return 0;
}
int Listener::onKeyDown(const KeyEvent*)
{
    return 0;
}
int Listener::onKeyUp(const KeyEvent*)
{
    return 0;
}
int Listener::onCharDown(const CharEvent*)
{
    return 0;
}
int Listener::onCharUp(const CharEvent*)
{
    return 0;
}
int Listener::onClose()
{
    return 0;
}
void Listener::onResize(int, int)
{
}
void Listener::onReserved()
{
}
void Listener::onDraw()
{
}
// Returns 1 when iconified and 0 otherwise; onActivate follows the same pattern.
int Listener::onIconify(bool iconified)
{
    return iconified ? 1 : 0;
}
int Listener::onActivate(bool active)
{
    return active ? 1 : 0;
}

Shader* DisplayGL::loadShader(const std::string& baseName, const VertexDef* def)
{
    return loadShaderFiles(baseName + ".vert", baseName + ".frag", def);
}

float DisplayGL::getAspect() const
{
    const WindowMode mode = getWindowMode();
    // A zero height gives 1.0; 1280 by 720 gives about 1.778.
    return mode.height != 0 ? static_cast<float>(mode.width) / static_cast<float>(mode.height) : 1.0f;
}

const JoystickSource& DisplayGL::getJoystick() const
{
    // An override, when set, takes the place of the device joystick; the base class's device is
    // one shared NoJoystick.
    return mJoystickOverride != nullptr ? *mJoystickOverride : getDeviceJoystick();
}

const JoystickSource& DisplayGL::getDeviceJoystick() const
{
    static const NoJoystick none;
    return none;
}

} // namespace zolvane::display
