#pragma once

#include "core/color.h"

namespace lyr::util
{

/// The named colours: names in table order ended by a null entry, and their opaque colours in the same
/// order. Constant data, ready before the program starts. A name may occur twice; lookups take the first.
extern const char* const color_table_names[];
extern const lyr::AColor color_table_colors[];
extern const unsigned int color_table_size;

} // namespace lyr::util
