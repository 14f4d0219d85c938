/*
 * Passes window calls on to one implementation object that does the platform work. The window owns
 * that object and deletes it on replacement or destruction, but merely borrows the renderer. The
 * forwarders dereference the implementation without a check, so one has to be in place whenever
 * they are called.
 */
#include "render/window.h"

#include "os/sdl/windowimpl.h"
#include "render/renderer.h"

namespace lyr {

// Both new and delete need the complete class, which the window's header merely forward-declares.
Window::Window() : m_impl(new os::WindowImpl()) {}
Window::~Window() { delete m_impl; }

bool Window::valid() const { return m_impl->valid(); }
bool Window::fixed() const { return m_impl->fixed(); }
void Window::makeFixedSize() { m_impl->makeFixedSize(); }
void Window::makeResizeable() { m_impl->makeResizeable(); }
bool Window::fullscreen() const { return m_impl->fullscreen(); }
void Window::enterFullscreen() { m_impl->enterFullscreen(); }
void Window::leaveFullscreen() { m_impl->leaveFullscreen(); }
bool Window::hidden() const { return m_impl->hidden(); }
void Window::show() { m_impl->show(); }
void Window::hide() { m_impl->hide(); }
void Window::setRect(const lyr::Rect2I& rect) { m_impl->setRect(rect); }
void Window::pushRect(const lyr::Rect2I& rect) { m_impl->pushRect(rect); }
void Window::popRect() { m_impl->popRect(); }
lyr::Rect2I Window::rect() const { return m_impl->rect(); }
lyr::Point2D Window::toClient(const lyr::Point2D& p) const { return m_impl->toClient(p); }
os::WindowHandles* Window::handles() { return m_impl->handles(); }
const lyr::String& Window::title() const { return m_impl->title(); }
void Window::setTitle(const lyr::String& title) { m_impl->setTitle(title); }
bool Window::active() const { return m_impl->active(); }
bool Window::isGL3compatible() const { return m_impl->isGL3compatible(); }
bool Window::create() { return m_impl->create(); }
void Window::close() { m_impl->close(); }
void Window::destroy() { m_impl->destroy(); }
void Window::setActive(bool active) { m_impl->setActive(active); }
void Window::setHidden(bool hidden) { m_impl->setHidden(hidden); }
bool Window::minimized() const { return m_impl->minimized(); }
void Window::setMinimized(bool minimized) { m_impl->setMinimized(minimized); }

// Calls the window's own virtual methods, so overrides in a subclass take part. With hidden false,
// fixed true and fullscreen false, it runs show and then makeFixedSize.
void Window::initialize()
{
    if (!hidden()) {
        show();
    }
    if (fixed()) {
        makeFixedSize();
    }
    if (fullscreen()) {
        enterFullscreen();
    }
}

void Window::setRenderer(lyr::Renderer* renderer)
{
    // Remembered as well as passed on, so that setImplementation can hand it to a later
    // implementation.
    m_renderer = renderer;
    m_impl->setHost(renderer);
}

lyr::Renderer* Window::renderer() const { return m_renderer; }
void Window::setCreationSize(const lyr::Size2I& size) { m_impl->setCreationSize(size); }
void Window::setCreationSize(unsigned int width, unsigned int height) { m_impl->setCreationSize(lyr::Size2I(width, height)); }

void Window::setImplementation(os::WindowImpl* impl)
{
    // Without this return the object would be deleted and then kept as a dangling pointer.
    if (impl == m_impl) {
        return;
    }
    delete m_impl;
    m_impl = impl;
    if (m_impl != nullptr) {
        // The host is the one thing carried over; title, rectangle and creation size are not
        // copied from the old object.
        m_impl->setHost(m_renderer);
    }
}

}  // namespace lyr
