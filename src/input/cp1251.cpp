/*
 * Converts text between UTF-8 and code page 1251 by way of Unicode code points. One direction
 * decodes a UTF-8 sequence and looks up its byte; the other maps each byte to a code point and
 * encodes it. ASCII and the main Cyrillic range are computed, and the remaining bytes go through
 * one table that serves both directions. Input that cannot be converted is replaced rather than
 * reported.
 */
#include "input/cp1251.h"

#include <cstdint>

namespace lyr::cp1251
{

namespace
{

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t kHighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
};

// Three bytes are enough because toUtf8 passes nothing above U+FFFD. For example, U+0416 becomes
// 0xD0 0x96.
void appendUtf8(String& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

/// Decodes one UTF-8 sequence at i; advances i past it. Malformed input gives false and advances one byte.
bool decodeUtf8(const String& s, size_t& i, char32_t* c)
{
    // Plain char may be signed, so the bytes are made unsigned before they are compared and
    // shifted.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        *c = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        // A continuation byte in lead position, or a lead of 0xF8 and above, ends up here.
        value = lead & 0x07;
    } else {
        ++i;
        return false;
    }
    // A sequence cut off by the end of the text fails byte by byte: a final 0xE2 0x82 yields two
    // replacements.
    if (i + length > s.size()) {
        ++i;
        return false;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Skipping only the lead keeps the byte that broke the sequence: 0xD0 followed by "A"
            // gives a replacement and then "A".
            ++i;
            return false;
        }
        // For 0xD1 0x91 the lead leaves 0x11, and (0x11 << 6) | 0x11 is 0x451.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms and surrogates are malformed.
    constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += length;
    *c = value;
    return true;
}

} // namespace

char32_t toUnicode(unsigned char byte)
{
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return 0x0410 + (byte - 0xC0);
    }
    return kHighHalf[byte - 0x80];
}

bool fromUnicode(char32_t codePoint, unsigned char* byte)
{
    if (codePoint < 0x80) {
        *byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    if (codePoint >= 0x0410 && codePoint <= 0x044F) {
        *byte = static_cast<unsigned char>(0xC0 + (codePoint - 0x0410));
        return true;
    }
    // The position in the table gives the byte: U+20AC is at index 8, so the result is 0x88.
    for (unsigned k = 0; k < 64; ++k) {
        if (kHighHalf[k] != 0 && kHighHalf[k] == codePoint) {
            *byte = static_cast<unsigned char>(0x80 + k);
            return true;
        }
    }
    return false;
}

String fromUtf8(const String& utf8, char replacement)
{
    String out;
    // Each pass consumes at least one byte and appends exactly one, so the result never outgrows
    // this reservation.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        unsigned char byte = 0;
        if (decodeUtf8(utf8, i, &c) && fromUnicode(c, &byte)) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back(replacement);
        }
    }
    return out;
}

String toUtf8(const String& text)
{
    String out;
    // This is an estimate, not a limit: Cyrillic letters take two bytes, but some signs take
    // three.
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const char32_t c = toUnicode(static_cast<unsigned char>(ch));
        // toUnicode also gives 0 for a real zero byte, so ch is tested to keep that byte as it is.
        appendUtf8(out, c == 0 && ch != 0 ? char32_t{0xFFFD} : c);
    }
    return out;
}

} // namespace lyr::cp1251
