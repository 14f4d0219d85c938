#include "os/sdl/sdlvideo.h"

#include "os/sdl/displayloss.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace lyr {
namespace os {

static bool envSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

/// Whether SDL_VIDEODRIVER (one name or a comma-separated list) names the driver.
static bool driverAskedFor(const char* driver)
{
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (hint == nullptr) {
        return false;
    }
    const std::string names = hint;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) {
            end = names.size();
        }
        if (SDL_strcasecmp(names.substr(start, end - start).c_str(), driver) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

/// What could not be opened when SDL found no display: the display the environment names.
static std::string displayNotOpened()
{
    if (envSet("DISPLAY")) {
        return std::string("Cannot open the display \"") + std::getenv("DISPLAY") + "\"";
    }
    if (envSet("WAYLAND_DISPLAY")) {
        return std::string("Cannot open the Wayland display \"") + std::getenv("WAYLAND_DISPLAY") + "\"";
    }
    return "Cannot open a display: DISPLAY is not set";
}

bool acquireVideo(std::string* why)
{
    // SDL counts subsystem references itself. The first success also takes a reference that is never
    // given back: the display connection and the GL driver then stay loaded for the process, as the
    // system's own window services would, instead of being reopened for every window or clipboard.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why != nullptr) {
            *why = displayNotOpened() + " (" + SDL_GetError() + ")";
        }
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0) &&
        !driverAskedFor(driver)) {
        // SDL found no display and fell back to a driver that shows nothing.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const std::string text = displayNotOpened();
        SDL_SetError("%s", text.c_str());
        if (why != nullptr) {
            *why = text;
        }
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
