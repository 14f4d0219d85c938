/*
 * Creates and drives a window's OpenGL context through SDL and maps window points back into the
 * scene. createFor() first makes a legacy context, asks it for the driver's version, and from 3.0
 * on tries to replace it with a compatibility context of that version, falling back to the legacy
 * one when that cannot be created. Whether the replacement succeeded decides where mapToViewport()
 * gets its matrices. The context refers to its window without owning it, and reaches the host for
 * logging and camera data through it. Entry points are looked up through one replaceable function
 * shared by the whole process.
 */
#include "os/sdl/glcontextimpl.h"

#include "gl/extensionfunctions.h"
#include "os/sdl/platformhost.h"
#include "os/sdl/platformlog.h"
#include "os/sdl/windowimpl.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <cstdio>

namespace lyr {
namespace os {

namespace {

// Null stands for SDL's own lookup; atomic because it can be replaced while another thread looks a
// name up.
std::atomic<GLProcAddressFunction> g_lookup{nullptr};

void* sdlLookup(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

SDL_Window* sdlWindowOf(WindowImpl* window)
{
    if (window == nullptr || !window->valid()) {
        return nullptr;
    }
    return window->handles()->window;
}

// Attributes of the first, default context: whatever the driver gives for a legacy request.
void requestDefaultContext()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
}

}  // namespace

void setGLProcLookup(GLProcAddressFunction lookup)
{
    g_lookup.store(lookup);
}

void* glProcAddress(const char* name)
{
    // Loaded once, so that the test and the call see the same function even if it is replaced in
    // between.
    GLProcAddressFunction lookup = g_lookup.load();
    return lookup ? lookup(name) : sdlLookup(name);
}

GLContextImpl::GLContextImpl() = default;

GLContextImpl::~GLContextImpl()
{
    // Inside a destructor these virtual calls reach this class's own versions, not an override.
    // destroy() goes through m_window, so the window object must still exist while the context is
    // valid.
    if (valid()) {
        destroy();
    }
}

bool GLContextImpl::parseVersion(const char* text, int& major, int& minor)
{
    // Text after the two numbers is ignored: "4.6.0 Vendor" gives 4 and 6. Text that starts with a
    // word fails.
    return text != nullptr && std::sscanf(text, "%d.%d", &major, &minor) == 2;
}

bool GLContextImpl::createFor(WindowImpl* window)
{
    // An existing context stays with the window it was made for; destroy() has to come first to
    // move to another one.
    if (valid()) {
        return true;
    }
    // Set before anything can fail, because host() finds the host to log to through the window.
    m_window = window;
    m_is_opengl3_compatible = false;
    // The OpenGL layer's entry-point tables look names up through this back-end.
    static const bool lookup_installed = (ExtensionFunctions::setDefaultLookup(glProcAddress), true);
    (void)lookup_installed;
    PlatformHost* r = host();
    PlatformScope scope(r, "lyr::os::GLContextImpl::createFor()", __FILE__, __LINE__);
    SDL_Window* native = sdlWindowOf(window);
    if (native == nullptr) {
        return false;
    }

    // SDL reads these attributes when a context is created, so they have to be set first.
    requestDefaultContext();
    SDL_GLContext legacy = SDL_GL_CreateContext(native);
    if (legacy == nullptr) {
        logInternal(r, lyr::String("SDL_GL_CreateContext() failed: ") + SDL_GetError(), __FILE__, __LINE__);
        return false;
    }
    if (SDL_GL_MakeCurrent(native, legacy) != 0) {
        // A context that cannot draw into the window is no context at all.
        logInternal(r, "Cannot bind simple context!", __FILE__, __LINE__);
        SDL_GL_DeleteContext(legacy);
        return false;
    }
    m_handle.context = legacy;

    int major = 0;
    int minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The version is compared as a two-digit number: 2.1 gives 21 and keeps the legacy context,
    // 3.0 gives 30 and goes on. An unreadable version also keeps the legacy context, which still
    // counts as success.
    if (!parseVersion(version, major, minor) || major * 10 + minor <= 29) {
        return true;
    }

    logInternal(r, "Attempting to create OpenGL3+ context", __FILE__, __LINE__);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext modern = SDL_GL_CreateContext(native);
    // The attributes are global to SDL, so they are put back at once, whether or not the creation
    // worked; a context created later would otherwise inherit the newer version and profile.
    requestDefaultContext();
    if (modern == nullptr) {
        logInternal(r, "Failed to create OpenGL3+ context", __FILE__, __LINE__);
        // The legacy context is bound again after the failed attempt, since success promises a
        // current context.
        if (SDL_GL_MakeCurrent(native, legacy) != 0) {
            logInternal(r, "Cannot bind simple context!", __FILE__, __LINE__);
            SDL_GL_DeleteContext(legacy);
            m_handle.context = nullptr;
            return false;
        }
        return true;
    }
    logInternal(r, "OpenGL3+ successfully created", __FILE__, __LINE__);
    // The legacy context is released from the window before it is deleted, and the handle then
    // moves to the new one.
    SDL_GL_MakeCurrent(native, nullptr);
    SDL_GL_DeleteContext(legacy);
    m_handle.context = modern;
    if (SDL_GL_MakeCurrent(native, modern) != 0) {
        logInternal(r, "Cannot bind OpenGL3+ to window", __FILE__, __LINE__);
        SDL_GL_DeleteContext(modern);
        // With both contexts deleted, clearing the handle makes valid() false, so that nothing
        // uses or deletes the old pointer again.
        m_handle.context = nullptr;
        return false;
    }
    m_is_opengl3_compatible = true;
    return true;
}

void GLContextImpl::destroy()
{
    if (!valid()) {
        return;
    }
    PlatformScope scope(host(), "lyr::os::GLContextImpl::destroy()", __FILE__, __LINE__);
    SDL_Window* native = sdlWindowOf(m_window);
    // Unbinds just this context: if another one is current on this thread, it stays current.
    if (native != nullptr && SDL_GL_GetCurrentContext() == m_handle.context) {
        SDL_GL_MakeCurrent(native, nullptr);
    }
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_handle.context));
    m_is_opengl3_compatible = false;
    m_handle.context = nullptr;
}

bool GLContextImpl::valid() const { return m_handle.context != nullptr; }

void GLContextImpl::swapBuffers()
{
    SDL_Window* native = sdlWindowOf(m_window);
    if (native != nullptr) {
        // Without a display (SDL's offscreen driver) a swap hands nothing to the driver: unflushed frames pile up
        // in a software driver's queue (hundreds of megabytes a minute), and destroying the context then waits for
        // all of them. Flushed here, every frame is handed over as on a display.
        glFlush();
        SDL_GL_SwapWindow(native);
    }
}

void GLContextImpl::makeCurrent()
{
    SDL_Window* native = sdlWindowOf(m_window);
    if (native != nullptr && valid() && SDL_GL_MakeCurrent(native, m_handle.context) != 0) {
        logInternal(host(), lyr::String("SDL_GL_MakeCurrent() failed: ") + SDL_GetError(), __FILE__, __LINE__);
    }
}

lyr::Point3D GLContextImpl::mapToViewport(const lyr::Point2D& p, bool ztest)
{
    if (sdlWindowOf(m_window) == nullptr || !valid()) {
        return lyr::Point3D(p.x(), p.y(), 0);
    }
    const float win_x = static_cast<float>(p.x());
    const float win_y = static_cast<float>(p.y());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The depth used when the caller does not want the depth buffer read.
    float depth = 0.8f;
    if (ztest) {
        // Replaces the default with the depth drawn at that pixel, so the result lies on the
        // visible surface. Needs this context to be current, as does the viewport query above.
        glReadPixels(static_cast<GLint>(win_x), static_cast<GLint>(win_y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    }
    if (m_is_opengl3_compatible) {
        // Scenes and their cameras bring their matrices once they exist; without a scene the
        // mapping uses identity matrices (normalised device coordinates).
        glm::mat4 model_view(1.0f);
        glm::mat4 projection(1.0f);
        PlatformHost* r = host();
        if (r != nullptr) {
            // The host receives pointers to the first of 16 floats of each matrix, in glm's column
            // order, and overwrites the identity values when it has a camera.
            r->cameraMatricesForMapping(&model_view[0][0], &projection[0][0]);
        }
        const glm::vec4 vp(viewport[0], viewport[1], viewport[2], viewport[3]);
        // With identity matrices and a viewport of 800 by 600 at the origin, the point (400, 300)
        // maps to x 0 and y 0, and (800, 600) to x 1 and y 1.
        const glm::vec3 result = glm::unProject(glm::vec3(win_x, win_y, depth), model_view, projection, vp);
        return lyr::Point3D(result.x, result.y, result.z);
    }
    // A legacy context keeps its matrices in OpenGL's fixed-function state, so they are read from
    // there instead of from the host.
    GLdouble model_view[16];
    GLdouble projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model_view);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLdouble x = 0, y = 0, z = 0;
    gluUnProject(win_x, win_y, depth, model_view, projection, viewport, &x, &y, &z);
    PlatformHost* r = host();
    if (r != nullptr) {
        const lyr::Point3D offset = r->translationOffset();
        // The host's translation is taken out of x and y; z stays as unprojected.
        x -= offset.x();
        y -= offset.y();
    }
    return lyr::Point3D(x, y, z);
}

GLContextHandle* GLContextImpl::handle() const { return &m_handle; }
WindowImpl* GLContextImpl::window() const { return m_window; }
bool GLContextImpl::isOpenGL3compatible() const { return m_is_opengl3_compatible; }

PlatformHost* GLContextImpl::host() const
{
    return m_window ? m_window->host() : nullptr;
}

bool generateMipMaps30(PlatformHost* host, unsigned int target)
{
    using GenerateMipmap = void (*)(GLenum);
    // Shared by all contexts. Once found, the function is kept and a later setGLProcLookup() no
    // longer affects it; a failed lookup stores null, so the next call tries again.
    static std::atomic<GenerateMipmap> cached{nullptr};
    GenerateMipmap fn = cached.load();
    if (fn == nullptr) {
        fn = reinterpret_cast<GenerateMipmap>(glProcAddress("glGenerateMipmap"));
        cached.store(fn);
    }
    if (fn == nullptr) {
        logInternal(host, "Failed to obtain glGenerateMipmap", __FILE__, __LINE__);
        return false;
    }
    fn(target);
    return true;
}

}  // namespace os
}  // namespace lyr
