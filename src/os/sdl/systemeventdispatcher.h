#pragma once

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "os/sdl/systemwindowevent.h"

#include <cstdint>
#include <functional>

namespace lyr {
namespace os {

class KeyDecoder;
class PlatformHost;

/// Turns the SDL events of the host's window into the engine's input events. Each event is
/// queued on the main loop (pushDispatch) and posted to the host's controls when the loop runs
/// its queued functions, so handlers run outside the event pump, in arrival order.
class SystemEventDispatcher {
public:
    SystemEventDispatcher();
    ~SystemEventDispatcher();
    SystemEventDispatcher(const SystemEventDispatcher&) = delete;
    SystemEventDispatcher& operator=(const SystemEventDispatcher&) = delete;

    /// The renderer whose window this dispatcher serves; not owned.
    void setHost(PlatformHost* host);
    PlatformHost* host() const;
    /// Called when the main loop starts: tracks the mouse when its position is known (queueing
    /// MouseEnter) and records the outer window size.
    void reset();
    /// Handles one event of the renderer's window.
    void dispatch(SystemWindowEvent& event);
    /// Client point to a point measured from the window's outer top-left corner.
    lyr::Point2D toClient(const lyr::Point2D& p) const;

    bool mouseTracked() const { return m_mouse_tracked; }
    lyr::Size2I recordedWindowSize() const { return lyr::Size2I(m_window_size[0], m_window_size[1]); }

private:
    void processQuit();
    void processActivate();
    void processDeactivate();
    void processMouseMove(const SystemWindowEvent& event);
    void processMouseLeave();
    void processMouseWheel(const SystemWindowEvent& event);
    void processResize(unsigned int width, unsigned int height);
    void processKeyPress(const SystemWindowEvent& event);
    void processKeyRelease(const SystemWindowEvent& event);
    void processMouseButton(const SystemWindowEvent& event, bool pressed);
    void processWindowEvent(const SystemWindowEvent& event);
    void processKey(const SystemWindowEvent& event, bool pressed);

    PlatformHost* m_host = nullptr;
    KeyDecoder* m_press_decoder;
    KeyDecoder* m_release_decoder;
    bool m_mouse_tracked = false;
    unsigned int m_window_size[2] = {0, 0};
    /// Text each held key typed when pressed, so that its release reports the same text.
    lyr::Hash<int, lyr::String> m_pressed_texts;
};

/// Drains SDL's event queue without waiting and hands every event meant for a window to `route`
/// (window id 0 for quit). A key press carries the text of the text-input event that follows it.
void pumpSystemEvents(const std::function<void(SystemWindowEvent&)>& route);

}  // namespace os
}  // namespace lyr
