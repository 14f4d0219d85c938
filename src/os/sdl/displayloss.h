#pragma once

#include <functional>

namespace lyr {
namespace os {

/// Installs Xlib's handler for a broken display connection (once; the X11 video driver only). Xlib calls it on the
/// thread whose display call found the connection gone, and it must not return there: it runs the action set by
/// setDisplayLostAction() (on the thread that set it) and ends the process with status 1 at once, without exit
/// handlers and without another call on the connection. A save that does not end within a bound ends it all the same.
void installDisplayLossHandler();

/// What a lost display runs before the process ends: files saved without a window or GL call. Empty: nothing.
/// Set on the thread that runs the main loop.
void setDisplayLostAction(std::function<void()> action);

/// What the handler does for the display named: never returns.
[[noreturn]] void endAfterDisplayLoss(const char* display_name);

}  // namespace os
}  // namespace lyr
