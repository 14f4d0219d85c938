/*
 * Translates SDL key events into the toolkit's key codes and into the text they type. init() fills
 * a table indexed by scancode; decodeScancode() handles the keypad keys that depend on Num Lock
 * first and reads the table for the rest. decode() unwraps an event for it, and convert() uses the
 * decoded key to decide whether the event's text counts as a character. A separate function
 * encodes a single code point as UTF-8.
 */
#include "os/sdl/keydecoder.h"

#include "os/sdl/systemwindowevent.h"

#include <SDL2/SDL.h>

namespace lyr {
namespace os {

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    lyr::KeyboardKey key;
};

// Keys that do not depend on the modifier state. Both Shift, Control and Alt keys report the left
// key's code, as the system's generic key messages do.
const ScancodeKey kFixedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, lyr::Backspace},
    {SDL_SCANCODE_TAB, lyr::Tab},
    {SDL_SCANCODE_RETURN, lyr::Enter},
    {SDL_SCANCODE_RETURN2, lyr::Enter},
    {SDL_SCANCODE_KP_ENTER, lyr::Enter},
    {SDL_SCANCODE_LSHIFT, lyr::LeftShift},
    {SDL_SCANCODE_RSHIFT, lyr::LeftShift},
    {SDL_SCANCODE_LCTRL, lyr::LeftControl},
    {SDL_SCANCODE_RCTRL, lyr::LeftControl},
    {SDL_SCANCODE_LALT, lyr::LeftAlt},
    {SDL_SCANCODE_RALT, lyr::LeftAlt},
    {SDL_SCANCODE_PAUSE, lyr::Pause},
    {SDL_SCANCODE_CAPSLOCK, lyr::CapsLock},
    {SDL_SCANCODE_ESCAPE, lyr::Esc},
    {SDL_SCANCODE_SPACE, lyr::Space},
    {SDL_SCANCODE_PAGEUP, lyr::PageUp},
    {SDL_SCANCODE_PAGEDOWN, lyr::PageDown},
    {SDL_SCANCODE_END, lyr::End},
    {SDL_SCANCODE_HOME, lyr::Home},
    {SDL_SCANCODE_LEFT, lyr::KeyLeft},
    {SDL_SCANCODE_UP, lyr::KeyUp},
    {SDL_SCANCODE_RIGHT, lyr::KeyRight},
    {SDL_SCANCODE_DOWN, lyr::KeyDown},
    {SDL_SCANCODE_PRINTSCREEN, lyr::PrintScreen},
    {SDL_SCANCODE_INSERT, lyr::Insert},
    {SDL_SCANCODE_DELETE, lyr::Delete},
    {SDL_SCANCODE_0, lyr::Numeric0},
    {SDL_SCANCODE_LGUI, lyr::WindowsKey},
    {SDL_SCANCODE_RGUI, lyr::WindowsKey},
    {SDL_SCANCODE_APPLICATION, lyr::AppKey},
    {SDL_SCANCODE_MENU, lyr::AppKey},
    {SDL_SCANCODE_NUMLOCKCLEAR, lyr::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, lyr::ScrollLock},
    {SDL_SCANCODE_SEMICOLON, lyr::Semicolon},
    {SDL_SCANCODE_EQUALS, lyr::Equal},
    {SDL_SCANCODE_COMMA, lyr::Comma},
    {SDL_SCANCODE_MINUS, lyr::Minus},
    {SDL_SCANCODE_PERIOD, lyr::Period},
    {SDL_SCANCODE_SLASH, lyr::Slash},
    {SDL_SCANCODE_GRAVE, lyr::Tilde},
    {SDL_SCANCODE_LEFTBRACKET, lyr::OpeningSquareBracket},
    {SDL_SCANCODE_BACKSLASH, lyr::BackSlash},
    {SDL_SCANCODE_RIGHTBRACKET, lyr::ClosingSquareBracket},
    {SDL_SCANCODE_APOSTROPHE, lyr::Apostrophe},
};

// The keypad types digits with Num Lock on and moves the caret with it off (5 then has no code).
const lyr::KeyboardKey kKeypadWithoutNumLock[10] = {
    lyr::Insert, lyr::End, lyr::KeyDown, lyr::PageDown, lyr::KeyLeft,
    lyr::KeyNone, lyr::KeyRight, lyr::Home, lyr::KeyUp, lyr::PageUp,
};

int keypadDigit(int scancode)
{
    // SDL numbers the keypad 1 to 9 and puts 0 after 9, so 0 cannot be part of the range below.
    if (scancode == SDL_SCANCODE_KP_0) {
        return 0;
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return scancode - SDL_SCANCODE_KP_1 + 1;
    }
    return -1;
}

// Length of the UTF-8 sequence starting with `lead`; 1 for a byte that cannot start one.
size_t sequenceLength(unsigned char lead)
{
    // The high bits of the lead byte give the length: 0xC3 masked with 0xE0 is 0xC0, so two bytes.
    // ASCII and continuation bytes fall through to 1.
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

}  // namespace

KeyDecoder::KeyDecoder()
{
    init();
}

void KeyDecoder::init()
{
    // Scancodes without an entry below decode to KeyNone.
    m_table.fill(lyr::KeyNone);
    // These loops rely on both SDL's scancodes and the toolkit's codes being consecutive within
    // each group. The digit loop stops at 9 because SDL places 0 after 9; that key is in
    // kFixedKeys.
    for (int i = 0; i < 26; ++i) {
        m_table[SDL_SCANCODE_A + i] = static_cast<lyr::KeyboardKey>(lyr::A + i);
    }
    for (int i = 0; i < 9; ++i) {
        m_table[SDL_SCANCODE_1 + i] = static_cast<lyr::KeyboardKey>(lyr::Numeric1 + i);
    }
    for (int i = 0; i < 12; ++i) {
        m_table[SDL_SCANCODE_F1 + i] = static_cast<lyr::KeyboardKey>(lyr::F1 + i);
    }
    for (const ScancodeKey& entry : kFixedKeys) {
        m_table[entry.scancode] = entry.key;
    }
}

lyr::KeyboardKey KeyDecoder::decodeScancode(int scancode, uint16_t modifiers) const
{
    // Keypad digits have no table entry, so they must be handled before the lookup. Digit 7 gives
    // Numeric7 with Num Lock on and Home with it off.
    const int digit = keypadDigit(scancode);
    if (digit >= 0) {
        return (modifiers & KMOD_NUM) ? static_cast<lyr::KeyboardKey>(lyr::Numeric0 + digit) : kKeypadWithoutNumLock[digit];
    }
    if (scancode == SDL_SCANCODE_KP_PERIOD) {
        return (modifiers & KMOD_NUM) ? lyr::KeyNone : lyr::Delete;
    }
    // The scancode comes from outside and is used as an index, so values beyond the table give
    // KeyNone.
    if (scancode < 0 || static_cast<size_t>(scancode) >= m_table.size()) {
        return lyr::KeyNone;
    }
    return m_table[static_cast<size_t>(scancode)];
}

lyr::KeyboardKey KeyDecoder::decode(const SystemWindowEvent* event) const
{
    if (event == nullptr || event->event == nullptr) {
        return lyr::KeyNone;
    }
    const SDL_Event& e = *event->event;
    // Other event types keep different data in the SDL_Event union, so `key` may be read for these
    // two types alone.
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) {
        return lyr::KeyNone;
    }
    return decodeScancode(e.key.keysym.scancode, e.key.keysym.mod);
}

lyr::Maybe<lyr::String> KeyDecoder::convert(const SystemWindowEvent* event, WindowImpl*) const
{
    // A null event decodes to KeyNone, which is not readable, so `event` can be dereferenced
    // below.
    if (!isReadable(decode(event))) {
        return lyr::Maybe<lyr::String>();
    }
    const char* text = event->text ? event->text : "";
    // Takes just the first character of the text. A readable key without text still returns a
    // value, holding an empty string, unlike the empty Maybe above.
    const size_t length = text[0] ? sequenceLength(static_cast<unsigned char>(text[0])) : 0;
    size_t available = 0;
    // Stops at the terminating zero, so a sequence cut short is not read past its end: a lead byte
    // announcing three bytes with one following gives two.
    while (available < length && text[available] != '\0') {
        ++available;
    }
    return lyr::Maybe<lyr::String>(lyr::String(std::string(text, available)));
}

bool KeyDecoder::isReadable(lyr::KeyboardKey key)
{
    // Range tests, which need the digits and the letters to be consecutive in the enumeration.
    if ((key >= lyr::Numeric0 && key <= lyr::Numeric9) || (key >= lyr::A && key <= lyr::Z)) {
        return true;
    }
    switch (key) {
    case lyr::Minus:
    case lyr::Equal:
    case lyr::BackSlash:
    case lyr::Tilde:
    case lyr::OpeningSquareBracket:
    case lyr::ClosingSquareBracket:
    case lyr::Semicolon:
    case lyr::Comma:
    case lyr::Period:
    case lyr::Slash:
    case lyr::Apostrophe:
    case lyr::Space:
        return true;
    default:
        return false;
    }
}

// Writes the UTF-8 bytes and a terminating zero, and returns the byte count without the zero or a
// negative number on failure. `out` needs room for five bytes.
int ucs2_to_utf8(int code, unsigned char* out)
{
    // As an unsigned number a negative code becomes very large, passes every range test and ends
    // at -7 with nothing written.
    const unsigned int c = static_cast<unsigned int>(code);
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        out[1] = 0;
        return 1;
    }
    if (c < 0x800) {
        // Five bits go into the first byte and six into the second: 0xE9 becomes 0xC3 0xA9.
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        out[2] = 0;
        return 2;
    }
    if (c <= 0xFFFF) {
        // Four bits, then six and six: 0x20AC becomes 0xE2 0x82 0xAC.
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        out[3] = 0;
        // Surrogates are halves of a UTF-16 pair and no characters of their own. Their three bytes
        // are already in `out` when -2 is returned, so callers must check the result before using
        // the buffer.
        return (c >= 0xD800 && c <= 0xDFFF) ? -2 : 3;
    }
    if (c < 0x200000) {
        // Three bits, then three times six: 0x1F600 becomes 0xF0 0x9F 0x98 0x80.
        out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        out[4] = 0;
        return 4;
    }
    return -7;
}

}  // namespace os
}  // namespace lyr
