/*
 * Shows a modal SDL message box, or writes its text to standard error when there is no user or
 * display to show it to. The three public functions only add an icon flag and a label; the shared
 * helper does the rest.
 */
#include "os/sdl/messagebox.h"

#include "os/sdl/sdlvideo.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace lyr {
namespace os {

static bool showMessageBox(Uint32 flags, const char* kind, const char* text, const char* caption)
{
    // Null would be undefined behaviour for the %s conversions below, so it becomes an empty
    // string.
    const char* safe_text = text ? text : "";
    const char* safe_caption = caption ? caption : "";
    if (nonInteractive() || !displayAvailable()) {
        std::fprintf(stderr, "[%s] %s: %s\n", kind, safe_caption, safe_text);
        std::fflush(stderr);
        // Counts as success: false is kept for a box SDL failed to open.
        return true;
    }
    if (SDL_ShowSimpleMessageBox(flags, safe_caption, safe_text, nullptr) == 0) {
        return true;
    }
    // DISPLAY names a display that cannot be opened: the text still reaches the user.
    std::fprintf(stderr, "[%s] %s: %s\n", kind, safe_caption, safe_text);
    std::fflush(stderr);
    return false;
}

bool MessageBoxError(const char* text, const char* caption)
{
    return showMessageBox(SDL_MESSAGEBOX_ERROR, "error", text, caption);
}

bool MessageBoxInformation(const char* text, const char* caption)
{
    return showMessageBox(SDL_MESSAGEBOX_INFORMATION, "information", text, caption);
}

bool MessageBoxWarning(const char* text, const char* caption)
{
    return showMessageBox(SDL_MESSAGEBOX_WARNING, "warning", text, caption);
}

}  // namespace os
}  // namespace lyr
