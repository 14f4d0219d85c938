// Code page 1251 text and the script strings that carry it.
#pragma once

#include <cstddef>
#include <string>

#include "duktape.h"

namespace jsglue
{

/// Pushes code page 1251 text as a script string. Duktape takes a string whose first byte is 0x80, 0x81, 0x82 or
/// 0xFF ("Ђ", "Ѓ", "‚", "я" in the code page) for a hidden symbol: such a first byte goes in as the UTF-8 form of
/// its character, the rest as it is.
void pushCodePageText(duk_context* context, const std::string& text);
void pushCodePageText(duk_context* context, const char* bytes, size_t size);

/// The text read from a script string: a leading "Ђ", "Ѓ", "‚" or "я" in UTF-8 (as pushCodePageText writes it)
/// becomes its code page byte again, so that the text draws as it did before it went to the script.
std::string codePageTextOf(const char* bytes, size_t size);

} // namespace jsglue
