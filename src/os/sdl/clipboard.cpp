/*
 * Moves text to and from the SDL clipboard through a C-style handle, which the Clipboard class
 * opens on first use. The handle carries its allocator functions, retry settings, a hold on SDL
 * video and a copy of the last text it set; comparing that copy with the clipboard tells
 * ownership. Only valid UTF-8 passes in either direction. Returned text comes from the handle's
 * calloc_fn and has to be freed with its free_fn.
 */
#include "os/sdl/clipboard.h"

#include "os/sdl/sdlvideo.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const int kDefaultRetries = 5;
const unsigned int kDefaultDelay = 5;

// Runs `attempt` once, then again after each failure until the retries are used up.
template <typename F>
bool withRetries(const clipboard_c* handle, F attempt)
{
    // With max_retries 5 the attempt runs at most six times, with five pauses; with 0 it runs once
    // and never sleeps.
    for (int i = 0;; ++i) {
        if (attempt()) {
            return true;
        }
        if (i >= handle->max_retries) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(handle->retry_delay));
    }
}

char* duplicate(const clipboard_c* handle, const char* text, size_t length)
{
    // One zeroed byte more than the text, so the copy ends in NUL.
    char* copy = static_cast<char*>(handle->calloc_fn(length + 1, 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
    }
    return copy;
}

void forgetOwnedText(clipboard_c* handle)
{
    if (handle->owned_text != nullptr) {
        handle->free_fn(handle->owned_text);
        handle->owned_text = nullptr;
    }
}

}  // namespace

bool clipboard_is_valid_utf8(const char* data, size_t length)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < length) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t code;
        uint32_t minimum;
        // The lead byte gives the number of continuation bytes and the smallest code point that
        // needs this length. Anything smaller is an overlong form: C0 80 decodes to 0, below 0x80,
        // and is refused below.
        if ((c & 0xE0) == 0xC0) {
            extra = 1; code = c & 0x1F; minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2; code = c & 0x0F; minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3; code = c & 0x07; minimum = 0x10000;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed: for a lone E2 80, 0 + 2 >= 2 stops
        // before s[2] is read.
        if (i + static_cast<size_t>(extra) >= length) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives
            // 0xE9.
            code = (code << 6) | (cc & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

clipboard_c* clipboard_new(const clipboard_opts* options)
{
    auto calloc_fn = (options && options->calloc_fn) ? options->calloc_fn : &std::calloc;
    auto* handle = static_cast<clipboard_c*>(calloc_fn(1, sizeof(clipboard_c)));
    if (handle == nullptr) {
        return nullptr;
    }
    handle->malloc_fn = (options && options->malloc_fn) ? options->malloc_fn : &std::malloc;
    handle->calloc_fn = calloc_fn;
    handle->realloc_fn = (options && options->realloc_fn) ? options->realloc_fn : &std::realloc;
    handle->free_fn = (options && options->free_fn) ? options->free_fn : &std::free;
    handle->max_retries = kDefaultRetries;
    handle->retry_delay = kDefaultDelay;
    if (options != nullptr) {
        // For both settings 0 keeps the default and a negative value means none, so max_retries -1
        // gives a single attempt.
        if (options->max_retries > 0) {
            handle->max_retries = options->max_retries;
        } else if (options->max_retries < 0) {
            handle->max_retries = 0;
        }
        if (options->retry_delay > 0) {
            handle->retry_delay = static_cast<unsigned int>(options->retry_delay);
        } else if (options->retry_delay < 0) {
            handle->retry_delay = 0;
        }
    }
    if (!lyr::os::displayAvailable() || !lyr::os::acquireVideo()) {
        handle->free_fn(handle);
        return nullptr;
    }
    handle->video = true;
    return handle;
}

void clipboard_free(clipboard_c* handle)
{
    if (handle == nullptr) {
        return;
    }
    forgetOwnedText(handle);
    if (handle->video) {
        lyr::os::releaseVideo();
    }
    handle->free_fn(handle);
}

bool clipboard_clear(clipboard_c* handle)
{
    if (handle == nullptr) {
        return false;
    }
    bool ok = withRetries(handle, [] { return SDL_SetClipboardText("") == 0; });
    // Kept after a failure, since the earlier text may still be on the clipboard.
    if (ok) {
        forgetOwnedText(handle);
    }
    return ok;
}

bool clipboard_has_ownership(clipboard_c* handle)
{
    if (handle == nullptr || handle->owned_text == nullptr || !SDL_HasClipboardText()) {
        return false;
    }
    char* current = SDL_GetClipboardText();
    // Ownership is a comparison of text, so equal text set by another program counts too.
    bool same = current != nullptr && std::strcmp(current, handle->owned_text) == 0;
    SDL_free(current);
    return same;
}

char* clipboard_text_ex(clipboard_c* handle, int* length)
{
    if (handle == nullptr) {
        return nullptr;
    }
    if (!SDL_HasClipboardText()) {
        return nullptr;
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return nullptr;
    }
    size_t n = std::strlen(text);
    char* result = nullptr;
    // Empty or invalid text gives null, and *length is written only on success.
    if (n > 0 && clipboard_is_valid_utf8(text, n)) {
        result = duplicate(handle, text, n);
        if (result != nullptr && length != nullptr) {
            *length = static_cast<int>(n);
        }
    }
    SDL_free(text);
    return result;
}

char* clipboard_text(clipboard_c* handle)
{
    return clipboard_text_ex(handle, nullptr);
}

bool clipboard_set_text_ex(clipboard_c* handle, const char* data, int length)
{
    if (handle == nullptr || data == nullptr || length == 0) {
        return false;
    }
    // A negative length means that data ends in NUL.
    size_t n = length < 0 ? std::strlen(data) : static_cast<size_t>(length);
    if (!clipboard_is_valid_utf8(data, n)) {
        return false;
    }
    // With an explicit length data need not be terminated, but SDL takes a C string.
    std::string text(data, n);
    bool ok = withRetries(handle, [&text] { return SDL_SetClipboardText(text.c_str()) == 0; });
    if (ok) {
        forgetOwnedText(handle);
        // Measured again instead of using n: SDL sees text only up to an embedded NUL, and the
        // copy must match that for clipboard_has_ownership.
        handle->owned_text = duplicate(handle, text.c_str(), std::strlen(text.c_str()));
    }
    return ok;
}

bool clipboard_set_text(clipboard_c* handle, const char* text)
{
    return clipboard_set_text_ex(handle, text, -1);
}

namespace lyr {

Clipboard::Clipboard() = default;

// A copy starts unopened, because two objects sharing one handle would both free it.
Clipboard::Clipboard(const Clipboard&) {}

Clipboard& Clipboard::operator=(const Clipboard& other)
{
    if (this != &other) {
        // Nothing is taken over from other: this object closes its own handle and opens a new one
        // on next use.
        clipboard_free(m_handle);
        m_handle = nullptr;
        m_opened = false;
    }
    return *this;
}

Clipboard::~Clipboard()
{
    clipboard_free(m_handle);
}

clipboard_c* Clipboard::handle() const
{
    if (!m_opened) {
        // Set before the attempt, so a failed clipboard_new is not repeated on each call; m_handle
        // then stays null.
        m_opened = true;
        m_handle = clipboard_new(nullptr);
    }
    return m_handle;
}

bool Clipboard::set(const lyr::String& text)
{
    clipboard_c* h = handle();
    if (h == nullptr) {
        return false;
    }
    return clipboard_set_text_ex(h, text.c_str(), -1);
}

lyr::String Clipboard::get() const
{
    clipboard_c* h = handle();
    char* text = clipboard_text(h);
    if (text == nullptr) {
        return lyr::String();
    }
    lyr::String result(text);
    // h cannot be null here, as clipboard_text returns null for a null handle.
    h->free_fn(text);
    return result;
}

bool Clipboard::clear()
{
    return clipboard_clear(handle());
}

}  // namespace lyr
