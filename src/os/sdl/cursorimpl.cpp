/*
 * Wraps SDL's mouse cursor calls so that they do nothing, or report a default, without the video
 * subsystem or a window.
 */
#include "os/sdl/cursorimpl.h"

#include "os/sdl/windowimpl.h"

#include <SDL2/SDL.h>

namespace lyr {
namespace os {

void showSystemCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

bool systemCursorShown()
{
    // Before video is initialised the cursor counts as shown.
    return SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool cursorClientPosition(WindowHandles* window, int& x, int& y)
{
    if (window == nullptr || window->window == nullptr) {
        return false;
    }
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window->window, &wx, &wy);
    // Desktop position minus window origin: 500 with the window at 120 gives 380, and a cursor
    // left of the window gives a negative x.
    x = gx - wx;
    y = gy - wy;
    return true;
}

void warpCursor(WindowHandles* window, int x, int y)
{
    if (window != nullptr && window->window != nullptr) {
        SDL_WarpMouseInWindow(window->window, x, y);
    }
}

}  // namespace os
}  // namespace lyr
