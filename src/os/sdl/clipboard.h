#pragma once

#include "core/lyrstring.h"

#include <cstddef>
#include <cstdint>

/// Options for clipboard_new(); zero fields keep the defaults.
struct clipboard_opts {
    uint32_t reserved[3];  ///< not read
    int max_retries;       ///< positive: retries after a failed attempt; negative: none
    int retry_delay;       ///< positive: milliseconds between attempts; negative: none
    void* (*malloc_fn)(size_t);
    void* (*calloc_fn)(size_t, size_t);
    void* (*realloc_fn)(void*, size_t);
    void (*free_fn)(void*);
};

/// A clipboard handle. Holds one reference on the video subsystem, which the clipboard needs.
struct clipboard_c {
    bool video;
    int max_retries;
    unsigned int retry_delay;
    void* (*malloc_fn)(size_t);
    void* (*calloc_fn)(size_t, size_t);
    void* (*realloc_fn)(void*, size_t);
    void (*free_fn)(void*);
    char* owned_text;  ///< the text this handle last put on the clipboard (for ownership)
};

/// A new handle, or null when the clipboard is unreachable (no display). Options may be null.
clipboard_c* clipboard_new(const clipboard_opts* options);
/// Frees the handle; null is ignored.
void clipboard_free(clipboard_c* handle);
/// Empties the clipboard; false on failure or a null handle.
bool clipboard_clear(clipboard_c* handle);
/// Whether the clipboard still holds the text this handle set last.
bool clipboard_has_ownership(clipboard_c* handle);
/// The clipboard text as UTF-8, allocated with the handle's calloc (release it with its free);
/// null when there is no text or on failure. `length` receives the byte count without the zero.
char* clipboard_text_ex(clipboard_c* handle, int* length);
char* clipboard_text(clipboard_c* handle);
/// Puts UTF-8 text on the clipboard. `length` -1 means zero-terminated; 0 and null data fail,
/// and so does invalid UTF-8 (the clipboard is then left unchanged).
bool clipboard_set_text_ex(clipboard_c* handle, const char* data, int length);
bool clipboard_set_text(clipboard_c* handle, const char* text);

/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool clipboard_is_valid_utf8(const char* data, size_t length);

namespace lyr {

/// The system clipboard as UTF-8 text.
class Clipboard {
public:
    Clipboard();
    /// A copy opens a handle of its own; nothing is copied.
    Clipboard(const Clipboard& other);
    Clipboard& operator=(const Clipboard& other);
    ~Clipboard();

    /// Sets the clipboard text; false without a handle or when the clipboard refuses it.
    bool set(const lyr::String& text);
    /// The clipboard text; empty without a handle, on failure or when it holds no text.
    lyr::String get() const;
    /// Empties the clipboard; false without a handle.
    bool clear();

    /// The handle, opened on first use (so that owning a clipboard costs nothing until it is used);
    /// null when the clipboard is unreachable.
    clipboard_c* handle() const;

private:
    mutable clipboard_c* m_handle = nullptr;
    mutable bool m_opened = false;
};

}  // namespace lyr
