#pragma once

#include "core/lyrstring.h"

/// The Russian letters of UTF-8 text as code page 1251 bytes (the bitmap fonts' code page); every other byte,
/// other UTF-8 characters included, is copied unchanged.
lyr::String utf8_to_cp1251(const lyr::String& text);

/// Only the characters of UTF-8 text that become one code page 1251 byte: ASCII as it is and the Russian letters
/// converted. Every other character is dropped whole, and so is a byte that starts no complete character.
lyr::String utf8_to_cp1251_single_bytes(const lyr::String& text);
