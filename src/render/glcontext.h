#pragma once

#include "core/geometry2d.h"

namespace lyr {
class Renderer;
class Window;
namespace os {
class GLContextImpl;
struct GLContextHandle;
}  // namespace os

/// The OpenGL context of a window; every operation forwards to its platform implementation.
class GLContext {
public:
    GLContext();
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    virtual bool valid() const;
    virtual void swapBuffers();
    /// Window point (y up from the bottom edge) to scene point.
    virtual lyr::Point3D mapToViewport(const lyr::Point2D& p, bool ztest);
    virtual os::GLContextHandle* handle() const;
    virtual lyr::Window* window() const;
    /// Whether the context is a 3.0+ compatibility context: the engine then draws with shaders.
    virtual bool isOpenGL3compatible() const;
    /// Creates the context for the window and makes it current; false on failure.
    virtual bool createFor(lyr::Window* window);
    virtual void destroy();
    virtual void makeCurrent();
    virtual lyr::Renderer* renderer() const;

    /// Replaces (and deletes) the implementation.
    void setImplementation(os::GLContextImpl* impl);

private:
    os::GLContextImpl* m_impl;
    lyr::Window* m_window = nullptr;
};

}  // namespace lyr
