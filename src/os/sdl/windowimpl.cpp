/*
 * Creates, sizes and destroys one SDL window for OpenGL and keeps its flags, title and saved
 * rectangles. create() runs four steps that each depend on the one before and calls destroy() when
 * one fails. Two marks drive the cleanup: a non-empty m_class_name stands for a held reference on
 * SDL's video subsystem, and a non-null m_handles.window for a living window. Rectangles here
 * include the frame while SDL works with the client area, so rect() and setRect() convert with the
 * border sizes.
 */
#include "os/sdl/windowimpl.h"

#include "os/sdl/platformlog.h"
#include "os/sdl/sdlvideo.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace lyr {
namespace os {

// Declares a local object whose life spans the enclosing block, so use it once per block and only
// in members, where m_host is in reach. The name must be a string literal, as it is joined to its
// neighbours.
#define LYR_WINDOW_SCOPE(name) PlatformScope scope_(m_host, "lyr::os::WindowImpl::" name "()", __FILE__, __LINE__)

WindowImpl::WindowImpl() = default;

WindowImpl::~WindowImpl()
{
    // destroy() also gives back the video reference; the second branch covers a reference held
    // without a window.
    if (valid()) {
        destroy();
    } else if (!m_class_name.empty()) {
        unregisterWindowClass();
    }
}

void WindowImpl::setHost(PlatformHost* host) { m_host = host; }
PlatformHost* WindowImpl::host() const { return m_host; }
void WindowImpl::setCreationSize(const lyr::Size2I& size) { m_creation_size = size; }

bool WindowImpl::create()
{
    if (valid()) {
        return true;
    }
    LYR_WINDOW_SCOPE("create");
    // SDL fixes the pixel format when the window is made, so it is chosen before the window.
    bool ok = registerWindowClass(true);
    // Once ok is false, && skips the remaining steps.
    ok = ok && adjustWindowRect(ok);
    ok = ok && chooseAndSetPixelFormatDescriptor(ok);
    ok = ok && makeWindowAndObtainDeviceContext(ok);
    if (ok) {
        return true;
    }
    logFatal(m_host, "Failed to create window", __FILE__, __LINE__);
    // Works after a failure at any step, because it tests which of window and video reference
    // exist.
    destroy();
    return false;
}

bool WindowImpl::registerWindowClass(bool ok)
{
    if (!ok) {
        return false;
    }
    LYR_WINDOW_SCOPE("registerWindowClass");
    char name[64];
    std::snprintf(name, sizeof name, "lyr::os::WindowImpl at %p", static_cast<void*>(this));
    // Takes the reference that unregisterWindowClass() gives back. The name is stored only on
    // success, so a failed attempt releases nothing.
    if (!acquireVideo()) {
        logFatal(m_host, fmt::format("Failed to register class \"{0}\": {1}", name, SDL_GetError()), __FILE__, __LINE__);
        m_class_name.clear();
        return false;
    }
    m_class_name = name;
    return true;
}

bool WindowImpl::adjustWindowRect(bool ok)
{
    if (!ok) {
        return false;
    }
    LYR_WINDOW_SCOPE("adjustWindowRect");
    const int w = static_cast<int>(m_creation_size.width);
    const int h = static_cast<int>(m_creation_size.height);
    m_window_rect = lyr::Rect2I(0, 0, w, h);
    logInternal(m_host, fmt::format("Requested client size is [left: {0}, right: {1}, top: {2}, bottom: {3}]", 0, w, 0, h), __FILE__, __LINE__);
    // The frame is added by the window manager around the client area, so the request is the client size.
    logInternal(m_host, fmt::format("Adjusted window size is [left: {0}, right: {1}, top: {2}, bottom: {3}]", 0, w, 0, h), __FILE__, __LINE__);
    return true;
}

bool WindowImpl::chooseAndSetPixelFormatDescriptor(bool ok)
{
    if (!ok) {
        return false;
    }
    LYR_WINDOW_SCOPE("chooseAndSetPixelFormatDescriptor");
    bool set = SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) == 0;
    // The call stands to the left of &&, so each attribute is still set after an earlier one
    // failed.
    set = SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) == 0 && set;
    set = SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) == 0 && set;
    set = SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8) == 0 && set;
    set = SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, m_depth_bits) == 0 && set;
    set = SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0 && set;
    if (!set) {
        logInternal(m_host, fmt::format("SetPixelFormat() failed: {0}", SDL_GetError()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool WindowImpl::makeWindowAndObtainDeviceContext(bool ok)
{
    if (!ok) {
        return false;
    }
    LYR_WINDOW_SCOPE("makeWindowAndObtainDeviceContext");
    // p0 and p2 are opposite corners, so (0, 0, 640, 480) gives 640 by 480.
    const int w = m_window_rect.p2().x() - m_window_rect.p0().x();
    const int h = m_window_rect.p2().y() - m_window_rect.p0().y();
    // The window starts hidden; show() or enterFullscreen() brings it up.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(m_window_title.c_str(), 0, 0, w, h, flags);
    if (window == nullptr && m_depth_bits > 24) {
        // Some drivers (Mesa under Xvfb) offer no 32-bit depth buffer.
        logInternal(m_host, fmt::format("No visual with a {0}-bit depth buffer ({1}); retrying with 24 bits", m_depth_bits, SDL_GetError()), __FILE__, __LINE__);
        // SDL reads the attribute when it creates a window, so it is set again before the retry.
        // The member keeps 24, and a later create() starts from there.
        m_depth_bits = 24;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, m_depth_bits);
        window = SDL_CreateWindow(m_window_title.c_str(), 0, 0, w, h, flags);
    }
    if (window == nullptr) {
        logInternal(m_host, fmt::format("CreateWindowExA() failed with code {0}", SDL_GetError()), __FILE__, __LINE__);
        return false;
    }
    // Set before rect() and clientSize() are called below, which return empty values while the
    // window is not valid.
    m_handles.window = window;
    m_handles.id = SDL_GetWindowID(window);

    const lyr::Rect2I outer = rect();
    logInternal(m_host, fmt::format("Created window rectangle with [left: {0}, top: {1}, right: {2}, bottom: {3}]", outer.p0().x(), outer.p0().y(), outer.p2().x(), outer.p2().y()), __FILE__, __LINE__);
    const lyr::Size2I client = clientSize();
    logInternal(m_host, fmt::format("Created client rectangle with [left: {0}, top: {1}, right: {2}, bottom: {3}]", 0, 0, client.width, client.height), __FILE__, __LINE__);
    m_style = SDL_GetWindowFlags(window);
    return true;
}

void WindowImpl::close()
{
    if (!valid()) {
        return;
    }
    LYR_WINDOW_SCOPE("close");
    // Only asks for closing: the event takes the same path as the user's close button, and the
    // window lives on until destroy(). SDL copies the pushed event, so a local is enough.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = m_handles.id;
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void WindowImpl::destroy()
{
    LYR_WINDOW_SCOPE("destroy");
    // The window has to go before the video reference, because SDL shuts video down with the last
    // reference.
    releaseContextAndDestroyWindow();
    unregisterWindowClass();
    m_handles = WindowHandles();
    m_class_name.clear();
}

void WindowImpl::releaseContextAndDestroyWindow()
{
    LYR_WINDOW_SCOPE("releaseContextAndDestroyWindow");
    if (m_handles.window != nullptr) {
        SDL_DestroyWindow(m_handles.window);
    }
    m_handles = WindowHandles();
}

void WindowImpl::unregisterWindowClass()
{
    LYR_WINDOW_SCOPE("unregisterWindowClass");
    // The name is cleared along with the release, so a second call cannot give back a reference
    // twice.
    if (!m_class_name.empty()) {
        releaseVideo();
        m_class_name.clear();
    }
}

bool WindowImpl::valid() const { return m_handles.window != nullptr; }
bool WindowImpl::fixed() const { return m_fixed; }

void WindowImpl::makeFixedSize()
{
    LYR_WINDOW_SCOPE("makeFixedSize");
    m_fixed = true;
    if (valid()) {
        // Without resizable borders neither the frame nor a maximise button can resize the window.
        SDL_SetWindowResizable(m_handles.window, SDL_FALSE);
        // Read back so that leaveFullscreen() can restore the resizable state from it.
        m_style = SDL_GetWindowFlags(m_handles.window);
    }
}

void WindowImpl::makeResizeable()
{
    LYR_WINDOW_SCOPE("makeResizeable");
    m_fixed = false;
    if (valid()) {
        SDL_SetWindowResizable(m_handles.window, SDL_TRUE);
        m_style = SDL_GetWindowFlags(m_handles.window);
    }
}

bool WindowImpl::fullscreen() const { return m_fullscreen; }

void WindowImpl::enterFullscreen()
{
    LYR_WINDOW_SCOPE("enterFullscreen");
    m_fullscreen = true;
    if (valid()) {
        // Saved before the switch, since afterwards rect() would report the full-screen size.
        // leaveFullscreen() pops it.
        m_rect_stack.push_back(rect());
        // A borderless window over the desktop: the display mode is never changed.
        SDL_SetWindowFullscreen(m_handles.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowWindow(m_handles.window);
    }
}

void WindowImpl::leaveFullscreen()
{
    LYR_WINDOW_SCOPE("leaveFullscreen");
    m_fullscreen = false;
    if (valid()) {
        // Full screen ends first, because SDL does not resize a window while it is full screen;
        // popRect() then restores the saved rectangle.
        SDL_SetWindowFullscreen(m_handles.window, 0);
        SDL_SetWindowResizable(m_handles.window, (m_style & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
        popRect();
    }
}

bool WindowImpl::hidden() const { return m_hidden; }

void WindowImpl::show()
{
    m_hidden = false;
    if (valid()) {
        SDL_ShowWindow(m_handles.window);
        m_style = SDL_GetWindowFlags(m_handles.window);
    }
}

void WindowImpl::hide()
{
    m_hidden = true;
    if (valid()) {
        SDL_HideWindow(m_handles.window);
        m_style = SDL_GetWindowFlags(m_handles.window);
    }
}

lyr::Point2I WindowImpl::clientOffset() const
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // When the border sizes cannot be read, the offset is (0, 0).
    if (valid() && SDL_GetWindowBordersSize(m_handles.window, &top, &left, &bottom, &right) != 0) {
        top = left = 0;
    }
    return lyr::Point2I(left, top);
}

static void frameSizes(SDL_Window* window, int& top, int& left, int& bottom, int& right)
{
    top = left = bottom = right = 0;
    // Some video drivers cannot report borders; the frame then counts as zero and the outer
    // rectangle equals the client area.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
}

void WindowImpl::setRect(const lyr::Rect2I& r)
{
    if (!valid()) {
        return;
    }
    // Takes the extent over all four corners, so the size does not depend on their order.
    int min_x = r[0].x(), max_x = r[0].x(), min_y = r[0].y(), max_y = r[0].y();
    for (int i = 1; i < 4; ++i) {
        min_x = std::min(min_x, r[i].x());
        max_x = std::max(max_x, r[i].x());
        min_y = std::min(min_y, r[i].y());
        max_y = std::max(max_y, r[i].y());
    }
    int top, left, bottom, right;
    frameSizes(m_handles.window, top, left, bottom, right);
    // Takes the frame off the outer size: x 100 to 500 and y 50 to 380 with borders of 4 and a top
    // of 30 give 392 by 296. The minimum of 1 is there because SDL rejects sizes of zero or less.
    const int w = std::max(1, max_x - min_x - left - right);
    const int h = std::max(1, max_y - min_y - top - bottom);
    SDL_SetWindowSize(m_handles.window, w, h);
    // SDL places the client area, so the borders are added to p0: (100, 50) becomes (104, 80) in
    // that example.
    SDL_SetWindowPosition(m_handles.window, r.p0().x() + left, r.p0().y() + top);
}

void WindowImpl::pushRect(const lyr::Rect2I& r)
{
    if (!valid()) {
        return;
    }
    // The stack is shared with enterFullscreen(), so pushes and pops must nest.
    m_rect_stack.push_back(rect());
    setRect(r);
}

void WindowImpl::popRect()
{
    if (!valid() || m_rect_stack.empty()) {
        return;
    }
    // Copied, because pop_back() destroys the element.
    const lyr::Rect2I r = m_rect_stack.back();
    m_rect_stack.pop_back();
    setRect(r);
}

lyr::Rect2I WindowImpl::rect() const
{
    if (!valid()) {
        return lyr::Rect2I();
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_handles.window, &x, &y);
    SDL_GetWindowSize(m_handles.window, &w, &h);
    int top, left, bottom, right;
    frameSizes(m_handles.window, top, left, bottom, right);
    // Reverses setRect(): a client area of 392 by 296 at (104, 80) with the same borders gives
    // (100, 50, 500, 380).
    return lyr::Rect2I(x - left, y - top, x + w + right, y + h + bottom);
}

lyr::Size2I WindowImpl::clientSize() const
{
    if (!valid()) {
        return lyr::Size2I();
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(m_handles.window, &w, &h);
    return lyr::Size2I(static_cast<unsigned int>(w), static_cast<unsigned int>(h));
}

lyr::Point2D WindowImpl::toClient(const lyr::Point2D& p) const
{
    if (!valid()) {
        return p;
    }
    // Flips y within the client height: at height 600, y = 10 becomes 590, and a second call turns
    // it back.
    return lyr::Point2D(p.x(), static_cast<double>(clientSize().height) - p.y());
}

WindowHandles* WindowImpl::handles() { return &m_handles; }

const lyr::String& WindowImpl::title() const
{
    // Refreshes the stored title from SDL. The result refers to the member, so a later setTitle()
    // changes what the caller sees.
    if (valid()) {
        m_window_title = SDL_GetWindowTitle(m_handles.window);
    }
    return m_window_title;
}

void WindowImpl::setTitle(const lyr::String& title)
{
    // Kept even without a window, as create() passes it to SDL.
    m_window_title = title;
    if (valid()) {
        SDL_SetWindowTitle(m_handles.window, title.c_str());
    }
}

// A hidden window is never active, but m_active is kept and counts again after show().
bool WindowImpl::active() const { return m_active && !hidden(); }
void WindowImpl::setActive(bool active) { m_active = active; }
void WindowImpl::setHidden(bool hidden) { m_hidden = hidden; }
bool WindowImpl::minimized() const { return m_minimized; }
void WindowImpl::setMinimized(bool minimized) { m_minimized = minimized; }
bool WindowImpl::isGL3compatible() const { return true; }

}  // namespace os
}  // namespace lyr
