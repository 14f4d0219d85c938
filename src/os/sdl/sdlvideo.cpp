#include "os/sdl/sdlvideo.h"

#include "os/sdl/displayloss.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace lyr {
namespace os {

bool acquireVideo()
{
    // SDL counts subsystem references itself. The first success also takes a reference that is never
    // given back: the display connection and the GL driver then stay loaded for the process, as the
    // system's own window services would, instead of being reopened for every window or clipboard.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    static const bool kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)kept;
    // Xlib's own handler would end the process through the exit handlers, which call the dead connection.
    installDisplayLossHandler();
    return true;
}

void releaseVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

static bool envSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool displayAvailable()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

bool nonInteractive()
{
    const char* value = std::getenv("LYR_NONINTERACTIVE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace os
}  // namespace lyr
