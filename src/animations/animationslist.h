#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

#include <cstddef>

namespace lyr::animations
{

/// The entry of a list shown at a bounded progress (each for an equal share): the index, or -1 at
/// progress 1, for an empty list and for a progress that is not a number.
inline long listIndexAt(double progress, size_t count)
{
    const double position = progress * static_cast<double>(count);
    // Tested as a double: nothing is converted before it is known to be in range.
    if (!(position >= 0.0 && position < static_cast<double>(count))) {
        return -1;
    }
    return static_cast<long>(position);
}

} // namespace lyr::animations
