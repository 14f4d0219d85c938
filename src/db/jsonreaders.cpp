/*
 * Converts parsed JSON values into the engine's numbers, strings, geometry, colours and arrays,
 * and parses the text that yields such values. Readers of compound types are built from smaller
 * ones: they look up members, read the parts and give an empty Maybe when a part fails.
 * Conversions to integers pass through truncateToInt64, so a double is brought into range before
 * it is cast. parse_string switches the calling thread's numeric locale for the parse; its
 * one-argument form then stores the error text in picojson's process-wide slot under a mutex.
 */
#include "db/jsonreaders.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale.h>
#include <mutex>

namespace picojson
{

namespace
{

// Slack for range and zero tests, so that a number which misses a bound by rounding still reads:
// -0.0000005 passes as unsigned and truncates to 0.
constexpr double Tolerance = 0.000001;

// Builds the successful result; a default-constructed Maybe is the failed one throughout these
// readers.
template <typename T>
lyr::Maybe<T> some(const T& value)
{
    lyr::Maybe<T> result;
    result.setValue(value);
    return result;
}

// Numbers come from files that users edit, so conversions to integers saturate instead of
// overflowing: a value past the range of the target ends at the nearest end of the range.
int64_t truncateToInt64(double x)
{
    if (std::isnan(x)) {
        return 0;
    }
    // The bound is 2^63 because the largest int64_t has no exact double. Casting a double outside
    // the range is undefined, so both ends are tested first; -2^63 is exact and may be cast, hence
    // the strict test below.
    if (x >= 9223372036854775808.0) {
        return std::numeric_limits<int64_t>::max();
    }
    if (x < -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(x);
}

template <typename I>
I truncateClamped(double x)
{
    const int64_t wide = truncateToInt64(x);
    if (wide > static_cast<int64_t>(std::numeric_limits<I>::max())) {
        return std::numeric_limits<I>::max();
    }
    if (wide < static_cast<int64_t>(std::numeric_limits<I>::min())) {
        return std::numeric_limits<I>::min();
    }
    return static_cast<I>(wide);
}

// Fails for values that are not numbers and for NaN or infinity. In the non-finite case out has
// already been overwritten, so callers must use it only after a true result.
bool readNumber(const value& v, double& out)
{
    if (!v.is<double>()) {
        return false;
    }
    out = v.get<double>();
    return std::isfinite(out);
}

// Covers the upper half of the range, which int64_t cannot hold, by converting the part above 2^63
// and setting the top bit again: 2^63 + 2048 becomes 2048 with bit 63 set. Negative input gives 0
// and input from 2^64 upward gives the maximum.
uint64_t toUnsigned64(double x)
{
    constexpr double TwoTo63 = 9223372036854775808.0;
    if (x >= 2.0 * TwoTo63) {
        return std::numeric_limits<uint64_t>::max();
    }
    if (x >= TwoTo63) {
        return static_cast<uint64_t>(truncateToInt64(x - TwoTo63)) | (uint64_t(1) << 63);
    }
    if (x <= 0.0) {
        return 0;
    }
    return static_cast<uint64_t>(truncateToInt64(x));
}

// A number within [low - tolerance, high + tolerance], truncated.
template <typename I>
lyr::Maybe<I> readBounded(const value& v, double low, double high)
{
    // Truncation and clamping remove whatever the slack lets in: with bounds 0 and 255,
    // 255.0000005 reads as 255 and -0.0000005 as 0, while 255.5 is refused.
    double x = 0.0;
    if (!readNumber(v, x) || x < low - Tolerance || x > high + Tolerance) {
        return lyr::Maybe<I>();
    }
    return some(truncateClamped<I>(x));
}

template <typename I>
lyr::Maybe<I> readUnbounded(const value& v)
{
    double x = 0.0;
    if (!readNumber(v, x)) {
        return lyr::Maybe<I>();
    }
    return some(truncateClamped<I>(x));
}

// The pointer refers into v and is good only while v and that member exist. A null result means
// either that v is no object or that the key is absent.
const value* member(const value& v, const char* key)
{
    if (!v.is<object>()) {
        return nullptr;
    }
    const object& o = v.get<object>();
    auto found = o.find(key);
    return found == o.end() ? nullptr : &found->second;
}

bool memberNumber(const value& v, const char* key, double& out)
{
    const value* m = member(v, key);
    return m && readNumber(*m, out);
}

// Numbers of a "a;b;c" string; false unless there are exactly count parts.
bool separatedParts(const value& v, size_t count, lyr::Vector<lyr::String>& parts)
{
    // Callers test for a string first, because get on a value of another kind is an error in
    // picojson.
    parts = lyr::String(v.get<std::string>()).split(";", lyr::String::SkipEmpty);
    return parts.size() == count;
}

// All or nothing: one element that does not convert makes the whole array fail, so indexes in the
// result match those in the file. An empty array succeeds with an empty vector.
template <typename E>
lyr::Maybe<lyr::Vector<E>> readArray(const value& v)
{
    if (!v.is<array>()) {
        return lyr::Maybe<lyr::Vector<E>>();
    }
    lyr::Vector<E> result;
    const array& elements = v.get<array>();
    result.reserve(elements.size());
    for (const value& element : elements) {
        lyr::Maybe<E> read = ValueToType<E>::get(element);
        if (!read.exists()) {
            return lyr::Maybe<lyr::Vector<E>>();
        }
        result.push_back(read.value());
    }
    return some(result);
}

// A missing key and a corner that does not convert both end as an empty Maybe, so the caller needs
// a single test for each corner.
template <typename P>
lyr::Maybe<P> corner(const value& v, const char* key)
{
    const value* m = member(v, key);
    return m ? ValueToType<P>::get(*m) : lyr::Maybe<P>();
}

// The corner-key forms shared by every rectangle type; the two-corner form builds the missing
// corners with makeFromTwo.
template <typename P, typename MakeFromTwo>
lyr::Maybe<lyr::Rect<P>> readRectCorners(const value& v, MakeFromTwo makeFromTwo)
{
    using R = lyr::Rect<P>;
    if (!v.is<object>()) {
        return lyr::Maybe<R>();
    }
    // The four-corner form is tried first and is final once all four keys are present: a corner
    // that does not convert fails the read instead of falling back to two corners. With p2 or p4
    // absent, p1 and p3 decide alone and the remaining corner is ignored.
    if (member(v, "p1") && member(v, "p2") && member(v, "p3") && member(v, "p4")) {
        lyr::Maybe<P> p1 = corner<P>(v, "p1");
        lyr::Maybe<P> p2 = corner<P>(v, "p2");
        lyr::Maybe<P> p3 = corner<P>(v, "p3");
        lyr::Maybe<P> p4 = corner<P>(v, "p4");
        if (!p1.exists() || !p2.exists() || !p3.exists() || !p4.exists()) {
            return lyr::Maybe<R>();
        }
        return some(R(p1.value(), p2.value(), p3.value(), p4.value()));
    }
    if (member(v, "p1") && member(v, "p3")) {
        lyr::Maybe<P> p1 = corner<P>(v, "p1");
        lyr::Maybe<P> p3 = corner<P>(v, "p3");
        if (!p1.exists() || !p3.exists()) {
            return lyr::Maybe<R>();
        }
        return some(makeFromTwo(p1.value(), p3.value()));
    }
    return lyr::Maybe<R>();
}

// Completes an axis-aligned rectangle from opposite corners: (0,0) and (4,3) give (0,0), (4,0),
// (4,3), (0,3).
template <typename P>
lyr::Rect<P> planeRectFromTwo(const P& p1, const P& p3)
{
    return lyr::Rect<P>(p1, P(p3.x(), p1.y()), p3, P(p1.x(), p3.y()));
}

// The process keeps the "C" numeric locale, but a parse pins its own thread to "C" as well so that
// "." stays the decimal separator whatever locale a library switched the thread to.
class CNumericLocale
{
public:
    // uselocale changes only the calling thread, so other threads keep their setting. The locale
    // object is created once and kept for the life of the process, because any thread may be using
    // it. If it cannot be created, the thread's locale stays as it was.
    CNumericLocale()
    {
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        if (c) {
            m_previous = uselocale(c);
        }
    }
    ~CNumericLocale()
    {
        // Null means that the constructor switched nothing, so there is nothing to put back.
        if (m_previous) {
            uselocale(m_previous);
        }
    }
    // A copy would restore the previous locale a second time, possibly after someone else had
    // changed it.
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_previous = nullptr;
};

// Guards picojson's process-wide last error text while parse_string writes it.
std::mutex& lastErrorLock()
{
    // A local static is initialised on first use, and the language makes that initialisation
    // thread-safe.
    static std::mutex lock;
    return lock;
}

} // namespace

// Inner rows of a colour grid: only reachable through the colour grid reader.
template <>
struct ValueToType<lyr::Vector<lyr::AColor>>
{
    // Stands ahead of the grid reader because an explicit specialisation must be declared before
    // the first use that would instantiate it.
    static lyr::Maybe<lyr::Vector<lyr::AColor>> get(const value& v) { return readArray<lyr::AColor>(v); }
};

// Accepts numbers as well: 0.5 and -1 are true, while 0.0000001 lies within the tolerance and is
// false. Strings, null and containers fail.
lyr::Maybe<bool> ValueToType<bool>::get(const value& v)
{
    if (v.is<bool>()) {
        return some(v.get<bool>());
    }
    double x = 0.0;
    if (!readNumber(v, x)) {
        return lyr::Maybe<bool>();
    }
    return some(x > Tolerance || x < -Tolerance);
}

// The lower bound is -127, so -128 gives an empty result although the type usually can hold it.
lyr::Maybe<char> ValueToType<char>::get(const value& v)
{
    return readBounded<char>(v, -127.0, 127.0);
}

lyr::Maybe<signed char> ValueToType<signed char>::get(const value& v)
{
    return readBounded<signed char>(v, -127.0, 127.0);
}

lyr::Maybe<unsigned char> ValueToType<unsigned char>::get(const value& v)
{
    return readBounded<unsigned char>(v, 0.0, 255.0);
}

lyr::Maybe<short> ValueToType<short>::get(const value& v)
{
    // Saturates past the range, where the one-byte readers give an empty result.
    return readUnbounded<short>(v);
}

lyr::Maybe<unsigned short> ValueToType<unsigned short>::get(const value& v)
{
    double x = 0.0;
    if (!readNumber(v, x) || x < -Tolerance) {
        return lyr::Maybe<unsigned short>();
    }
    // Keeps the low 16 bits instead of saturating, so 65537 reads as 1. A slightly negative number
    // that passed the tolerance has truncated to 0 by then.
    return some(static_cast<unsigned short>(static_cast<uint64_t>(truncateToInt64(x)) & 0xFFFFu));
}

lyr::Maybe<int> ValueToType<int>::get(const value& v)
{
    return readUnbounded<int32_t>(v);
}

lyr::Maybe<long> ValueToType<long>::get(const value& v)
{
    // long is read as a 32-bit number, as the files were written with.
    lyr::Maybe<int32_t> read = readUnbounded<int32_t>(v);
    // Where long has 64 bits the result is still limited to the 32-bit range: 5000000000 reads as
    // 2147483647.
    return read.exists() ? some(static_cast<long>(read.value())) : lyr::Maybe<long>();
}

lyr::Maybe<unsigned int> ValueToType<unsigned int>::get(const value& v)
{
    double x = 0.0;
    if (!readNumber(v, x) || x < -Tolerance) {
        return lyr::Maybe<unsigned int>();
    }
    // Keeps the low 32 bits, so 4294967297 reads as 1.
    return some(static_cast<unsigned int>(static_cast<uint64_t>(truncateToInt64(x)) & 0xFFFFFFFFu));
}

// Goes through the unsigned int reader and shares its wrapping, even where unsigned long is wider:
// 4294967296 reads as 0.
lyr::Maybe<unsigned long> ValueToType<unsigned long>::get(const value& v)
{
    lyr::Maybe<unsigned int> read = ValueToType<unsigned int>::get(v);
    return read.exists() ? some(static_cast<unsigned long>(read.value())) : lyr::Maybe<unsigned long>();
}

lyr::Maybe<long long> ValueToType<long long>::get(const value& v)
{
    return readUnbounded<long long>(v);
}

// The number is already a double here, so integers above 2^53 may have lost low bits during the
// parse: 9007199254740993 arrives as 9007199254740992.
lyr::Maybe<unsigned long long> ValueToType<unsigned long long>::get(const value& v)
{
    double x = 0.0;
    if (!readNumber(v, x) || x < -Tolerance) {
        return lyr::Maybe<unsigned long long>();
    }
    return some(static_cast<unsigned long long>(toUnsigned64(x)));
}

lyr::Maybe<float> ValueToType<float>::get(const value& v)
{
    double x = 0.0;
    if (!readNumber(v, x)) {
        return lyr::Maybe<float>();
    }
    // Past the float range the nearest float is the largest one.
    constexpr double Max = std::numeric_limits<float>::max();
    // Limited before the cast, because converting a double outside the float range is undefined.
    if (x > Max) {
        x = Max;
    } else if (x < -Max) {
        x = -Max;
    }
    return some(static_cast<float>(x));
}

lyr::Maybe<double> ValueToType<double>::get(const value& v)
{
    double x = 0.0;
    if (!readNumber(v, x)) {
        return lyr::Maybe<double>();
    }
    return some(x);
}

// Takes strings only; numbers and booleans are not turned into text.
lyr::Maybe<lyr::String> ValueToType<lyr::String>::get(const value& v)
{
    if (!v.is<std::string>()) {
        return lyr::Maybe<lyr::String>();
    }
    return some(lyr::String(v.get<std::string>()));
}

lyr::Maybe<std::string> ValueToType<std::string>::get(const value& v)
{
    if (!v.is<std::string>()) {
        return lyr::Maybe<std::string>();
    }
    return some(v.get<std::string>());
}

// Both keys must hold finite numbers; further keys are ignored, so an object with x, y and z also
// reads as a 2D point.
lyr::Maybe<lyr::Point2D> ValueToType<lyr::Point2D>::get(const value& v)
{
    double x = 0.0;
    double y = 0.0;
    if (!memberNumber(v, "x", x) || !memberNumber(v, "y", y)) {
        return lyr::Maybe<lyr::Point2D>();
    }
    return some(lyr::Point2D(x, y));
}

lyr::Maybe<lyr::Point2I> ValueToType<lyr::Point2I>::get(const value& v)
{
    double x = 0.0;
    double y = 0.0;
    if (!memberNumber(v, "x", x) || !memberNumber(v, "y", y)) {
        return lyr::Maybe<lyr::Point2I>();
    }
    // Fractions are dropped toward zero and large values saturate: 2.9 gives 2 and 1e12 gives
    // 2147483647.
    return some(lyr::Point2I(truncateClamped<int>(x), truncateClamped<int>(y)));
}

lyr::Maybe<lyr::Point3D> ValueToType<lyr::Point3D>::get(const value& v)
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // z is required; an object with only x and y fails rather than getting z = 0.
    if (!memberNumber(v, "x", x) || !memberNumber(v, "y", y) || !memberNumber(v, "z", z)) {
        return lyr::Maybe<lyr::Point3D>();
    }
    return some(lyr::Point3D(x, y, z));
}

lyr::Maybe<lyr::Point3I> ValueToType<lyr::Point3I>::get(const value& v)
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (!memberNumber(v, "x", x) || !memberNumber(v, "y", y) || !memberNumber(v, "z", z)) {
        return lyr::Maybe<lyr::Point3I>();
    }
    return some(lyr::Point3I(truncateClamped<int>(x), truncateClamped<int>(y), truncateClamped<int>(z)));
}

lyr::Maybe<lyr::Size2D> ValueToType<lyr::Size2D>::get(const value& v)
{
    // A string is taken as "width;height" and is settled here: a wrong number of parts fails
    // without trying the object form.
    if (v.is<std::string>()) {
        lyr::Vector<lyr::String> parts;
        if (!separatedParts(v, 2, parts)) {
            return lyr::Maybe<lyr::Size2D>();
        }
        return some(lyr::Size2D(lyr::String::toDouble(parts[0]), lyr::String::toDouble(parts[1])));
    }
    double w = 0.0;
    double h = 0.0;
    if (!memberNumber(v, "width", w) || !memberNumber(v, "height", h)) {
        return lyr::Maybe<lyr::Size2D>();
    }
    return some(lyr::Size2D(w, h));
}

lyr::Maybe<lyr::Size2I> ValueToType<lyr::Size2I>::get(const value& v)
{
    // Each side is read as a signed 32-bit number whose bits become the unsigned side.
    lyr::Maybe<lyr::Size2D> read = ValueToType<lyr::Size2D>::get(v);
    if (!read.exists()) {
        return lyr::Maybe<lyr::Size2I>();
    }
    // Numbers up to 2^32 - 1, as the saver writes them, read back unchanged.
    auto side = [](double x) {
        // The clamp admits both signed and unsigned 32-bit values, and the mask then keeps their
        // bits: -1 becomes 4294967295 and 4294967295 stays itself. The explicit template argument
        // is needed because the three arguments have different types.
        const int64_t wide = std::clamp<int64_t>(truncateToInt64(x), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<uint32_t>::max());
        return static_cast<unsigned int>(static_cast<uint64_t>(wide) & 0xFFFFFFFFu);
    };
    const lyr::Size2D size = read.value();
    return some(lyr::Size2I(side(size.width), side(size.height)));
}

lyr::Maybe<lyr::Rect2D> ValueToType<lyr::Rect2D>::get(const value& v)
{
    if (v.is<std::string>()) {
        lyr::Vector<lyr::String> parts;
        if (!separatedParts(v, 4, parts)) {
            return lyr::Maybe<lyr::Rect2D>();
        }
        // The string form holds an origin and a size, whereas the object form holds corners:
        // "1;2;3;4" gives (1,2), (4,2), (4,6), (1,6).
        const double x = lyr::String::toDouble(parts[0]);
        const double y = lyr::String::toDouble(parts[1]);
        const double w = lyr::String::toDouble(parts[2]);
        const double h = lyr::String::toDouble(parts[3]);
        return some(lyr::Rect2D(lyr::Point2D(x, y), lyr::Point2D(x + w, y), lyr::Point2D(x + w, y + h),
                                lyr::Point2D(x, y + h)));
    }
    return readRectCorners<lyr::Point2D>(v, planeRectFromTwo<lyr::Point2D>);
}

lyr::Maybe<lyr::Rect2I> ValueToType<lyr::Rect2I>::get(const value& v)
{
    if (v.is<std::string>()) {
        lyr::Vector<lyr::String> parts;
        if (!separatedParts(v, 4, parts)) {
            return lyr::Maybe<lyr::Rect2I>();
        }
        // Each part is truncated and limited to int before the addition, so "0.6;0;0.6;0" gives a
        // width of 0, not 1. Held as int64_t, two such parts cannot overflow when added, and their
        // sum is exact as a double: 2147483647 + 10 ends at 2147483647.
        const int64_t x = truncateClamped<int>(lyr::String::toDouble(parts[0]));
        const int64_t y = truncateClamped<int>(lyr::String::toDouble(parts[1]));
        const int64_t w = truncateClamped<int>(lyr::String::toDouble(parts[2]));
        const int64_t h = truncateClamped<int>(lyr::String::toDouble(parts[3]));
        // The sums are made wide and saturate at the int range.
        auto side = [](int64_t sum) { return truncateClamped<int>(static_cast<double>(sum)); };
        const int x0 = static_cast<int>(x);
        const int y0 = static_cast<int>(y);
        return some(lyr::Rect2I(lyr::Point2I(x0, y0), lyr::Point2I(side(x + w), y0),
                                lyr::Point2I(side(x + w), side(y + h)), lyr::Point2I(x0, side(y + h))));
    }
    return readRectCorners<lyr::Point2I>(v, planeRectFromTwo<lyr::Point2I>);
}

lyr::Maybe<lyr::Rect<lyr::Point3D>> ValueToType<lyr::Rect<lyr::Point3D>>::get(const value& v)
{
    // There is no string form here. With two corners given, p2 takes its z from p1 and p4 from p3:
    // (0,0,1) and (4,3,2) produce (4,0,1) and (0,3,2).
    return readRectCorners<lyr::Point3D>(v, [](const lyr::Point3D& p1, const lyr::Point3D& p3) {
        return lyr::Rect<lyr::Point3D>(p1, lyr::Point3D(p3.x(), p1.y(), p1.z()), p3,
                                       lyr::Point3D(p1.x(), p3.y(), p3.z()));
    });
}

lyr::Maybe<lyr::Color> ValueToType<lyr::Color>::get(const value& v)
{
    if (v.is<std::string>()) {
        lyr::Vector<lyr::String> parts;
        if (!separatedParts(v, 3, parts)) {
            return lyr::Maybe<lyr::Color>();
        }
        // Only the low byte of each part counts; there is no range check in this form.
        auto byte = [](const lyr::String& part) {
            // Going through unsigned makes the mask well defined for negative numbers: -1 becomes
            // 255 and 256 becomes 0.
            return static_cast<uint8_t>(static_cast<unsigned int>(lyr::String::toInt(part)) & 0xFFu);
        };
        return some(lyr::Color(byte(parts[0]), byte(parts[1]), byte(parts[2])));
    }
    const value* r = member(v, "r");
    const value* g = member(v, "g");
    const value* b = member(v, "b");
    if (!r || !g || !b) {
        return lyr::Maybe<lyr::Color>();
    }
    // Components of the object form are range-checked, so r = 300 fails the whole colour.
    lyr::Maybe<unsigned char> rr = readBounded<unsigned char>(*r, 0.0, 255.0);
    lyr::Maybe<unsigned char> gg = readBounded<unsigned char>(*g, 0.0, 255.0);
    lyr::Maybe<unsigned char> bb = readBounded<unsigned char>(*b, 0.0, 255.0);
    if (!rr.exists() || !gg.exists() || !bb.exists()) {
        return lyr::Maybe<lyr::Color>();
    }
    return some(lyr::Color(rr.value(), gg.value(), bb.value()));
}

lyr::Maybe<lyr::AColor> ValueToType<lyr::AColor>::get(const value& v)
{
    // The colour part comes from the Color reader, but alpha must be an object member. An "r;g;b"
    // string therefore fails here, since member finds nothing in a string.
    lyr::Maybe<lyr::Color> color = ValueToType<lyr::Color>::get(v);
    const value* a = member(v, "a");
    if (!color.exists() || !a) {
        return lyr::Maybe<lyr::AColor>();
    }
    lyr::Maybe<unsigned char> aa = readBounded<unsigned char>(*a, 0.0, 255.0);
    if (!aa.exists()) {
        return lyr::Maybe<lyr::AColor>();
    }
    const lyr::Color c = color.value();
    return some(lyr::AColor(c.r(), c.g(), c.b(), aa.value()));
}

lyr::Maybe<lyr::Pair<bool, double>> ValueToType<lyr::Pair<bool, double>>::get(const value& v)
{
    const value* field1 = member(v, "field1");
    double second = 0.0;
    if (!field1 || !memberNumber(v, "field2", second)) {
        return lyr::Maybe<lyr::Pair<bool, double>>();
    }
    // Uses the bool reader, so field1 may also be a number; field2 must be one.
    lyr::Maybe<bool> first = ValueToType<bool>::get(*field1);
    if (!first.exists()) {
        return lyr::Maybe<lyr::Pair<bool, double>>();
    }
    return some(lyr::Pair<bool, double>(first.value(), second));
}

lyr::Maybe<lyr::Vector<lyr::Point2D>> ValueToType<lyr::Vector<lyr::Point2D>>::get(const value& v)
{
    return readArray<lyr::Point2D>(v);
}

lyr::Maybe<lyr::Vector<lyr::String>> ValueToType<lyr::Vector<lyr::String>>::get(const value& v)
{
    return readArray<lyr::String>(v);
}

lyr::Maybe<lyr::Vector<unsigned long long>> ValueToType<lyr::Vector<unsigned long long>>::get(const value& v)
{
    return readArray<unsigned long long>(v);
}

lyr::Maybe<lyr::Vector<double>> ValueToType<lyr::Vector<double>>::get(const value& v)
{
    return readArray<double>(v);
}

lyr::Maybe<lyr::Vector<unsigned int>> ValueToType<lyr::Vector<unsigned int>>::get(const value& v)
{
    return readArray<unsigned int>(v);
}

lyr::Maybe<lyr::Vector<lyr::Vector<lyr::AColor>>> ValueToType<lyr::Vector<lyr::Vector<lyr::AColor>>>::get(
    const value& v)
{
    // Rows may differ in length, but a single bad colour in any row makes the whole grid fail.
    return readArray<lyr::Vector<lyr::AColor>>(v);
}

// The result points into v, so it must not outlive v or the removal of that member.
const value* get_property(const value& v, const lyr::String& key)
{
    if (!v.is<object>()) {
        return nullptr;
    }
    const object& o = v.get<object>();
    auto found = o.find(key);
    return found == o.end() ? nullptr : &found->second;
}

value& insert(value& target, const std::string& key, const value& member)
{
    if (target.is<object>()) {
        target.get<object>().emplace(key, member);
    }
    return target;
}

value parse_string(const std::string& text, std::string* error)
{
    value result;
    if (error) {
        error->clear();
    }
    // Leaves after the error text was cleared, so empty text counts as no error. Text of blanks
    // alone passes this test and is reported by the parser as a syntax error.
    if (text.empty()) {
        return result;
    }
    // Blanks around the document are skipped in place rather than trimmed off a copy.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::string::const_iterator begin = text.cbegin();
    std::string::const_iterator end = text.cend();
    while (begin != end && blank(*begin)) {
        ++begin;
    }
    // The end has to be trimmed because stop is compared with it below; otherwise a file that ends
    // in a line break would be reported as having extra text.
    while (end != begin && blank(*(end - 1))) {
        --end;
    }

    std::string err;
    std::string::const_iterator stop = begin;
    {
        // The enclosing block limits the locale switch to the parse, and the destructor restores
        // it when picojson throws as well.
        CNumericLocale cLocale;
        try {
            stop = picojson::parse(result, begin, end, &err);
        } catch (const std::exception&) {
            // picojson refuses numbers past the double range by throwing.
            err = "syntax error: number out of range";
        }
    }
    // A failed parse can leave a partly filled value, which is dropped here. Text left over after
    // a complete value is tested second, so "1 2" keeps the 1 and still reports an error.
    if (!err.empty()) {
        result = value();
    } else if (stop != end) {
        err = "Failed to parse JSON";
    }
    if (error) {
        *error = err;
    }
    return result;
}

value parse_string(const std::string& text)
{
    // Returns ahead of set_last_error, which would otherwise replace the earlier text with an
    // empty one.
    if (text.empty()) {
        return value();
    }
    std::string err;
    // Parsing into a local string keeps the lock short: threads wait for each other only while
    // storing the text. A successful parse stores an empty text and so clears an earlier error.
    value result = parse_string(text, &err);
    std::lock_guard<std::mutex> guard(lastErrorLock());
    set_last_error(err);
    return result;
}

} // namespace picojson
