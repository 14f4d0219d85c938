#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <cstdint>

struct SDL_Window;

namespace lyr {
namespace os {

class PlatformHost;

/// The native handles of an engine window.
struct WindowHandles {
    SDL_Window* window = nullptr;  ///< null when there is no window
    uint32_t id = 0;               ///< SDL window id; 0 when there is none
};

/// All platform state of an engine window: the SDL window, its pixel format, title, full-screen
/// and fixed-size state and a stack of saved window rectangles.
class WindowImpl {
public:
    WindowImpl();
    virtual ~WindowImpl();

    /// The renderer that owns the window (its log receives the platform steps); not owned.
    virtual void setHost(PlatformHost* host);
    virtual PlatformHost* host() const;
    virtual void setCreationSize(const lyr::Size2I& size);
    /// Creates the hidden window at the screen origin; true at once if already valid.
    virtual bool create();
    /// Asks the window to close: the event dispatcher then posts Quit and stops the loop.
    virtual void close();
    virtual void destroy();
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
    /// Places the window so that its outer rectangle (frame included) is `rect`.
    virtual void setRect(const lyr::Rect2I& rect);
    virtual void pushRect(const lyr::Rect2I& rect);
    virtual void popRect();
    /// The outer window rectangle in screen coordinates; all corners (0, 0) without a window.
    virtual lyr::Rect2I rect() const;
    /// Client point with y growing down to one with y growing up from the bottom edge.
    virtual lyr::Point2D toClient(const lyr::Point2D& p) const;
    virtual WindowHandles* handles();
    virtual const lyr::String& title() const;
    virtual void setTitle(const lyr::String& title);
    virtual bool active() const;
    virtual void setActive(bool active);
    virtual void setHidden(bool hidden);
    virtual bool minimized() const;
    virtual void setMinimized(bool minimized);
    virtual bool isGL3compatible() const;

    /// The client area size; 0 x 0 without a window.
    lyr::Size2I clientSize() const;
    /// The offset of the client area from the outer top-left corner (the frame's left and top).
    lyr::Point2I clientOffset() const;

protected:
    virtual bool registerWindowClass(bool ok);
    virtual bool adjustWindowRect(bool ok);
    virtual bool makeWindowAndObtainDeviceContext(bool ok);
    virtual void unregisterWindowClass();
    virtual void releaseContextAndDestroyWindow();
    virtual bool chooseAndSetPixelFormatDescriptor(bool ok);

    WindowHandles m_handles;
    lyr::Rect2I m_window_rect;
    lyr::String m_class_name;  ///< non-empty while this window holds a video subsystem reference
    bool m_active = true;
    bool m_fixed = false;
    bool m_fullscreen = false;
    bool m_hidden = false;
    bool m_minimized = false;
    lyr::Size2I m_creation_size{320, 240};
    mutable lyr::String m_window_title{"Lyrix Engine"};
    lyr::Vector<lyr::Rect2I> m_rect_stack;
    PlatformHost* m_host = nullptr;
    uint32_t m_style = 0;  ///< SDL window flags recorded after creation, show, hide and size-mode changes
    int m_depth_bits = 32;
};

}  // namespace os
}  // namespace lyr
