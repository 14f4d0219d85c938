#pragma once

#include <cstdint>

union SDL_Event;

namespace lyr {
namespace os {

/// One system event for an engine window.
struct SystemWindowEvent {
    SystemWindowEvent(uint32_t window_id, const SDL_Event* sdl_event, const char* typed_text = nullptr)
        : window(window_id), event(sdl_event), text(typed_text)
    {
    }
    SystemWindowEvent(const SystemWindowEvent&) = default;

    uint32_t window;         ///< SDL window id; 0 for an event meant for every window (quit)
    const SDL_Event* event;  ///< the SDL event, valid while it is dispatched
    const char* text;        ///< for a key press: the text the key typed (the text-input event after it), or null
};

}  // namespace os
}  // namespace lyr
