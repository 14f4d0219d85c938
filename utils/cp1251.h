#pragma once

#include "core/lyrstring.h"

/// The Russian letters of UTF-8 text as code page 1251 bytes (the bitmap fonts' code page); every other byte,
/// other UTF-8 characters included, is copied unchanged.
lyr::String utf8_to_cp1251(const lyr::String& text);
