/*
 * Checks the way from an SDL key event to the program's key codes and typed text. The first test
 * covers the conversion of a single code point to UTF-8. The others feed a KeyDecoder, first with
 * bare scancodes and modifiers, then with whole events that carry the text typed with the key. The
 * key itself comes from the scancode and the lock state, while the text comes from the text input,
 * so the two may disagree, as on a Cyrillic layout.
 */
#include "os/sdl/keydecoder.h"

#include "os/sdl/systemwindowevent.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Ucs2ToUtf8, LengthsAndErrors)
{
    // The result is the number of bytes written, or a negative code. The euro sign 0x20AC splits
    // into the bit groups 0010, 000010 and 101100, which give E2 82 AC and the result 3. A
    // surrogate returns -2 yet still has its three bytes written, while a value outside the range
    // returns -7 and writes nothing.
    const struct {
        const char* name;
        int code;
        int result;
        // A std::string carries its own length, which the "zero" row needs: its expected text is a
        // single NUL byte.
        std::string bytes;
    } cases[] = {
        {"ascii A", 0x41, 1, "A"},
        {"zero", 0, 1, std::string("\0", 1)},
        {"cyrillic Ef", 0x0424, 2, "\xD0\xA4"},
        {"last two-byte", 0x7FF, 2, "\xDF\xBF"},
        {"euro sign", 0x20AC, 3, "\xE2\x82\xAC"},
        {"last BMP", 0xFFFF, 3, "\xEF\xBF\xBF"},
        {"emoji", 0x1F600, 4, "\xF0\x9F\x98\x80"},
        {"high surrogate", 0xD83D, -2, "\xED\xA0\xBD"},
        {"too large", 0x200000, -7, ""},
        {"negative", -1, -7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for four bytes and the terminating zero. The 0xAA filler makes an untouched buffer
        // distinguishable from a written zero.
        unsigned char out[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(lyr::os::ucs2_to_utf8(c.code, out), c.result);
        if (c.result == -7) {
            EXPECT_EQ(out[0], 0xAA);  // nothing written
            continue;
        }
        // Taken from the expected bytes and not from the result, which is -2 for the surrogate
        // although three bytes are there to compare.
        const size_t n = c.bytes.size();
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes);
        EXPECT_EQ(out[n], 0);
    }
}

TEST(KeyDecoder, ScancodesToKeys)
{
    // Num Lock decides the keypad: key 5 is Numeric5 with it and no key without it, while key 8
    // without it becomes KeyUp. The right-hand modifiers are reported as the left ones. Scancode
    // 600 lies beyond SDL's 512 codes, so it must give KeyNone and not be used as a table index.
    const struct {
        const char* name;
        SDL_Scancode scancode;
        uint16_t mod;
        lyr::KeyboardKey key;
    } cases[] = {
        {"letter X", SDL_SCANCODE_X, KMOD_NONE, lyr::X},
        {"letter A with Shift", SDL_SCANCODE_A, KMOD_LSHIFT, lyr::A},
        {"digit 0", SDL_SCANCODE_0, KMOD_NONE, lyr::Numeric0},
        {"digit 7", SDL_SCANCODE_7, KMOD_NONE, lyr::Numeric7},
        {"keypad 5 with Num Lock", SDL_SCANCODE_KP_5, KMOD_NUM, lyr::Numeric5},
        {"keypad 5 without Num Lock", SDL_SCANCODE_KP_5, KMOD_NONE, lyr::KeyNone},
        {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, KMOD_NONE, lyr::KeyUp},
        {"keypad period without Num Lock", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, lyr::Delete},
        {"keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_NUM, lyr::KeyNone},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, lyr::Enter},
        {"left Shift", SDL_SCANCODE_LSHIFT, KMOD_NONE, lyr::LeftShift},
        {"right Shift", SDL_SCANCODE_RSHIFT, KMOD_NONE, lyr::LeftShift},
        {"right Control", SDL_SCANCODE_RCTRL, KMOD_NONE, lyr::LeftControl},
        {"right Alt", SDL_SCANCODE_RALT, KMOD_NONE, lyr::LeftAlt},
        {"F5", SDL_SCANCODE_F5, KMOD_NONE, lyr::F5},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, lyr::F12},
        {"F13", SDL_SCANCODE_F13, KMOD_NONE, lyr::KeyNone},
        {"space", SDL_SCANCODE_SPACE, KMOD_NONE, lyr::Space},
        {"escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, lyr::Esc},
        {"grave", SDL_SCANCODE_GRAVE, KMOD_NONE, lyr::Tilde},
        {"apostrophe", SDL_SCANCODE_APOSTROPHE, KMOD_NONE, lyr::Apostrophe},
        {"European extra key", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, lyr::KeyNone},
        {"out of range", static_cast<SDL_Scancode>(600), KMOD_NONE, lyr::KeyNone},
    };
    // One decoder serves every row, so a result that depended on the key before it would show up
    // here.
    lyr::os::KeyDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoder.decodeScancode(c.scancode, c.mod), c.key);
    }
}

TEST(KeyDecoder, TypedTextOfReadableKeys)
{
    // The row with F expects the Cyrillic letter, not an F, because the text wins over the
    // scancode. "e\xCC\x81" is an e followed by a combining accent, and only the e is kept.
    const struct {
        const char* name;
        SDL_Scancode scancode;
        uint16_t mod;
        const char* text;  // the text-input event after the key, or null
        // Separates a key that cannot have text, such as F5 even when "x" arrives with it, from a
        // readable key that typed nothing and gives an empty string.
        bool present;
        std::string expected;
    } cases[] = {
        {"small a", SDL_SCANCODE_A, KMOD_NONE, "a", true, "a"},
        {"capital A", SDL_SCANCODE_A, KMOD_LSHIFT, "A", true, "A"},
        {"Cyrillic on the F key", SDL_SCANCODE_F, KMOD_NONE, "\xD0\xB0", true, "\xD0\xB0"},
        {"keypad 5", SDL_SCANCODE_KP_5, KMOD_NUM, "5", true, "5"},
        {"space", SDL_SCANCODE_SPACE, KMOD_NONE, " ", true, " "},
        {"first character only", SDL_SCANCODE_E, KMOD_NONE, "e\xCC\x81", true, "e"},
        {"readable key typing nothing", SDL_SCANCODE_Q, KMOD_NONE, nullptr, true, ""},
        {"F5 has no text", SDL_SCANCODE_F5, KMOD_NONE, "x", false, ""},
        {"European extra key", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, "<", false, ""},
    };
    lyr::os::KeyDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = c.scancode;
        e.key.keysym.mod = c.mod;
        lyr::os::SystemWindowEvent event(1, &e, c.text);
        lyr::Maybe<lyr::String> text = decoder.convert(&event, nullptr);
        ASSERT_EQ(text.exists(), c.present);
        if (c.present) {
            EXPECT_EQ(text.value(), lyr::String(c.expected));
        }
    }
}

TEST(KeyDecoder, NonKeyEventsDecodeAsNone)
{
    lyr::os::KeyDecoder decoder;
    SDL_Event e{};
    // SDL_Event is a union, so the key fields of a motion event would hold unrelated data; the
    // type has to be looked at before them.
    e.type = SDL_MOUSEMOTION;
    lyr::os::SystemWindowEvent event(1, &e);
    EXPECT_EQ(decoder.decode(&event), lyr::KeyNone);
    EXPECT_EQ(decoder.decode(nullptr), lyr::KeyNone);
}

}  // namespace
