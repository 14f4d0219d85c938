/*
 * Forwards the context operations to a platform implementation that the object owns, and remembers
 * the window for which the context was made so that the renderer can be reached through it.
 */
#include "render/glcontext.h"

#include "os/sdl/glcontextimpl.h"
#include "render/window.h"

namespace lyr {

GLContext::GLContext() : m_impl(new os::GLContextImpl()) {}
GLContext::~GLContext() { delete m_impl; }

bool GLContext::valid() const { return m_impl->valid(); }
void GLContext::swapBuffers() { m_impl->swapBuffers(); }
lyr::Point3D GLContext::mapToViewport(const lyr::Point2D& p, bool ztest) { return m_impl->mapToViewport(p, ztest); }
os::GLContextHandle* GLContext::handle() const { return m_impl->handle(); }
lyr::Window* GLContext::window() const { return m_window; }
bool GLContext::isOpenGL3compatible() const { return m_impl->isOpenGL3compatible(); }
bool GLContext::createFor(lyr::Window* window)
{
    // A context that already exists keeps its window: only a call made while the implementation is
    // still invalid records a new one, even if the creation below then fails.
    if (!m_impl->valid()) {
        m_window = window;
    }
    return m_impl->createFor(window != nullptr ? window->implementation() : nullptr);
}
void GLContext::destroy() { m_impl->destroy(); }
void GLContext::makeCurrent() { m_impl->makeCurrent(); }
lyr::Renderer* GLContext::renderer() const { return m_window != nullptr ? m_window->renderer() : nullptr; }

void GLContext::setImplementation(os::GLContextImpl* impl)
{
    if (impl == m_impl) {
        return;
    }
    delete m_impl;
    m_impl = impl;
}

}  // namespace lyr
