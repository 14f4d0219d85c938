#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/json.h"

#include <cstdint>

// Readers of the animation types' own JSON keys; each gives nothing for a missing key or a value
// of another kind.
namespace lyr::animations::read
{

/// An object {"x", "y"} of numbers.
lyr::Maybe<lyr::Point2D> point(const picojson::value& value, const char* key);
/// An object {"x", "y", "z"} of numbers.
lyr::Maybe<lyr::Point3D> point3(const picojson::value& value, const char* key);
/// A JSON boolean, or a number (true when its absolute value exceeds 1e-6).
lyr::Maybe<bool> flag(const picojson::value& value, const char* key);
/// A JSON number.
lyr::Maybe<double> number(const picojson::value& value, const char* key);
/// A number not below -1e-6, truncated toward zero (saturating at the largest value).
lyr::Maybe<unsigned int> count(const picojson::value& value, const char* key);
/// A number not below -1e-6, truncated toward zero, as a 64-bit id.
lyr::Maybe<unsigned long long> id(const picojson::value& value, const char* key);
/// A number truncated toward zero (saturating at the 32-bit range).
lyr::Maybe<int32_t> integer(const picojson::value& value, const char* key);
/// An object {"r", "g", "b", "a"} of numbers from -1e-6 to 255.000001.
lyr::Maybe<lyr::AColor> color(const picojson::value& value, const char* key);
/// "x;y;w;h" or {"p1".."p4"}.
lyr::Maybe<lyr::Rect2D> rect(const picojson::value& value, const char* key);
/// An array whose elements are all strings.
lyr::Maybe<lyr::Vector<lyr::String>> strings(const picojson::value& value, const char* key);

} // namespace lyr::animations::read

namespace lyr::animations
{

/// The channel byte of a value: truncated toward zero, then its low eight bits (-1 gives 255).
uint8_t wrapToByte(double value);
/// Whether a progress value can be used (not a NaN or an infinity).
inline bool usable(double value)
{
    return value == value && value - value == 0.0;
}

} // namespace lyr::animations
