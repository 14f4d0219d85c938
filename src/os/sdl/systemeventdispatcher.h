#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "input/events.h"
#include "os/sdl/systemwindowevent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace lyr {
namespace os {

class KeyDecoder;
class PlatformHost;

/// Turns the SDL events of the host's window into the engine's input events. Each event is
/// queued on the main loop (pushDispatch) and posted to the host's controls when the loop runs
/// its queued functions, so handlers run outside the event pump, in arrival order. A steady frame
/// allocates nothing: events wait in a queue of their own whose room is kept, and the queued function
/// only says "deliver the next one".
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

    using AnyEvent = std::variant<lyr::input::QuitEvent, lyr::input::ActivateEvent, lyr::input::DeactivateEvent,
                                  lyr::input::MouseEnterEvent, lyr::input::MouseLeaveEvent, lyr::input::KeyPressEvent,
                                  lyr::input::KeyReleaseEvent, lyr::input::MouseMoveEvent, lyr::input::MousePressEvent,
                                  lyr::input::MouseReleaseEvent, lyr::input::MouseDoubleClickEvent,
                                  lyr::input::MouseWheelEvent, lyr::input::ResizeEvent>;
    struct PendingEvent {
        lyr::input::EventType type;
        AnyEvent event;
    };
    /// Keeps the event and queues one "deliver the next event" call on the main loop.
    template <typename E>
    void queueEvent(lyr::input::EventType type, const E& event);
    /// Posts the oldest waiting event (a resize also reshapes the viewport).
    void deliverNext();

    PlatformHost* m_host = nullptr;
    KeyDecoder* m_press_decoder;
    KeyDecoder* m_release_decoder;
    bool m_mouse_tracked = false;
    unsigned int m_window_size[2] = {0, 0};
    /// Text each held key typed when pressed, by scancode, so that its release reports the same text.
    std::array<lyr::String, 512> m_pressed_texts;
    /// Held keys whose press was posted as AltGr (right Alt with typed text), by scancode.
    std::array<bool, 512> m_altgr_pressed{};
    /// Events waiting for their delivery call, oldest first from m_next_pending (main thread only).
    std::vector<PendingEvent> m_pending;
    std::size_t m_next_pending = 0;
};

/// Drains SDL's event queue without waiting and hands every event meant for a window to `route`
/// (window id 0 for quit). A key press carries the text of the text-input event that follows it.
void pumpSystemEvents(const std::function<void(SystemWindowEvent&)>& route);

}  // namespace os
}  // namespace lyr
