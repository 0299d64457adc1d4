// The GLFW display, in this order:
//   Callbacks            GLFW's window callbacks handed to the one live display
//   Life                 create, construction, GLFW start and the destructor's clean-up
//   Window               video modes, extensions, open, close, the full-screen toggle
//   Frame loop           run and runFrame: events, the listeners' onDraw, pacing, swap
//   Listeners            addListener, removeListener
//   Read-back            screenshots of the window
//   Archive and clock    the asset lookup, the display clock, the pointer
//   Binding state        the current buffers, target, shader and textures; draw; resetState
//   Capabilities         shaders, render targets, vertex attributes
//   Factories            the GPU resources, owned by the display
//   Event delivery       GLFW input turned into listener events, the close procedure
// The keys' tables are in dis_display_glfw_keys.cpp, the joystick in
// dis_display_glfw_joystick.cpp.
#include "dis_display_glfw.h"
#include "dis_gl_driver.h"

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include "am_image.h"
#include "dis_fbo_gl.h"
#include "dis_glerror.h"
#include "dis_occlusionqueries_gl.h"
#include "dis_shader_gl.h"
#include "dis_texture_gl.h"
#include "dis_timer.h"
#include "dis_vboibo_gl.h"
#include "km_matrix.h"
#include "zlv_system.h"

namespace zolvane::display {

namespace {

DisplayGLFW* sInstance = nullptr;

// The classic attribute groups; glPushAttrib's "all" of the original GL.
const GLbitfield kAllAttribBits = 0xFFFFF;

GLFWwindow* window(void* handle)
{
    return static_cast<GLFWwindow*>(handle);
}

// GLFW's last error, for a failure that GLFW only answers with false.
std::string sLastGlfwError;

void onGlfwError(int code, const char* description)
{
    // Called from inside GLFW: nothing may leave it.
    try {
        sLastGlfwError = description ? description : "";
        ZLV_LOG("warning", "display", "GLFW error 0x%x: %s", code, description ? description : "");
    } catch (...) {
    }
}

} // namespace

// ---- Callbacks ----------------------------------------------------------------------------------

// GLFW 3 callbacks carry the window; the one live display takes them. An exception must not
// unwind through GLFW's C code: the first one is kept and thrown again once the event poll has
// returned (runFrame), and the events after it in the same poll are dropped.
struct Callbacks {
    template <typename Handler>
    static void deliver(Handler handler)
    {
        DisplayGLFW* display = sInstance;
        if (display == nullptr || display->mCallbackFailure)
            return;
        try {
            handler(*display);
        } catch (...) {
            display->mCallbackFailure = std::current_exception();
        }
    }

    static void key(GLFWwindow*, int key, int scancode, int action, int)
    {
        deliver([&](DisplayGLFW& display) { display.onKey(layoutKeyToGlfw2(key, scancode), action); });
    }
    static void character(GLFWwindow*, unsigned int codepoint)
    {
        deliver([&](DisplayGLFW& display) { display.onChar(codepoint); });
    }
    static void mouseButton(GLFWwindow*, int button, int action, int)
    {
        deliver([&](DisplayGLFW& display) { display.onMouseButton(button, action); });
    }
    static void cursor(GLFWwindow*, double x, double y)
    {
        deliver([&](DisplayGLFW& display) { display.onCursor(x, y); });
    }
    static void scroll(GLFWwindow*, double, double dy)
    {
        deliver([&](DisplayGLFW& display) { display.onScroll(dy); });
    }
    static void windowSize(GLFWwindow*, int width, int height)
    {
        deliver([&](DisplayGLFW& display) { display.onWindowSize(width, height); });
    }
    static void windowClose(GLFWwindow*)
    {
        deliver([](DisplayGLFW& display) { display.onWindowClose(); });
    }
    static void refresh(GLFWwindow*)
    {
        deliver([](DisplayGLFW& display) { display.setRedraw(true); });
    }
};

double getClockTime()
{
    return glfwGetTime();
}

// ---- Life ---------------------------------------------------------------------------------------

DisplayGL* DisplayGLFW::create()
{
    return new DisplayGLFW();
}

DisplayGLFW::DisplayGLFW()
{
    if (sInstance != nullptr)
        throw Exception("Can not open more than one GLFW-device");
    sInstance = this;
    try {
        initGLFW();
    } catch (...) {
        // No destructor runs for a failed construction: let the next display be created.
        sInstance = nullptr;
        if (!isLossKnown())
            stopWatchingConnection();
        throw;
    }
}

const JoystickSource& DisplayGLFW::getDeviceJoystick() const
{
    return mJoystick;
}

void DisplayGLFW::initGLFW()
{
    glfwSetErrorCallback(onGlfwError);
    watchConnection();
    {
        WindowMaking making(false);
        sLastGlfwError.clear();
        if (!glfwInit()) {
            // Such as no X server to connect to: GLFW said why.
            if (sLastGlfwError.empty())
                throw Exception("DisplayGLFW: Could not initialize GLFW!");
            throw Exception("DisplayGLFW: Could not initialize GLFW! (%s)", sLastGlfwError.c_str());
        }
        watchDisplayConnection();
    }
    glfwSetTime(0.0);
    mGlfwInitialised = true;
}

DisplayGLFW::~DisplayGLFW()
{
    // No listener may keep a pointer to a deleted display.
    const std::vector<Listener*> listeners = mListeners;
    for (Listener* listener : listeners)
        if (listener->getDisplay() == this)
            listener->setDisplay(nullptr);
    mListeners.clear();
    if (mGlfwInitialised) {
        try {
            if (mOpened)
                resetState();
        } catch (const Exception&) {
            // Already logged; the resources still go.
        }
        if (mResources.size() != 0) {
            logMessage("log", "app", __FILE__, __LINE__, "~DisplayGLFW",
                       "When destructing glfw-display, there was %d resources not destroyed.",
                       static_cast<int>(mResources.size()));
        }
        mResources.destroyAll();
        try {
            if (mOpened)
                close();
        } catch (const Exception&) {
            // Already logged.
        }
        GLFWwindow* left = window(mWindow);
        if (left != nullptr && !reachServer([&] { glfwDestroyWindow(left); }))
            forgetWindow();
        mWindow = nullptr;
        // After a loss GLFW may still hold the connection's lock: it goes with the process,
        // and so does the handler that answers for it.
        if (!isConnectionLost()) {
            glfwTerminate();
            stopWatchingConnection();
        }
    }
    sInstance = nullptr;
}

// ---- Window -------------------------------------------------------------------------------------

void DisplayGLFW::getVideoModes(std::vector<WindowMode>& modes)
{
    modes.clear();
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr)
        return;
    int count = 0;
    const GLFWvidmode* videoModes = glfwGetVideoModes(monitor, &count);
    for (int i = 0; videoModes != nullptr && i < count && i < 10000; ++i) {
        WindowMode mode;
        mode.title.clear();
        mode.width = videoModes[i].width;
        mode.height = videoModes[i].height;
        modes.push_back(mode);
    }
}

bool DisplayGLFW::supportsExtension(const std::string& name) const
{
    return mExtensions.count(name) != 0;
}

void DisplayGLFW::open(const WindowMode& mode)
{
    if (!mGlfwInitialised)
        initGLFW();
    mWindowMode = mode;
    mFramePeriod = getFramePeriod(mWindowMode);
    if (mOpened) {
        // A second open only resizes.
        GLFWwindow* w = window(mWindow);
        if (!reachServer([&] { glfwSetWindowSize(w, mWindowMode.width, mWindowMode.height); }))
            forgetWindowAndThrow();
    } else {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_RESIZABLE, mWindowMode.resizable ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_SAMPLES, mWindowMode.fsaaSamples);
        glfwWindowHint(GLFW_DEPTH_BITS, 16);
        glfwWindowHint(GLFW_STENCIL_BITS, 0);
        // Immediate mode, matrix stacks and attribute stacks: a compatibility context.
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
        GLFWmonitor* monitor = mWindowMode.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
        // The first window only: one made again (Alt+Enter) is made while the demo plays, and
        // a loss then ends the run as in the frame loop.
        std::optional<WindowMaking> making;
        if (!mWindowMade)
            making.emplace(true);
        const char* title = mWindowMode.title.c_str();
        GLFWwindow* created = nullptr;
        if (!reachServer(
                [&] { created = glfwCreateWindow(mWindowMode.width, mWindowMode.height, title, monitor, nullptr); }))
            forgetWindowAndThrow();
        if (created == nullptr)
            throw Exception("Could not open window");
        mWindow = created;
        // Full screen takes the monitor's size; the asked one is the window to come back to.
        if (mWindowMode.fullscreen)
            rememberWindowedSize(mode.width, mode.height);
        if (!reachServer([&] {
                glfwMakeContextCurrent(created);
                glfwGetWindowSize(created, &mWindowMode.width, &mWindowMode.height);
            }))
            forgetWindowAndThrow();
        try {
            DIS_GL_STATUS();
            GLenum glew = GLEW_OK;
            if (!reachServer([&] { glew = glewInit(); }))
                forgetWindowAndThrow();
            if (glew != GLEW_OK)
                throw Exception("DisplayGLFW: Could not initialize GLEW!");
            DIS_GL_STATUS();
        } catch (...) {
            if (mWindow != nullptr && !reachServer([&] { glfwDestroyWindow(created); }))
                forgetWindow();
            mWindow = nullptr;
            throwIfConnectionLost();
            throw;
        }
        mExtensions.clear();
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        std::istringstream words(extensions != nullptr ? extensions : "");
        std::string word;
        while (words >> word)
            mExtensions.insert(word);
        if (supportsExtension("GL_ARB_shading_language_100")) {
            const char* version = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
            if (glGetError() == GL_INVALID_ENUM || version == nullptr)
                version = "1.00";
            ZLV_LOG("info", "display", "GL_SHADING_LANGUAGE_VERSION: '%s'\n", version);
        }
        glfwSetInputMode(created, GLFW_STICKY_KEYS, GLFW_TRUE);
        pinGLDriver();
        mOpened = true;
        mWindowMade = true;
    }
    int major = 0;
    int minor = 0;
    int revision = 0;
    glfwGetVersion(&major, &minor, &revision);
    ZLV_LOG("info", "display", "Opened window of resolution %dx%d (glfw version: %d.%d.%d)\n", mWindowMode.width,
            mWindowMode.height, major, minor, revision);
    GLFWwindow* w = window(mWindow);
    const char* title = mWindowMode.title.c_str();
    const int loop = mWindowMode.loopMode;
    const int swapInterval = loop == LOOP_VSYNC || loop == LOOP_VSYNC_CAP || loop == LOOP_FIXED_STEP ? 1 : 0;
    bool iconified = false;
    bool active = false;
    if (!reachServer([&] {
            glfwSetWindowTitle(w, title);
            iconified = glfwGetWindowAttrib(w, GLFW_ICONIFIED) == GLFW_TRUE;
            active = glfwGetWindowAttrib(w, GLFW_FOCUSED) == GLFW_TRUE;
            glfwSwapInterval(swapInterval);
        }))
        forgetWindowAndThrow();
    mFramesToClear = 3;
    glfwSetWindowSizeCallback(w, mWindowMode.resizable ? Callbacks::windowSize : nullptr);
    onWindowSize(mWindowMode.width, mWindowMode.height);
    glfwSetKeyCallback(w, Callbacks::key);
    glfwSetCharCallback(w, Callbacks::character);
    glfwSetCursorPosCallback(w, Callbacks::cursor);
    glfwSetMouseButtonCallback(w, Callbacks::mouseButton);
    glfwSetScrollCallback(w, Callbacks::scroll);
    glfwSetWindowCloseCallback(w, Callbacks::windowClose);
    mQuitRequested = false;
    resetState();
    mIconified = iconified;
    mActive = active;
    mFrameClock = 0.0f;
    if (mWindowMode.loopMode == LOOP_EVENTS) {
        glfwSetWindowRefreshCallback(w, Callbacks::refresh);
        mRedrawRequested = true;
    } else {
        glfwSetWindowRefreshCallback(w, nullptr);
        mRedrawRequested = false;
    }
}

void DisplayGLFW::close()
{
    if (!mOpened)
        throw Exception("DisplayGLFW::close; The display is not open");
    ZLV_LOG("info", "display", "closing display");
    GLFWwindow* w = window(mWindow);
    // Lost before or while it closes: the window is forgotten, not destroyed (see forgetWindow).
    try {
        resetState();
        // The black frames only with a server to show them: once it is gone, the software
        // driver sizes the frame it clears from a window size that Xlib no longer fills in
        // (any number, up to gigabytes to clear).
        if (!reachServer([&] {
                glfwSwapInterval(0);
                for (int i = 0; i < 3; ++i) {
                    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                    glfwSwapBuffers(w);
                }
            })) {
            forgetWindow();
            return;
        }
        DIS_GL_STATUS();
        // While the context still exists.
        disposeResources();
    } catch (...) {
        if (!reachServer([&] { glfwDestroyWindow(w); }))
            forgetWindow();
        clearWindowState();
        throw;
    }
    if (!reachServer([&] { glfwDestroyWindow(w); })) {
        forgetWindow();
        return;
    }
    clearWindowState();
}

void DisplayGLFW::clearWindowState()
{
    mWindow = nullptr;
    mAttributesPushed = false;
    mOpened = false;
    mCurrentShader = nullptr;
    mCurrentVBO = nullptr;
    mCurrentIBO = nullptr;
    mCurrentFBO = nullptr;
    std::fill(std::begin(mBoundTextures), std::end(mBoundTextures), nullptr);
    mActiveChannel = 0;
    // A key held now is let go over the next window, which never saw it pressed: GLFW drops
    // that release, so no key counts as held from here on.
    std::fill(std::begin(mKeys), std::end(mKeys), false);
}

void DisplayGLFW::forgetWindow()
{
    for (Resource* resource : mResources.getResources())
        if (!resource->isDisposed())
            resource->disposeResource(true);
    clearWindowState();
}

void DisplayGLFW::forgetWindowAndThrow()
{
    forgetWindow();
    throwIfConnectionLost();
    throw Exception("DisplayGLFW; the connection to the X server was lost");
}

void DisplayGLFW::rememberWindowedSize(int width, int height)
{
    mWindowedWidth = width;
    mWindowedHeight = height;
}

void DisplayGLFW::toggleFullscreen()
{
    logMessage("log", "app", __FILE__, __LINE__, "onKey", "DisplayGLFW - ALT+ENTER");
    WindowMode mode = mWindowMode;
    mode.fullscreen = !mode.fullscreen;
    // Back from full screen, the window gets the size it had before (or was first asked for),
    // not the monitor's.
    if (!mode.fullscreen && mWindowedWidth > 0 && mWindowedHeight > 0) {
        mode.width = mWindowedWidth;
        mode.height = mWindowedHeight;
        mode.renderWidth = mWindowedWidth;
        mode.renderHeight = mWindowedHeight;
    }
    // Not made again on a connection known to be lost; one lost while it closes or is made
    // again ends the frame as in the frame loop.
    if (isConnectionLost())
        forgetWindowAndThrow();
    disposeResources();
    close();
    if (isConnectionLost())
        forgetWindowAndThrow();
    open(mode);
    restoreResources();
}

void DisplayGLFW::disposeResources()
{
    mResources.disposeResources();
}

void DisplayGLFW::restoreResources()
{
    mResources.restoreResources();
}

// ---- Frame loop ---------------------------------------------------------------------------------

void DisplayGLFW::run()
{
    while (runFrame()) {
    }
}

bool DisplayGLFW::runFrame()
{
    // Nothing more reaches a server known to be gone (the frame before looked at its socket).
    if (isLossKnown())
        forgetWindowAndThrow();
    if (mWindowMode.loopMode == LOOP_EVENTS && mOpened)
        glfwWaitEvents();
    else
        glfwPollEvents();
    if (isConnectionLost())
        forgetWindowAndThrow();
    rethrowCallbackFailure();
    // Destroying the window inside a callback is not allowed: the toggle runs here.
    if (mTogglePending && mOpened) {
        mTogglePending = false;
        toggleFullscreen();
    }
    if (!mOpened)
        return false;
    if (mQuitRequested) {
        mQuitRequested = false;
        return false;
    }
    bool draw = true;
    if (mWindowMode.loopMode == LOOP_EVENTS) {
        draw = mRedrawRequested;
        mRedrawRequested = false;
    }
    GLFWwindow* w = window(mWindow);
    const bool iconified = glfwGetWindowAttrib(w, GLFW_ICONIFIED) == GLFW_TRUE;
    const bool active = glfwGetWindowAttrib(w, GLFW_FOCUSED) == GLFW_TRUE;
    if (iconified != mIconified) {
        for (size_t i = 0; i < mListeners.size(); ++i)
            mListeners[i]->onIconify(iconified);
        mIconified = iconified;
    }
    if (active != mActive) {
        for (size_t i = 0; i < mListeners.size(); ++i)
            mListeners[i]->onActivate(active);
        mActive = active;
    }
    if (!mIconified && draw) {
        DIS_GL_STATUS();
        resetState();
        DIS_GL_STATUS();
        if (mFramesToClear > 0) {
            DIS_GL(glClearColor(0.0f, 0.0f, 0.0f, 0.0f));
            DIS_GL(glClear(GL_COLOR_BUFFER_BIT));
            --mFramesToClear;
        }
        Viewport box;
        if (getLetterbox(mWindowMode, &box)) {
            DIS_GL(glViewport(box.x, box.y, box.width, box.height));
            DIS_GL(glScissor(box.x, box.y, box.width, box.height));
            DIS_GL(glEnable(GL_SCISSOR_TEST));
        }
        // By position, so a listener added meanwhile is reached.
        for (size_t i = 0; i < mListeners.size(); ++i) {
            DIS_GL_STATUS();
            mListeners[i]->onDraw();
            DIS_GL_STATUS();
        }
        DIS_GL_STATUS();
        resetState();
        DIS_GL_STATUS();
    }
    if (mWindowMode.loopMode == LOOP_VSYNC_CAP) {
        if (mFramePeriod > 0.0f) {
            const float target = mFrameClock + mFramePeriod;
            const float wait = target - getTime() - 0.005f;
            if (wait > 0.005f)
                Timer::sleep(wait);
            while (getTime() < target) {
            }
        }
        mFrameClock = getTime();
    } else if (mWindowMode.loopMode == LOOP_FIXED_STEP) {
        mFrameClock += mFramePeriod;
    }
    if (!mOpened)
        return false; // a listener closed the window while drawing
    if (!mIconified && draw)
        glfwSwapBuffers(w);
    // Found in this frame: the frame that ends the loop must not end it as a normal end.
    if (isConnectionLost())
        forgetWindowAndThrow();
    const float now = getTime();
    mFramesInPeriod += 1.0f;
    if (now > mFpsPeriodStart + 1.0f) {
        mFps = mFramesInPeriod / (now - mFpsPeriodStart);
        mFpsPeriodStart = now;
        mFramesInPeriod = 0.0f;
    }
    return mOpened && !glfwWindowShouldClose(w);
}

void DisplayGLFW::rethrowCallbackFailure()
{
    if (!mCallbackFailure)
        return;
    std::exception_ptr failure = mCallbackFailure;
    mCallbackFailure = nullptr;
    std::rethrow_exception(failure);
}

// ---- Listeners ----------------------------------------------------------------------------------

void DisplayGLFW::addListener(Listener* listener)
{
    if (listener == nullptr)
        throw Exception("DisplayGLFW::addListener; No listener given");
    mListeners.push_back(listener);
    if (mOpened)
        listener->onResize(mWindowMode.width, mWindowMode.height);
}

void DisplayGLFW::removeListener(Listener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

// ---- Read-back ----------------------------------------------------------------------------------

void DisplayGLFW::readWindow(int width, int height, unsigned int format, void* pixels) const
{
    // The window's pixels, also while a render target is current.
    const GLuint target = mCurrentFBO != nullptr ? static_cast<FBO_GL*>(mCurrentFBO)->getFrameBufferGL() : 0;
    if (target != 0)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The software driver takes up a size the window system gave the window only at its next
    // drawing call, and a read clipped to the old size then runs past its new buffer (another
    // program, or the user, can resize the window between two event polls). A clear that
    // touches no pixel makes it take the size up first, so the read is clipped to the window
    // as it is.
    const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissorOn)
        glDisable(GL_SCISSOR_TEST);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    if (target != 0)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target);
}

void DisplayGLFW::getScreenShotRGB24(std::vector<uint8_t>& buffer) const
{
    const int width = mWindowMode.width;
    const int height = mWindowMode.height;
    const size_t row = static_cast<size_t>(width) * 3;
    buffer.assign(row * static_cast<size_t>(height), 0);
    if (buffer.empty())
        return;
    // Rows packed without gaps, whatever the width.
    GLint alignment = 4;
    DIS_GL(glGetIntegerv(GL_PACK_ALIGNMENT, &alignment));
    DIS_GL(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    readWindow(width, height, GL_RGB, buffer.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    DIS_GL_STATUS();
    std::vector<uint8_t> swap(row);
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = buffer.data() + row * static_cast<size_t>(i);
        uint8_t* bottom = buffer.data() + row * static_cast<size_t>(height - 1 - i);
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

void DisplayGLFW::getScreenShot(am::Image& image) const
{
    if (image.isNull())
        throw Exception("DisplayGLFW::getScreenShot; No image to write into");
    const int width = mWindowMode.width;
    const int height = mWindowMode.height;
    if (image->getWidth() != width || image->getHeight() != height) {
        throw Exception("DisplayGLFW::getScreenShot; Image of %dx%d does not match the window of %dx%d",
                        image->getWidth(), image->getHeight(), width, height);
    }
    uint8_t* pixels = static_cast<uint8_t*>(image->getWriteData());
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const size_t row = static_cast<size_t>(width) * 4;
    GLint alignment = 4;
    DIS_GL(glGetIntegerv(GL_PACK_ALIGNMENT, &alignment));
    DIS_GL(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    readWindow(width, height, GL_BGRA, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    DIS_GL_STATUS();
    const size_t total = row * static_cast<size_t>(height);
    for (size_t i = 3; i < total; i += 4)
        pixels[i] = 255;
    std::vector<uint8_t> swap(row);
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = pixels + row * static_cast<size_t>(i);
        uint8_t* bottom = pixels + row * static_cast<size_t>(height - 1 - i);
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

// ---- Archive and clock --------------------------------------------------------------------------

void DisplayGLFW::setArchive(am::ArchiveManager* archive)
{
    ZLV_LOG("info", "display", "Assigning archive %p to display %p", static_cast<void*>(archive),
            static_cast<void*>(this));
    mArchive = archive;
}

float DisplayGLFW::getTime() const
{
    if (mWindowMode.loopMode == LOOP_FIXED_STEP)
        return mFrameClock;
    return static_cast<float>(glfwGetTime());
}

kelmora::Vector3T<float> DisplayGLFW::getMouse() const
{
    return kelmora::Vector3T<float>(mPointerX, mPointerY, mWheel);
}

// ---- Binding state ------------------------------------------------------------------------------

namespace {

// Unbinds the current object and binds the next; recorded only once bound, so a failed
// restore leaves nothing current.
template <typename T, typename GL>
void switchCurrent(T*& current, T* next)
{
    if (next == current)
        return;
    if (current != nullptr)
        static_cast<GL*>(current)->unbind();
    current = nullptr;
    if (next != nullptr)
        static_cast<GL*>(next)->bind();
    current = next;
}

} // namespace

void DisplayGLFW::setVBO(VBO* vbo)
{
    switchCurrent<VBO, VBO>(mCurrentVBO, vbo);
}

void DisplayGLFW::setIBO(IBO* ibo)
{
    switchCurrent<IBO, IBO>(mCurrentIBO, ibo);
}

void DisplayGLFW::setFBO(FBO* fbo)
{
    switchCurrent<FBO, FBO_GL>(mCurrentFBO, fbo);
}

void DisplayGLFW::setShader(Shader* shader)
{
    switchCurrent<Shader, Shader_GL>(mCurrentShader, shader);
}

void DisplayGLFW::setTexture(Texture* texture, int channel)
{
    if (channel < 0 || channel >= 8)
        throw Exception("DisplayGLFW::setTexture; Texture channel %d outside 0 to 7", channel);
    if (channel != mActiveChannel) {
        DIS_GL(glActiveTexture(GL_TEXTURE0 + channel));
        mActiveChannel = channel;
    } else if (texture == mBoundTextures[channel]) {
        return;
    }
    if (texture != nullptr) {
        mBoundTextures[channel] = nullptr;
        static_cast<Texture_GL*>(texture)->bind();
        mBoundTextures[channel] = texture;
    } else if (mBoundTextures[channel] != nullptr) {
        static_cast<Texture_GL*>(mBoundTextures[channel])->unbind();
        mBoundTextures[channel] = nullptr;
    }
}

Texture* DisplayGLFW::getBoundTexture(int channel) const
{
    return channel >= 0 && channel < 8 ? mBoundTextures[channel] : nullptr;
}

bool DisplayGLFW::isKeyDown(int key) const
{
    return key >= 0 && key < KEY_COUNT && mKeys[key];
}

void DisplayGLFW::draw(DrawMode outerMode, int firstIndex, int numIndices, int firstVertex, int numVertices)
{
    if (outerMode == DRAW_NONE)
        throw Exception("DisplayGLFW::draw; DRAW_NONE can not be drawn");
    GLenum innerMode = GL_TRIANGLES;
    switch (outerMode) {
    case DRAW_QUADS:
        innerMode = GL_QUADS;
        break;
    case DRAW_POINTS:
        innerMode = GL_POINTS;
        break;
    case DRAW_LINES:
        innerMode = GL_LINES;
        break;
    default:
        break;
    }
    IBO_GL* ibo = static_cast<IBO_GL*>(mCurrentIBO);
    if (firstIndex != -1 || ibo != nullptr) {
        if (ibo == nullptr)
            throw Exception("DisplayGLFW::draw; Indexed draw without an index buffer");
        if (firstIndex == -1) {
            firstIndex = 0;
            numIndices = ibo->getNumIndices();
        }
        if (firstIndex < 0 || numIndices < 0 || static_cast<int64_t>(firstIndex) + numIndices > ibo->getNumIndices()) {
            throw Exception("DisplayGLFW::draw; Indices %d+%d outside the index buffer of %d", firstIndex, numIndices,
                            ibo->getNumIndices());
        }
        const GLenum indexType = ibo->getIndexTypeGL();
        // The element buffer is vertex-array state: bind it for this draw.
        ibo->bindForDraw();
        DIS_GL(glDrawElements(innerMode, numIndices, indexType, ibo->getPointerGL(firstIndex)));
        return;
    }
    if (mCurrentVBO == nullptr)
        throw Exception("DisplayGLFW::draw; Draw without a vertex buffer");
    const int vertices = mCurrentVBO->getNumVertices();
    if (firstVertex == -1) {
        DIS_GL(glDrawArrays(innerMode, 0, vertices));
        return;
    }
    if (firstVertex < 0 || numVertices < 0 || static_cast<int64_t>(firstVertex) + numVertices > vertices) {
        throw Exception("DisplayGLFW::draw; Vertices %d+%d outside the vertex buffer of %d", firstVertex, numVertices,
                        vertices);
    }
    DIS_GL(glDrawArrays(innerMode, firstVertex, numVertices));
}

void DisplayGLFW::resetState()
{
    if (mAttributesPushed)
        DIS_GL(glPopAttrib());
    DIS_GL(glPushAttrib(kAllAttribBits));
    mAttributesPushed = true;

    kelmora::Matrix4f projection;
    const float aspect = mWindowMode.renderHeight != 0 ? static_cast<float>(mWindowMode.renderWidth) /
                                                             static_cast<float>(mWindowMode.renderHeight)
                                                       : 1.0f;
    projection.setPerspective(3.14159265f / 4.0f, aspect, 0.1f, 5000.0f);
    DIS_GL(glMatrixMode(GL_TEXTURE));
    DIS_GL(glLoadIdentity());
    DIS_GL(glMatrixMode(GL_MODELVIEW));
    DIS_GL(glLoadIdentity());
    DIS_GL(glMatrixMode(GL_PROJECTION));
    DIS_GL(glLoadMatrixf(reinterpret_cast<const GLfloat*>(&projection)));
    DIS_GL(glMatrixMode(GL_MODELVIEW));

    DIS_GL(glShadeModel(GL_SMOOTH));
    DIS_GL(glClearDepth(1.0f));
    DIS_GL(glDisable(GL_DEPTH_TEST));
    DIS_GL(glDepthFunc(GL_LEQUAL));
    DIS_GL(glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST));
    DIS_GL(glDisable(GL_LIGHTING));
    DIS_GL(glColor4f(1.0f, 1.0f, 1.0f, 0.5f));
    DIS_GL(glDisable(GL_BLEND));
    DIS_GL(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    DIS_GL(glDisable(GL_TEXTURE_2D));
    DIS_GL(glViewport(0, 0, mWindowMode.width, mWindowMode.height));
    DIS_GL(glScissor(0, 0, mWindowMode.width, mWindowMode.height));
    DIS_GL(glDisable(GL_SCISSOR_TEST));

    setVBO(nullptr);
    setFBO(nullptr);
    setIBO(nullptr);
    setShader(nullptr);
    for (int channel = 7; channel >= 0; --channel)
        setTexture(nullptr, channel);
}

void DisplayGLFW::setRenderSize(int width, int height)
{
    mWindowMode.renderWidth = width == -1 ? mWindowMode.width : width;
    mWindowMode.renderHeight = height == -1 ? mWindowMode.height : height;
    mFramesToClear = 3;
    mRedrawRequested = true;
}

// ---- Capabilities -------------------------------------------------------------------------------

bool DisplayGLFW::supportsShaders() const
{
    return supportsExtension("GL_ARB_shader_objects") && supportsExtension("GL_ARB_shading_language_100") &&
           supportsExtension("GL_ARB_vertex_shader") && supportsExtension("GL_ARB_fragment_shader");
}

bool DisplayGLFW::supportsRenderTargets() const
{
    return supportsExtension("GL_EXT_framebuffer_object");
}

int DisplayGLFW::getMaxVertexAttribs() const
{
    GLint count = 0;
    DIS_GL(glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count));
    return count;
}

// ---- Factories ----------------------------------------------------------------------------------

// Factories: each resource is born disposed with one reference, owned by the display.

VBO* DisplayGLFW::createVBO(int numVertices, const VertexDef* def, ResourceMode mode)
{
    return mResources.adopt(new VBO_GL(this, numVertices, def, mode));
}

IBO* DisplayGLFW::createIBO(int numIndices, IBO::Format format, ResourceMode mode)
{
    return mResources.adopt(new IBO_GL(this, numIndices, format, mode));
}

FBO* DisplayGLFW::createFBO(int width, int height, bool)
{
    return mResources.adopt(new FBO_GL(this, width, height));
}

Texture* DisplayGLFW::loadTexture(const std::string& file, bool unique)
{
    return loadTextureDecl(file, Texture::TextureDeclaration(), unique);
}

Texture* DisplayGLFW::loadTextureDecl(const std::string& file, const Texture::TextureDeclaration& decl, bool unique)
{
    return mResources.loadTexture(
        file, decl, unique, [&] { return new Texture_GL(this, file, decl); });
}

Texture* DisplayGLFW::createTextureFromImage(const am::Image& image, const Texture::TextureDeclaration& decl)
{
    return mResources.adopt(new Texture_GL(this, image, decl));
}

Texture* DisplayGLFW::createTexture(const Texture::TextureDeclaration& decl)
{
    return mResources.adopt(new Texture_GL(this, decl));
}

Shader* DisplayGLFW::createShader(const VertexDef* def)
{
    Shader* shader = mResources.adopt(new Shader_GL(this));
    if (def != nullptr)
        shader->setVertexAttrib(def);
    return shader;
}

Shader* DisplayGLFW::loadShaderFiles(const std::string& vertexFile, const std::string& pixelFile, const VertexDef* def)
{
    Shader* shader = createShader(def);
    shader->addSourceFiles(vertexFile, pixelFile);
    return shader;
}

ShaderSource* DisplayGLFW::loadVertexShaderSource(const std::string& file, bool)
{
    return mResources.adopt(new VertexShaderSource_GL(this, file));
}

ShaderSource* DisplayGLFW::loadPixelShaderSource(const std::string& file, bool)
{
    return mResources.adopt(new PixelShaderSource_GL(this, file));
}

OcclusionQueries* DisplayGLFW::createOcclusionQueries()
{
    return mResources.adopt(new OcclusionQueries_GL(this));
}

void DisplayGLFW::releaseResource(Resource* resource)
{
    if (resource == nullptr)
        return;
    // A deleted resource must not stay current.
    if (resource->getReferenceCount() == 1) {
        if (resource == mCurrentVBO)
            mCurrentVBO = nullptr;
        if (resource == mCurrentIBO)
            mCurrentIBO = nullptr;
        if (resource == mCurrentFBO)
            mCurrentFBO = nullptr;
        if (resource == mCurrentShader)
            mCurrentShader = nullptr;
        for (Texture*& bound : mBoundTextures)
            if (bound == resource)
                bound = nullptr;
    }
    mResources.release(resource);
}

// ---- Event delivery -----------------------------------------------------------------------------

void DisplayGLFW::fillEvent(Event& event) const
{
    event.position = kelmora::Vector2f(mPointerX, mPointerY);
    event.relativePosition =
        kelmora::Vector2f(mWindowMode.width != 0 ? mPointerX / static_cast<float>(mWindowMode.width) : 0.0f,
                          mWindowMode.height != 0 ? mPointerY / static_cast<float>(mWindowMode.height) : 0.0f);
    event.wheel = mWheel;
    event.modifiers = getModifiers(mKeys);
}

template <typename Call>
bool DisplayGLFW::dispatch(Call call)
{
    for (size_t i = 0; i < mListeners.size(); ++i) {
        const int result = call(mListeners[i]);
        if (result & RESULT_REDRAW)
            mRedrawRequested = true;
        if (result & RESULT_CONSUMED)
            return true;
        if (result & RESULT_QUIT)
            closeProcedure();
    }
    return false;
}

int DisplayGLFW::closeProcedure()
{
    if (!mOpened)
        return 1;
    for (size_t i = 0; i < mListeners.size(); ++i)
        if (mListeners[i]->onClose() & 1)
            return 0;
    mQuitRequested = true;
    return 0;
}

void DisplayGLFW::onKey(int glfw2Key, int action)
{
    if (!mOpened)
        return;
    const int key = translateKey(glfw2Key);
    if (key < 0)
        return;
    const bool press = action != GLFW_RELEASE;
    mKeys[key] = press;
    KeyEvent event;
    fillEvent(event);
    event.key = key;
    const bool stopped = dispatch([&](Listener* l) { return press ? l->onKeyDown(&event) : l->onKeyUp(&event); });
    if (!stopped && !press && key == KEY_ENTER && event.isAltDown())
        mTogglePending = true;
}

void DisplayGLFW::onChar(unsigned int codepoint)
{
    if (!mOpened)
        return;
    // Characters never touch the key states: GLFW sends no release for them.
    CharEvent event;
    fillEvent(event);
    event.character = static_cast<int32_t>(codepoint);
    dispatch([&](Listener* l) { return l->onCharDown(&event); });
}

void DisplayGLFW::onMouseButton(int button, int action)
{
    if (!mOpened)
        return;
    MouseButtonEvent event;
    fillEvent(event);
    event.doubleClick = false;
    event.button = button; // GLFW's left, right and middle are 0, 1 and 2
    const bool press = action == GLFW_PRESS;
    if (press && button == GLFW_MOUSE_BUTTON_LEFT)
        event.doubleClick = mClicks.press(getTime());
    dispatch([&](Listener* l) { return press ? l->onMouseDown(&event) : l->onMouseUp(&event); });
}

void DisplayGLFW::onCursor(double x, double y)
{
    if (!mOpened)
        return;
    mClicks.cancel();
    const float newX = static_cast<float>(x);
    const float newY = static_cast<float>(y);
    MouseMoveEvent event;
    event.movement = kelmora::Vector2f(mPointerX - newX, mPointerY - newY);
    mPointerX = newX;
    mPointerY = newY;
    fillEvent(event);
    event.wheelDelta = 0.0f;
    dispatch([&](Listener* l) { return l->onMouseMove(&event); });
}

void DisplayGLFW::onScroll(double dy)
{
    if (!mOpened)
        return;
    // GLFW 3 reports offsets; the listeners expect GLFW 2's absolute wheel position.
    const float position = mWheel + static_cast<float>(dy);
    const float delta = position - mWheel;
    mWheel = position;
    if (std::fabs(delta) < 0.001f)
        return;
    MouseMoveEvent event;
    fillEvent(event);
    event.movement = kelmora::Vector2f(0.0f, 0.0f);
    event.wheelDelta = delta;
    dispatch([&](Listener* l) { return l->onMouseWheel(&event); });
}

void DisplayGLFW::onWindowSize(int width, int height)
{
    if (!mOpened)
        return;
    mFramesToClear = 3;
    const int oldWidth = mWindowMode.width;
    const int oldHeight = mWindowMode.height;
    mWindowMode.width = width;
    mWindowMode.height = height;
    mWindowMode.renderWidth = width;
    mWindowMode.renderHeight = height;
    if (!mWindowMode.fullscreen)
        rememberWindowedSize(width, height);
    for (size_t i = 0; i < mListeners.size(); ++i)
        mListeners[i]->onResize(oldWidth, oldHeight);
    mRedrawRequested = true;
}

void DisplayGLFW::onWindowClose()
{
    closeProcedure();
    // The frame loop ends through the quit request; GLFW never closes the window itself.
    if (mWindow != nullptr)
        glfwSetWindowShouldClose(window(mWindow), GLFW_FALSE);
}

} // namespace zolvane::display
