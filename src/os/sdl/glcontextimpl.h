#pragma once

#include "core/geometry2d.h"

namespace lyr {
namespace os {

class PlatformHost;
class WindowImpl;

/// The native OpenGL context.
struct GLContextHandle {
    void* context = nullptr;  ///< the SDL_GLContext; null when there is none
};

/// Looks up an OpenGL entry point by name; replaceable so that tests can hide one.
using GLProcAddressFunction = void* (*)(const char* name);
/// Sets the lookup used by the context layer; null restores SDL_GL_GetProcAddress.
void setGLProcLookup(GLProcAddressFunction lookup);
/// Looks an entry point up through the current lookup.
void* glProcAddress(const char* name);

/// The OpenGL context of a window: a default context first, then, when the driver reports 3.0 or
/// newer, a compatibility-profile context of exactly that version.
class GLContextImpl {
public:
    GLContextImpl();
    virtual ~GLContextImpl();

    /// Creates the context and makes it current; true at once if already valid. False when no
    /// context can be made or made current on the window.
    virtual bool createFor(WindowImpl* window);
    virtual void destroy();
    virtual bool valid() const;
    virtual void swapBuffers();
    virtual void makeCurrent();
    /// Window point (y up from the bottom edge) to scene point; (x, y, 0) without window or context.
    virtual lyr::Point3D mapToViewport(const lyr::Point2D& p, bool ztest);
    virtual GLContextHandle* handle() const;
    virtual WindowImpl* window() const;
    virtual bool isOpenGL3compatible() const;
    /// The host of the context's window; null without a window.
    virtual PlatformHost* host() const;

    /// Reads "major.minor" from a GL_VERSION text; false when fewer than two numbers are found.
    static bool parseVersion(const char* text, int& major, int& minor);

protected:
    mutable GLContextHandle m_handle;
    WindowImpl* m_window = nullptr;
    bool m_is_opengl3_compatible = false;
};

/// glGenerateMipmap on `target` when the driver has it; false (logged) otherwise.
bool generateMipMaps30(PlatformHost* host, unsigned int target);

}  // namespace os
}  // namespace lyr
