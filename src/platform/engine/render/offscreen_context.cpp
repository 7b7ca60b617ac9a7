/*
 * Builds an EGL display, context and, where needed, a small surface, and makes them current for
 * the calling thread. The constructor runs the steps in the order EGL demands: display, API,
 * configuration, context, surface, then makeCurrent(). Whether the surfaceless platform was opened
 * decides both the configuration asked for and whether a pbuffer is made. The destructor undoes
 * this in reverse.
 */
#include "platform/engine/render/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fmt/format.h>
#include <cstring>

#include "platform/engine/render/render_device.h"

namespace pelmora::engine {

// Keeps the EGL types out of the header. The surface stays EGL_NO_SURFACE on the surfaceless
// platform, and the destructor and makeCurrent() rely on that value.
struct OffscreenContext::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    // Matches whole words only, since one extension's name can begin another's: a search for
    // "EGL_KHR_image" must not stop at "EGL_KHR_image_base". The test for the start of the list
    // comes first, so at[-1] is never read before it.
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// Returns an initialized display and sets `surfaceless` to tell which kind it is. If any step of
// the surfaceless route fails, the default display is tried before giving up.
EGLDisplay openDisplay(bool& surfaceless) {
    // Asking without a display yields the client extensions; an EGL that lacks this query returns
    // null, which hasExtension() takes as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
                surfaceless = true;
                return display;
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
        surfaceless = false;
        return display;
    }
    throw RendererError("no EGL display is available for an OpenGL ES context");
}

} // namespace

OffscreenContext::OffscreenContext() : state_(std::make_unique<State>()) {
    bool surfaceless = false;
    state_->display = openDisplay(surfaceless);
    // eglCreateContext makes a context for the API bound to this thread, so the binding has to
    // come first.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        throw RendererError("EGL cannot bind OpenGL ES");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       surfaceless ? 0 : EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count must be tested as well.
    if (!eglChooseConfig(state_->display, configAttributes, &config, 1, &count) || count == 0) {
        eglTerminate(state_->display);
        throw RendererError("EGL offers no configuration for OpenGL ES 3.0");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    state_->context = eglCreateContext(state_->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (state_->context == EGL_NO_CONTEXT) {
        // A constructor that throws never reaches its destructor, so the display is closed here.
        eglTerminate(state_->display);
        throw RendererError(fmt::format("EGL cannot make an OpenGL ES 3.0 context (0x{:x})", eglGetError()));
    }
    if (!surfaceless) {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        state_->surface = eglCreatePbufferSurface(state_->display, config, surfaceAttributes);
    }
    makeCurrent();
}

OffscreenContext::~OffscreenContext() {
    // A context that is still current is only marked for deletion, so it is released before it is
    // destroyed.
    eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (state_->surface != EGL_NO_SURFACE)
        eglDestroySurface(state_->display, state_->surface);
    eglDestroyContext(state_->display, state_->context);
    eglTerminate(state_->display);
}

// The same surface serves for drawing and reading. Call this again after another context has been
// made current on the thread.
void OffscreenContext::makeCurrent() {
    if (!eglMakeCurrent(state_->display, state_->surface, state_->surface, state_->context))
        throw RendererError(fmt::format("EGL cannot make the context current (0x{:x})", eglGetError()));
}

} // namespace pelmora::engine
