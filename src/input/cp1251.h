#pragma once

#include "core/lyrstring.h"

namespace lyr::cp1251
{

/// The Unicode code point of a code page 1251 byte; 0 for the one unassigned byte (0x98).
char32_t toUnicode(unsigned char byte);
/// The code page 1251 byte of a code point; false when the code page has none.
bool fromUnicode(char32_t codePoint, unsigned char* byte);
/// UTF-8 text to code page 1251; characters the code page lacks and malformed bytes become replacement.
String fromUtf8(const String& utf8, char replacement = '?');
/// Code page 1251 text to UTF-8; the unassigned byte becomes U+FFFD.
String toUtf8(const String& text);

} // namespace lyr::cp1251
