// The abstract display: window, frame loop, listeners, binding state and resource factories.
//
// Lifecycle
//   DisplayGLFW::create()      the one display of the process (a second one throws)
//   setArchive(&archives)      where textures and shaders are read from
//   open(WindowMode)           makes the window and the GL context; a second open only resizes
//   addListener / Listener(d)  listeners get input and onDraw in the order they were added;
//                              a listener added while the window is open gets onResize at once
//   run() or runFrame()        run() loops runFrame() until it returns false: the window was
//                              closed, a listener returned RESULT_QUIT and none vetoed onClose,
//                              or close() was called from a handler
//   close()                    disposes every resource's GL object, then the window
//                              (Alt+Enter closes and reopens it full screen or back, and
//                              restores the resources in between)
//   delete                     destroys what resources are left and detaches the listeners
//
// Loop modes (WindowMode::loopMode): LOOP_FREE draws as fast as it can; LOOP_VSYNC waits for
// the monitor; LOOP_VSYNC_CAP also waits out 1/fps after the previous frame; LOOP_EVENTS
// sleeps until an event and draws only when a handler returned RESULT_REDRAW, setRedraw was
// called or the window needs a repaint; LOOP_FIXED_STEP is vsync with a display clock (getTime) that advances
// exactly 1/fps per frame.
//
// Each drawn frame: resetState() (and a centred letterbox viewport when the render size
// differs from the window size), then every listener's onDraw in order, then resetState()
// again and the buffer swap. resetState pops the GL attributes back to those pushed by the previous
// reset and pushes them again, loads the identity modelview and a 45-degree perspective,
// turns depth test, blending, texturing and scissor off, sets the viewport to the window and
// unbinds buffers, target, shader and all eight texture units. A listener thus starts each
// frame from a known state but finds whatever the listeners before it left in that frame.
//
// Resources: every VBO, IBO, FBO, texture, shader and set of occlusion queries is made by the
// display's factories, born disposed with one reference (its GL object appears at first use)
// and owned by the display. Holders call release() when done; the display deletes a resource
// when its count reaches zero and deletes whatever is left when it is destroyed (logging how
// many).
// Listeners are not owned: a listener's destructor detaches it.
#pragma once

#include <set>
#include <string>
#include <vector>
#include <cstdint>

#include "am_archivemanager.h"
#include "am_image.h"
#include "dis_events.h"
#include "dis_texture.h"
#include "dis_buffers.h"
#include "dis_joystick.h"

namespace zolvane::display {

class Resource;
class Shader;
class ShaderSource;
class FBO;
class OcclusionQueries;
class VertexDef;
class DisplayGL;

// Settings of the window and the frame loop.
struct WindowMode {
    WindowMode() = default;
    // Render size and window size both width x height; resizable unless full screen.
    WindowMode(const std::string& title, int width, int height, bool fullscreen);

    int renderWidth = 800;
    int renderHeight = 600;
    std::string title = "The Untitled Application";
    int width = 800;
    int height = 600;
    int bitsPerPixel = 32;
    float fps = 0.0f; // set by the caller
    int loopMode = 0; // set by the caller (LOOP_*)
    bool fullscreen = false;
    bool resizable = true;
    int fsaaSamples = 0;
};

enum LoopMode {
    LOOP_FREE = 0,      // poll, draw every frame, no vsync
    LOOP_VSYNC = 1,     // poll, draw every frame, vsync
    LOOP_VSYNC_CAP = 2, // as 1, waiting until 1/fps after the previous frame
    LOOP_EVENTS = 3,    // wait for events, draw only on request
    LOOP_FIXED_STEP = 4 // as 1, the display clock advances 1/fps per frame
};

// Result bits of the input handlers.
enum ListenerResult {
    RESULT_CONSUMED = 1, // later listeners do not get the event
    RESULT_QUIT = 2,     // runs the close procedure
    RESULT_REDRAW = 4    // requests a drawn frame (loop mode 3)
};

// Receiver of the display's input events and draw calls.
class Listener {
public:
    Listener() = default;
    explicit Listener(DisplayGL* display);
    virtual ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    virtual int onMouseUp(const MouseButtonEvent* event);
    virtual int onMouseDown(const MouseButtonEvent* event);
    virtual int onMouseMove(const MouseMoveEvent* event);
    virtual int onMouseWheel(const MouseMoveEvent* event);
    virtual int onKeyDown(const KeyEvent* event);
    virtual int onKeyUp(const KeyEvent* event);
    virtual int onCharDown(const CharEvent* event);
    virtual int onCharUp(const CharEvent* event);
    // Bit 1 of the result vetoes closing.
    virtual int onClose();
    virtual void onResize(int width, int height);
    virtual void onReserved();
    virtual void onDraw();
    virtual int onIconify(bool iconified);
    virtual int onActivate(bool active);

    // Detaches from the current display, then attaches to the new one (null: stay detached).
    void setDisplay(DisplayGL* display);
    DisplayGL* getDisplay() const { return mDisplay; }

private:
    DisplayGL* mDisplay = nullptr;
};

class DisplayGL {
public:
    enum DrawMode { DRAW_NONE = 0, DRAW_TRIANGLES = 1, DRAW_QUADS = 2, DRAW_POINTS = 3, DRAW_LINES = 4 };
    enum ResourceMode { RESOURCE_STATIC = 0, RESOURCE_STREAM = 1, RESOURCE_DYNAMIC = 2 };

    DisplayGL() = default;
    virtual ~DisplayGL() = default;
    DisplayGL(const DisplayGL&) = delete;
    DisplayGL& operator=(const DisplayGL&) = delete;

    virtual void getVideoModes(std::vector<WindowMode>& modes) = 0;
    virtual const std::set<std::string>& getExtensions() const = 0;
    virtual bool supportsExtension(const std::string& name) const = 0;
    virtual void open(const WindowMode& mode) = 0;
    virtual void close() = 0;
    virtual bool runFrame() = 0;
    virtual void run() = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    virtual WindowMode getWindowMode() const = 0;
    // Resizes the buffer to width x height x 3 and fills it, top row first.
    virtual void getScreenShotRGB24(std::vector<uint8_t>& buffer) const = 0;
    // The image must have the window's size and be writable.
    virtual void getScreenShot(am::Image& image) const = 0;
    virtual void setArchive(am::ArchiveManager* archive) = 0;
    virtual am::ArchiveManager* getArchive() const = 0;
    virtual float getFPS() const = 0;
    virtual float getTime() const = 0;
    // Pointer x, pointer y and the wheel position.
    virtual kelmora::Vector3T<float> getMouse() const = 0;
    virtual void setVBO(VBO* vbo) = 0;
    virtual void setIBO(IBO* ibo) = 0;
    virtual void setFBO(FBO* fbo) = 0;
    virtual void setTexture(Texture* texture, int channel) = 0;
    virtual void setShader(Shader* shader) = 0;
    virtual void draw(DrawMode mode, int firstIndex, int numIndices, int firstVertex, int numVertices) = 0;
    virtual void resetState() = 0;
    virtual void setRedraw(bool redraw) = 0;
    // -1 stands for the window's width or height.
    virtual void setRenderSize(int width, int height) = 0;
    virtual bool supportsShaders() const = 0;
    virtual bool supportsRenderTargets() const = 0;
    virtual int getMaxVertexAttribs() const = 0;
    virtual VBO* createVBO(int numVertices, const VertexDef* def, ResourceMode mode) = 0;
    virtual IBO* createIBO(int numIndices, IBO::Format format, ResourceMode mode) = 0;
    virtual FBO* createFBO(int width, int height, bool unused) = 0;
    virtual FBO* getFBO() const = 0;
    virtual Texture* loadTexture(const std::string& file, bool unique) = 0;
    virtual Texture* loadTextureDecl(const std::string& file, const Texture::TextureDeclaration& decl, bool unique) = 0;
    virtual Texture* createTextureFromImage(const am::Image& image, const Texture::TextureDeclaration& decl) = 0;
    virtual Texture* createTexture(const Texture::TextureDeclaration& decl) = 0;
    virtual Shader* createShader(const VertexDef* def) = 0;
    virtual Shader* loadShaderFiles(const std::string& vertexFile, const std::string& pixelFile,
                                    const VertexDef* def) = 0;
    // loadShaderFiles(base + ".vert", base + ".frag", def).
    virtual Shader* loadShader(const std::string& baseName, const VertexDef* def);
    virtual ShaderSource* loadVertexShaderSource(const std::string& file, bool unused) = 0;
    virtual ShaderSource* loadPixelShaderSource(const std::string& file, bool unused) = 0;
    // A set of occlusion queries, none reserved yet.
    virtual OcclusionQueries* createOcclusionQueries() = 0;
    virtual void releaseResource(Resource* resource) = 0;
    virtual const std::set<Resource*>& getResources() const = 0;

    // Window width / window height.
    float getAspect() const;

    // The joystick the engine reads: the device's, unless a test put a scripted one in place.
    const JoystickSource& getJoystick() const;
    // Null goes back to the device's joystick. The source must outlive its use here.
    void setJoystickSource(const JoystickSource* source) { mJoystickOverride = source; }

protected:
    // The display's own joystick; the base has none.
    virtual const JoystickSource& getDeviceJoystick() const;

private:
    const JoystickSource* mJoystickOverride = nullptr;
};

} // namespace zolvane::display
