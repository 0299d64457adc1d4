// The one display implementation: a GLFW window with an OpenGL compatibility context.
#pragma once

#include "dis_display_glfw_joystick.h"

#include <exception>
#include <set>
#include <string>
#include <vector>

#include "dis_displaygl.h"
#include "dis_input.h"
#include "dis_resourceset.h"

namespace zolvane::display {

class DisplayGLFW : public DisplayGL {
public:
    // At most one lives at a time.
    static DisplayGL* create();
    // The connection to the X server lost (a logout, a server that crashed): "The connection
    // to the X server <name> was lost", empty while it holds. From the loss on, the display
    // calls neither the server nor the GL driver again (its GL objects are forgotten, the
    // window is left to the process's end) and runFrame throws an Exception with that line, so
    // that a run ends as after any other failure; once lost, the process has no X server
    // again. Also while Alt+Enter makes the window again: it is not made on a connection known
    // to be lost, and a loss while it is made ends the frame the same way. While the first
    // window is made the process ends at once instead, with that line on standard error and
    // status 1: the GL driver would crash on the dead connection, and before the window there
    // is nothing of the author's to save.
    static std::string getConnectionLoss();

    DisplayGLFW();
    ~DisplayGLFW() override;

    void getVideoModes(std::vector<WindowMode>& modes) override;
    const std::set<std::string>& getExtensions() const override { return mExtensions; }
    bool supportsExtension(const std::string& name) const override;
    void open(const WindowMode& mode) override;
    void close() override;
    bool runFrame() override;
    void run() override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;
    WindowMode getWindowMode() const override { return mWindowMode; }
    void getScreenShotRGB24(std::vector<uint8_t>& buffer) const override;
    void getScreenShot(am::Image& image) const override;
    void setArchive(am::ArchiveManager* archive) override;
    am::ArchiveManager* getArchive() const override { return mArchive; }
    float getFPS() const override { return mFps; }
    float getTime() const override;
    kelmora::Vector3T<float> getMouse() const override;
    void setVBO(VBO* vbo) override;
    void setIBO(IBO* ibo) override;
    void setFBO(FBO* fbo) override;
    void setTexture(Texture* texture, int channel) override;
    void setShader(Shader* shader) override;
    void draw(DrawMode mode, int firstIndex, int numIndices, int firstVertex, int numVertices) override;
    void resetState() override;
    void setRedraw(bool redraw) override { mRedrawRequested = redraw; }
    void setRenderSize(int width, int height) override;
    bool supportsShaders() const override;
    bool supportsRenderTargets() const override;
    int getMaxVertexAttribs() const override;
    VBO* createVBO(int numVertices, const VertexDef* def, ResourceMode mode) override;
    IBO* createIBO(int numIndices, IBO::Format format, ResourceMode mode) override;
    FBO* createFBO(int width, int height, bool unused) override;
    FBO* getFBO() const override { return mCurrentFBO; }
    Texture* loadTexture(const std::string& file, bool unique) override;
    Texture* loadTextureDecl(const std::string& file, const Texture::TextureDeclaration& decl, bool unique) override;
    Texture* createTextureFromImage(const am::Image& image, const Texture::TextureDeclaration& decl) override;
    Texture* createTexture(const Texture::TextureDeclaration& decl) override;
    Shader* createShader(const VertexDef* def) override;
    Shader* loadShaderFiles(const std::string& vertexFile, const std::string& pixelFile, const VertexDef* def) override;
    ShaderSource* loadVertexShaderSource(const std::string& file, bool unused) override;
    ShaderSource* loadPixelShaderSource(const std::string& file, bool unused) override;
    OcclusionQueries* createOcclusionQueries() override;
    void releaseResource(Resource* resource) override;
    const std::set<Resource*>& getResources() const override { return mResources.getResources(); }

    // Drop every GL object / rebuild every disposed one.
    void disposeResources();
    void restoreResources();

    bool isOpen() const { return mOpened; }
    int getActiveChannel() const { return mActiveChannel; }
    Texture* getBoundTexture(int channel) const;
    bool isKeyDown(int key) const;

    // Test support, not part of the library: defined in display/dis_display_glfw_testhook.h
    // of the zolvane_display_testhook target, which tests, tools and benchmarks link.
    struct TestHook;

protected:
    const JoystickSource& getDeviceJoystick() const override;

private:
    friend struct TestHook;
    friend struct Callbacks;

    void initGLFW();
    // Takes Xlib's I/O error (see getConnectionLoss) before glfwInit; that of another
    // connection goes on to the handler there was before.
    static void watchConnection();
    // Keeps the process alive after the loss of the connection glfwInit opened.
    static void watchDisplayConnection();
    // Gives Xlib's I/O error back to the handler there was before watchConnection.
    static void stopWatchingConnection();
    static void throwIfConnectionLost();
    // The loss known, or shown by the server's end of the socket: noted as a loss.
    static bool isConnectionLost();
    // The loss known, without a look at the socket.
    static bool isLossKnown();
    // Runs call, which reaches the X server (through GLFW, Xlib or the GL driver); false once
    // the connection is lost, before or during it. A loss found inside it, by Xlib or by a
    // crash of the driver on the dead connection, comes back here at once: call must hold
    // nothing that needs undoing (no object of ours with a destructor, no callback of ours),
    // and after false nothing may reach the server or the driver again (forgetWindow).
    static bool reachServerThrough(void (*call)(void*), void* context);
    template <typename Call>
    static bool reachServer(Call call)
    {
        return reachServerThrough([](void* context) { (*static_cast<Call*>(context))(); }, &call);
    }
    // After a loss: the GL objects forgotten without a call to the driver, the window left
    // to the process's end, nothing current; then forgetWindowAndThrow throws the loss.
    void forgetWindow();
    [[noreturn]] void forgetWindowAndThrow();
    // No window, nothing current, no attributes pushed, no key held.
    void clearWindowState();
    // While it lives, a window is being made: a loss of the connection, found by Xlib or by a
    // crash of the driver, ends the process (see getConnectionLoss). connected: glfwInit has
    // opened the connection.
    struct WindowMaking {
        explicit WindowMaking(bool connected);
        ~WindowMaking();
        WindowMaking(const WindowMaking&) = delete;
        WindowMaking& operator=(const WindowMaking&) = delete;
    };
    // Throws what a listener threw inside a GLFW callback, once.
    void rethrowCallbackFailure();
    void toggleFullscreen();
    void rememberWindowedSize(int width, int height);
    int closeProcedure();
    void fillEvent(Event& event) const;
    void readWindow(int width, int height, unsigned int format, void* pixels) const;
    template <typename Call>
    bool dispatch(Call call);

    void onKey(int glfw2Key, int action);
    void onChar(unsigned int codepoint);
    void onMouseButton(int button, int action);
    void onCursor(double x, double y);
    void onScroll(double dy);
    void onWindowSize(int width, int height);
    void onWindowClose();

    ResourceSet mResources;
    Shader* mCurrentShader = nullptr;
    VBO* mCurrentVBO = nullptr;
    IBO* mCurrentIBO = nullptr;
    FBO* mCurrentFBO = nullptr;
    int mActiveChannel = 0;
    Texture* mBoundTextures[8] = {};
    int mFramesToClear = 0;
    bool mGlfwInitialised = false;
    bool mOpened = false;
    // A window was made once: the next ones are made while the demo plays.
    bool mWindowMade = false;
    bool mRedrawRequested = false;
    bool mIconified = false;
    bool mActive = false;
    WindowMode mWindowMode;
    float mPointerX = 0.0f;
    float mPointerY = 0.0f;
    float mWheel = 0.0f;
    std::vector<Listener*> mListeners;
    bool mKeys[KEY_COUNT] = {};
    float mFrameClock = 0.0f;
    ClickTracker mClicks;
    bool mQuitRequested = false;
    bool mAttributesPushed = false;
    float mFps = 0.0f;
    float mFpsPeriodStart = 0.0f;
    float mFramesInPeriod = 0.0f;
    am::ArchiveManager* mArchive = nullptr;
    std::set<std::string> mExtensions;
    float mFramePeriod = 0.0f;
    bool mTogglePending = false;
    // The window's size when not full screen, which leaving full screen gives back.
    int mWindowedWidth = 0;
    int mWindowedHeight = 0;
    // What a listener threw inside a GLFW callback, until the poll returns.
    std::exception_ptr mCallbackFailure;
    void* mWindow = nullptr;
    GlfwJoystick mJoystick;
};

} // namespace zolvane::display

namespace zolvane::display {

// GLFW 3 key code to GLFW 2 key code by name; -1 for keys GLFW 2 did not have.
int glfwKeyToGlfw2(int glfwKey);
// The GLFW 2 code of a key of the window: a printable key gives the character the keyboard
// layout puts on it (upper case for letters), every other key as glfwKeyToGlfw2.
int layoutKeyToGlfw2(int glfwKey, int scancode);
// The GLFW 2 code of the one character named in UTF-8 (as GLFW names a key), upper-cased;
// fallback when the name is not a single printable Latin-1 character.
int glfw2KeyFromName(const char* name, int fallback);
// The inverse, for driving the window with GLFW 2 numbers; -1 when there is none.
int glfw2KeyToGlfw(int glfw2Key);

} // namespace zolvane::display
