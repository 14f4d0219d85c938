/*
 * Turns UTF-8 text into code page 1251, which stores each Russian letter in one byte. The plain
 * conversion replaces the two-byte Russian letters and passes other bytes through. The strict one
 * cuts the text into whole characters, sends each through the plain conversion and keeps those
 * that come out as one byte. No state is kept between calls.
 */
#include "utils/cp1251.h"

#include <string>

lyr::String utf8_to_cp1251(const lyr::String& text)
{
    std::string out;
    out.reserve(text.size());
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (i + 1 < size) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (byte == 0xD0 && next == 0x81) {
                out.push_back(static_cast<char>(0xA8));  // Ё
                ++i;
                continue;
            }
            if (byte == 0xD0 && next >= 0x90 && next <= 0xBF) {
                // 0x90 becomes 0xC0 and 0xBF becomes 0xEF; the second half of the alphabet goes on
                // from 0xF0 with 0x70.
                out.push_back(static_cast<char>(next + 0x30));  // А .. п
                ++i;
                continue;
            }
            if (byte == 0xD1 && next == 0x91) {
                out.push_back(static_cast<char>(0xB8));  // ё
                ++i;
                continue;
            }
            if (byte == 0xD1 && next >= 0x80 && next <= 0x8F) {
                out.push_back(static_cast<char>(next + 0x70));  // р .. я
                ++i;
                continue;
            }
        }
        // ASCII, other characters and a lead byte at the end of the text are copied byte by byte.
        out.push_back(static_cast<char>(byte));
    }
    return lyr::String(std::move(out));
}

namespace
{

/// The length of the UTF-8 character at text[i], 0 when no complete one starts there.
size_t characterLength(const lyr::String& text, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 can't start a valid UTF-8 character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

} // namespace

lyr::String utf8_to_cp1251_single_bytes(const lyr::String& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = characterLength(text, i);
        if (length == 0) {
            // Moves on a single byte, so the next valid character is still found.
            ++i;
            continue;
        }
        const lyr::String converted = utf8_to_cp1251(lyr::String(std::string(text, i, length)));
        // "€" stays three bytes long and is dropped.
        if (converted.size() == 1) {
            out.push_back(converted[0]);
        }
        i += length;
    }
    return lyr::String(std::move(out));
}
