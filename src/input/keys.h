#pragma once

#include "core/lyrstring.h"

namespace lyr
{

/// Key codes: digits and letters carry their ASCII codes, punctuation its character's code, special keys 256-295.
enum KeyboardKey
{
    Numeric0 = 48, Numeric1, Numeric2, Numeric3, Numeric4, Numeric5, Numeric6, Numeric7, Numeric8, Numeric9,
    A = 65, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Minus = 45,
    Equal = 61,
    BackSlash = 92,
    Tilde = 126,
    OpeningSquareBracket = 91,
    ClosingSquareBracket = 93,
    Semicolon = 59,
    Comma = 44,
    Period = 46,
    Slash = 47,
    Apostrophe = 39,
    Esc = 256,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Pause,
    Insert,
    Delete,
    Backspace,
    Enter,
    Space,
    PrintScreen,
    Home,
    End,
    PageUp,
    PageDown,
    Tab,
    NumLock,
    ScrollLock,
    CapsLock,
    WindowsKey,
    AppKey,
    KeyLeft,
    KeyRight,
    KeyUp,
    KeyDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    KeyNone = 296
};

enum MouseButton
{
    MouseLeft = -16535,
    MouseMiddle = -16534,
    MouseRight = -16533,
    MouseNone = 0
};

/// The modifiers a handler condition can test.
enum SpecialKey
{
    HoldsControl = -16538,
    HoldsAlt = -16537,
    HoldsShift = -16536
};

/// True for the digits, the letters and the special keys; false for punctuation, KeyNone and anything else.
bool isValidKeyboardKey(int code);
/// key when it is valid, otherwise defaultKey (unchecked).
KeyboardKey defaultKeyIfNotValid(KeyboardKey key, KeyboardKey defaultKey);
int defaultKeyIfNotValidAsInt(int key, int defaultKey);
/// The key's display name: its character, its special-key name, or "Unknown".
String keyToString(KeyboardKey key);
String keyToStringAsInt(int key);

} // namespace lyr
