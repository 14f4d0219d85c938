/*
 * Reads single members of a JSON object into optional values for the animation code. The compound
 * types go through picojson's typed conversion, while flags and numbers are checked here. A
 * missing key or a wrong type gives an empty result for these, so the caller can tell it from a
 * real 0 or false. The integer readers build on number, cut off the fraction and clamp to the
 * target's range before they convert, since an out-of-range conversion from double is undefined.
 */
#include "animations/animationreaders.h"

#include "db/jsonreaders.h"

#include <cmath>
#include <limits>

namespace lyr::animations::read
{

namespace
{

template <typename T>
lyr::Maybe<T> typed(const picojson::value& value, const char* key)
{
    return picojson::to_type<T>(picojson::get_property(value, key));
}

} // namespace

lyr::Maybe<lyr::Point2D> point(const picojson::value& value, const char* key)
{
    return typed<lyr::Point2D>(value, key);
}

lyr::Maybe<lyr::Point3D> point3(const picojson::value& value, const char* key)
{
    return typed<lyr::Point3D>(value, key);
}

lyr::Maybe<bool> flag(const picojson::value& value, const char* key)
{
    lyr::Maybe<bool> result;
    if (const picojson::value* member = picojson::get_property(value, key)) {
        if (member->is<bool>()) {
            result.setValue(member->get<bool>());
        } else if (member->is<double>()) {
            // Numbers serve as flags too: 0.5 and -1 are true, 0 and 0.0000001 are false.
            result.setValue(std::fabs(member->get<double>()) > 1e-6);
        }
    }
    return result;
}

lyr::Maybe<double> number(const picojson::value& value, const char* key)
{
    lyr::Maybe<double> result;
    const picojson::value* member = picojson::get_property(value, key);
    if (member && member->is<double>()) {
        result.setValue(member->get<double>());
    }
    return result;
}

// A negative number gives an empty result, not 0, apart from a rounding error of up to 1e-6, which
// counts as 0. So 3.9 gives 3, -1 gives nothing and 5000000000 gives 4294967295.
lyr::Maybe<unsigned int> count(const picojson::value& value, const char* key)
{
    lyr::Maybe<unsigned int> result;
    const lyr::Maybe<double> read = number(value, key);
    if (read.exists() && read.value() >= -1e-6) {
        const double truncated = std::trunc(read.value());
        const double largest = std::numeric_limits<unsigned int>::max();
        result.setValue(truncated >= largest ? std::numeric_limits<unsigned int>::max()
                                             : static_cast<unsigned int>(truncated < 0 ? 0 : truncated));
    }
    return result;
}

// The number comes through a double, so ids above 2^53 may lose their lowest bits:
// 9007199254740993 is read as 9007199254740992.
lyr::Maybe<unsigned long long> id(const picojson::value& value, const char* key)
{
    lyr::Maybe<unsigned long long> result;
    const lyr::Maybe<double> read = number(value, key);
    if (read.exists() && read.value() >= -1e-6) {
        const double truncated = std::trunc(read.value());
        // 2^64 is the first double past the range.
        result.setValue(truncated >= 18446744073709551616.0 ? std::numeric_limits<unsigned long long>::max()
                                                             : static_cast<unsigned long long>(truncated < 0 ? 0 : truncated));
    }
    return result;
}

// Unlike count it accepts negative numbers and cuts towards zero: -2.7 gives -2, and 3000000000
// gives 2147483647.
lyr::Maybe<int32_t> integer(const picojson::value& value, const char* key)
{
    lyr::Maybe<int32_t> result;
    const lyr::Maybe<double> read = number(value, key);
    if (read.exists()) {
        const double truncated = std::trunc(read.value());
        if (truncated >= std::numeric_limits<int32_t>::max()) {
            result.setValue(std::numeric_limits<int32_t>::max());
        } else if (truncated <= std::numeric_limits<int32_t>::min()) {
            result.setValue(std::numeric_limits<int32_t>::min());
        } else {
            result.setValue(static_cast<int32_t>(truncated));
        }
    }
    return result;
}

lyr::Maybe<lyr::AColor> color(const picojson::value& value, const char* key)
{
    return typed<lyr::AColor>(value, key);
}

lyr::Maybe<lyr::Rect2D> rect(const picojson::value& value, const char* key)
{
    return typed<lyr::Rect2D>(value, key);
}

lyr::Maybe<lyr::Vector<lyr::String>> strings(const picojson::value& value, const char* key)
{
    return typed<lyr::Vector<lyr::String>>(value, key);
}

} // namespace lyr::animations::read

namespace lyr::animations
{

// Wraps around where the readers above clamp: 300 gives 44, 256 gives 0 and -1 gives 255. The
// value must be finite, because fmod of an infinity is not a number.
uint8_t wrapToByte(double value)
{
    // fmod keeps the low byte of values far outside the 64-bit range defined.
    double low = std::fmod(std::trunc(value), 256.0);
    // fmod keeps the sign of its first argument, so -1 stays -1 and needs one more 256 to land in
    // 0 to 255.
    if (low < 0) {
        low += 256.0;
    }
    return static_cast<uint8_t>(low);
}

} // namespace lyr::animations
