#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "input/keys.h"

#include <array>
#include <cstdint>

namespace lyr {
namespace os {

struct SystemWindowEvent;
class WindowImpl;

/// Turns an SDL key event into the engine's key code and, for keys that type something, the typed
/// text. Keys are read by scancode, so letters keep their Latin codes on every layout.
class KeyDecoder {
public:
    KeyDecoder();

    /// Fills the scancode table.
    void init();
    /// The key of a key event; KeyNone for keys without a code and for other events.
    lyr::KeyboardKey decode(const SystemWindowEvent* event) const;
    /// The key of a scancode with the given SDL modifier state (Num Lock decides the keypad).
    lyr::KeyboardKey decodeScancode(int scancode, uint16_t modifiers) const;
    /// The typed text of a readable key (its first character), present and empty when the key typed
    /// nothing; absent for keys that are not readable. The window is not used.
    lyr::Maybe<lyr::String> convert(const SystemWindowEvent* event, WindowImpl* window = nullptr) const;
    /// Digits, letters, the punctuation keys and Space.
    static bool isReadable(lyr::KeyboardKey key);

private:
    std::array<lyr::KeyboardKey, 512> m_table;
};

/// Writes the UTF-8 form of `code` and a zero byte to `out` (room for five bytes). Returns the byte
/// count: 1 below 0x80, 2 below 0x800, 3 up to 0xFFFF, 4 below 0x200000; -2 for a UTF-16 surrogate
/// (written in the three-byte form); -7 for 0x200000 and above (nothing written).
int ucs2_to_utf8(int code, unsigned char* out);

}  // namespace os
}  // namespace lyr
