/*
 * Checks key codes and turns them into display names. Both rely on the numeric layout of the key
 * enumeration: character keys equal their character codes, and special keys form one unbroken run
 * from Esc to RightAlt.
 */
#include "input/keys.h"

#include <iterator>

namespace lyr
{

namespace
{

// Indexed by key - Esc, so the names must follow the order of the enumeration.
constexpr const char* kSpecialKeyNames[] = {
    "Esc",        "F1",          "F2",         "F3",          "F4",          "F5",       "F6",
    "F7",         "F8",          "F9",         "F10",         "F11",         "F12",      "Pause",
    "Insert",     "Delete",      "Backspace",  "Enter",       "Space",       "PrintScreen", "Home",
    "End",        "PageUp",      "PageDown",   "Tab",         "NumLock",     "ScrollLock", "CapsLock",
    "WindowsKey", "AppKey",      "KeyLeft",    "KeyRight",    "KeyUp",       "KeyDown",  "LeftShift",
    "RightShift", "LeftControl", "RightControl", "LeftAlt",   "RightAlt",
};
// This catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kSpecialKeyNames) == RightAlt - Esc + 1);

constexpr int kPunctuation[] = {Minus, Equal, BackSlash, Tilde, OpeningSquareBracket, ClosingSquareBracket,
                                Semicolon, Comma, Period, Slash, Apostrophe};

} // namespace

bool isValidKeyboardKey(int code)
{
    return (code >= Numeric0 && code <= Numeric9) || (code >= A && code <= Z) || (code >= Esc && code <= RightAlt);
}

KeyboardKey defaultKeyIfNotValid(KeyboardKey key, KeyboardKey defaultKey)
{
    // Punctuation is replaced too: Comma yields defaultKey, although keyToString can name it.
    return isValidKeyboardKey(key) ? key : defaultKey;
}

int defaultKeyIfNotValidAsInt(int key, int defaultKey)
{
    return isValidKeyboardKey(key) ? key : defaultKey;
}

String keyToString(KeyboardKey key)
{
    return keyToStringAsInt(key);
}

String keyToStringAsInt(int key)
{
    if ((key >= Numeric0 && key <= Numeric9) || (key >= A && key <= Z)) {
        return String(std::string(1, static_cast<char>(key)));
    }
    for (int punctuation : kPunctuation) {
        if (key == punctuation) {
            return String(std::string(1, static_cast<char>(key)));
        }
    }
    if (key >= Esc && key <= RightAlt) {
        // F1 is 257, so it reads index 1. KeyNone, 296, lies just past the range and becomes
        // "Unknown".
        return String(kSpecialKeyNames[key - Esc]);
    }
    return String("Unknown");
}

} // namespace lyr
