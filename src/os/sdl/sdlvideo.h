#pragma once

#include <string>

namespace lyr {
namespace os {

/// Takes one reference on SDL's video subsystem, initialising it on first use.
/// Returns false (and takes nothing) when no video driver can start, e.g. without a display, and
/// also when SDL would fall back to a driver without a display (offscreen, dummy) that
/// SDL_VIDEODRIVER did not ask for: the program would run unseen. Then SDL_GetError() and, when
/// given, *why say which display could not be opened.
bool acquireVideo(std::string* why = nullptr);

/// Gives back a reference taken by a successful acquireVideo().
void releaseVideo();

/// Whether a display seems reachable (DISPLAY or WAYLAND_DISPLAY set, or SDL video already running).
bool displayAvailable();

/// Whether LYR_NONINTERACTIVE=1 is set: nothing may wait for a user.
bool nonInteractive();

}  // namespace os
}  // namespace lyr
