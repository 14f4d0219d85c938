#pragma once

#include "core/maybe.h"
#include "db/layoutrecords.h"

namespace lyr::layouts
{

/// The length a value demands: pixels as they are; percents of the extent of a grid side whose
/// size is fixed (none given: 0); automatic lengths and unknown units demand 0.
inline double computedLength(const LengthValue& length, const lyr::Maybe<double>& fixedExtent)
{
    switch (length.unit) {
    case LU_Pixels:
        return length.value;
    case LU_Percents:
        return fixedExtent.exists() ? length.value / 100.0 * fixedExtent.value() : 0.0;
    default:
        return 0.0;
    }
}

} // namespace lyr::layouts
