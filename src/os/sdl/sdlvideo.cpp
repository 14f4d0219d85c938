#include "os/sdl/sdlvideo.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace lyr {
namespace os {

bool acquireVideo()
{
    // SDL counts subsystem references itself.
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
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
