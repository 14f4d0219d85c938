/*
 * Reduces a key's readable text to a single code page 1251 byte when it is one Russian letter,
 * working directly on the two UTF-8 bytes.
 */
#include "input/events.h"

namespace lyr::input
{

Maybe<String> KeyEvent::toWin1251Key() const
{
    Maybe<String> result;
    if (!readableKey.exists()) {
        return result;
    }
    const String& text = readableKey.value();
    String converted = text;
    if (text.size() == 2) {
        const auto first = static_cast<unsigned char>(text[0]);
        const auto second = static_cast<unsigned char>(text[1]);
        // Only the 66 Russian letters are converted; every other text stays as it is.
        int byte = -1;
        if (first == 0xD1 && second == 0x91) {
            byte = 0xB8;
        } else if (first == 0xD0 && second == 0x81) {
            byte = 0xA8;
        } else if (first == 0xD0 && second >= 0x90 && second <= 0xBF) {
            // The second byte maps by a fixed offset: 0xD0 0x96 gives 0x96 + 0x30 = 0xC6.
            byte = second + 0x30;
        } else if (first == 0xD1 && second >= 0x80 && second <= 0x8F) {
            // The range continues under the next lead byte: 0xD1 0x80 gives 0x80 + 0x70 = 0xF0.
            byte = second + 0x70;
        }
        if (byte >= 0) {
            converted = String(std::string(1, static_cast<char>(byte)));
        }
    }
    result.setValue(converted);
    return result;
}

} // namespace lyr::input
