#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/dbtypename.h"

namespace lyr {
class Renderer;
namespace os {
class WindowImpl;
struct WindowHandles;
}  // namespace os

/// The engine's top-level window; every operation forwards to its platform implementation.
class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual bool valid() const;
    virtual bool fixed() const;
    virtual void makeFixedSize();
    virtual void makeResizeable();
    virtual bool fullscreen() const;
    virtual void enterFullscreen();
    virtual void leaveFullscreen();
    virtual bool hidden() const;
    virtual void show();
    virtual void hide();
    virtual void setRect(const lyr::Rect2I& rect);
    virtual void pushRect(const lyr::Rect2I& rect);
    virtual void popRect();
    virtual lyr::Rect2I rect() const;
    virtual lyr::Point2D toClient(const lyr::Point2D& p) const;
    virtual os::WindowHandles* handles();
    virtual const lyr::String& title() const;
    virtual void setTitle(const lyr::String& title);
    virtual bool active() const;
    virtual bool isGL3compatible() const;
    /// Shows the window unless hidden, then applies the fixed-size and full-screen wishes.
    virtual void initialize();
    /// Creates the hidden window; true at once if it exists. Logs and returns false on failure.
    virtual bool create();
    /// Asks the window to close; the event dispatcher turns that into Quit.
    virtual void close();
    virtual void destroy();
    virtual void setActive(bool active);
    virtual void setHidden(bool hidden);
    virtual bool minimized() const;
    virtual void setMinimized(bool minimized);

    void setRenderer(lyr::Renderer* renderer);
    lyr::Renderer* renderer() const;
    void setCreationSize(const lyr::Size2I& size);
    void setCreationSize(unsigned int width, unsigned int height);
    /// Replaces (and deletes) the implementation.
    void setImplementation(os::WindowImpl* impl);
    os::WindowImpl* implementation() const { return m_impl; }

private:
    os::WindowImpl* m_impl;
    lyr::Renderer* m_renderer = nullptr;
};

}  // namespace lyr

LYR_DB_TYPENAME("lyr::Window", false, lyr::Window);
