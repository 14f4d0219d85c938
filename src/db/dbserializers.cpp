/*
 * Defines the Load and Save specialisations that move a value between an untyped address and JSON.
 * Both directions go through at(), which rejects a null address and casts any other to the type
 * the specialisation names, so the caller has to pair each address with its true type. Loading
 * hands the JSON to the type's reader and assigns the result if there is one. Saving builds the
 * JSON from small encoders for numbers, points, colours and arrays, which call one another. Macros
 * produce the repetitive definitions, and no state is kept between calls.
 */
#include "db/dbserializers.h"

#include "db/jsonreaders.h"

#include <cmath>
#include <limits>

namespace lyr::db
{

namespace
{

// picojson refuses NaN and infinities; a save must not fail on them, so they are written as
// numbers the readers take back: NaN as 0, infinities as the largest finite value of that sign.
picojson::value number(double x)
{
    if (std::isnan(x)) {
        return picojson::value(0.0);
    }
    if (std::isinf(x)) {
        // The negative limit has to be lowest(): min() of a floating type is its smallest positive
        // normal value, not its most negative one.
        return picojson::value(x > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest());
    }
    return picojson::value(x);
}

// Clamps an infinity to the float range before widening. Through the double overload it would
// become about 1.8e308, which does not fit a float; here it becomes about 3.4e38. NaN passes on to
// the double overload and is written as 0.
picojson::value number(float x)
{
    if (std::isinf(x)) {
        return picojson::value(static_cast<double>(x > 0 ? std::numeric_limits<float>::max()
                                                         : std::numeric_limits<float>::lowest()));
    }
    return number(static_cast<double>(x));
}

// The cast is unchecked: T must be the type of the object stored there. The result refers to the
// caller's own object, so assigning through it changes that object.
template <typename T>
T& at(void* address)
{
    if (!address) {
        throw InvalidPointer();
    }
    return *static_cast<T*>(address);
}

// The shared loader: read with the reader of T, store only on success.
template <typename T>
bool loadWithReader(void* address, const picojson::value& value)
{
    // Resolved before the JSON is read, so a null address throws whatever the value holds, while
    // an unreadable value returns false and leaves the target as it was.
    T& target = at<T>(address);
    lyr::Maybe<T> read = picojson::ValueToType<T>::get(value);
    if (!read.exists()) {
        return false;
    }
    target = read.value();
    return true;
}

picojson::value object()
{
    return picojson::value(picojson::object());
}

picojson::value point2(double x, double y)
{
    picojson::value result = object();
    picojson::insert(result, "x", number(x));
    picojson::insert(result, "y", number(y));
    return result;
}

picojson::value point3(double x, double y, double z)
{
    // Building on point2 keeps the "x" and "y" keys and their treatment of NaN and infinities the
    // same for both kinds of point.
    picojson::value result = point2(x, y);
    picojson::insert(result, "z", number(z));
    return result;
}

picojson::value color(const lyr::Color& c)
{
    picojson::value result = object();
    picojson::insert(result, "r", number(double(c.r())));
    picojson::insert(result, "g", number(double(c.g())));
    picojson::insert(result, "b", number(double(c.b())));
    return result;
}

// Encodes the colour part with color() and adds "a", so a change to the shared keys reaches both
// colour types.
picojson::value acolor(const lyr::AColor& c)
{
    picojson::value result = color(c);
    picojson::insert(result, "a", number(double(c.a())));
    return result;
}

// Keeps the element order and calls encode once per element. An empty vector gives an empty JSON
// array, not null.
template <typename T, typename Encode>
picojson::value array(const lyr::Vector<T>& values, Encode encode)
{
    picojson::array result;
    result.reserve(values.size());
    for (const T& v : values) {
        result.push_back(encode(v));
    }
    return picojson::value(result);
}

} // namespace

// Variadic, so that a type with a comma between its template arguments still arrives whole instead
// of being split into two macro arguments.
#define LYR_DB_LOAD_WITH_READER(...)                                                               \
    bool Load<__VA_ARGS__>::perform(void* address, const picojson::value& value)                   \
    {                                                                                              \
        return loadWithReader<__VA_ARGS__>(address, value);                                        \
    }

// Integers pass through a double, which holds them exactly up to 2^53. Beyond that they round:
// 9007199254740993 is written as 9007199254740992.
#define LYR_DB_SAVE_NUMBER(...)                                                                    \
    picojson::value Save<__VA_ARGS__>::perform(void* address)                                      \
    {                                                                                              \
        return number(static_cast<double>(at<__VA_ARGS__>(address)));                              \
    }

#define LYR_DB_NUMBER(...)                                                                         \
    LYR_DB_LOAD_WITH_READER(__VA_ARGS__)                                                           \
    LYR_DB_SAVE_NUMBER(__VA_ARGS__)

LYR_DB_LOAD_WITH_READER(bool)
picojson::value Save<bool>::perform(void* address)
{
    // Written as JSON true or false; LYR_DB_NUMBER would give 1 or 0.
    return picojson::value(at<bool>(address));
}

// The three char types are distinct in C++, as are long and long long, so each needs its own line
// even where sizes agree. Characters are saved as their numeric code, for example 65 for an ASCII
// 'A'.
LYR_DB_NUMBER(char)
LYR_DB_NUMBER(signed char)
LYR_DB_NUMBER(unsigned char)
LYR_DB_NUMBER(short)
LYR_DB_NUMBER(unsigned short)
LYR_DB_NUMBER(int)
LYR_DB_NUMBER(unsigned int)
LYR_DB_NUMBER(long)
LYR_DB_NUMBER(unsigned long)
LYR_DB_NUMBER(long long)
LYR_DB_NUMBER(unsigned long long)
LYR_DB_NUMBER(double)

LYR_DB_LOAD_WITH_READER(float)
picojson::value Save<float>::perform(void* address)
{
    // Calls the float overload directly. LYR_DB_NUMBER would widen to double first and so bypass
    // the clamp to the float range.
    return number(at<float>(address));
}

LYR_DB_LOAD_WITH_READER(lyr::String)
picojson::value Save<lyr::String>::perform(void* address)
{
    return picojson::value(static_cast<const std::string&>(at<lyr::String>(address)));
}

LYR_DB_LOAD_WITH_READER(std::string)
picojson::value Save<std::string>::perform(void* address)
{
    return picojson::value(at<std::string>(address));
}

LYR_DB_LOAD_WITH_READER(lyr::Point2D)
picojson::value Save<lyr::Point2D>::perform(void* address)
{
    const lyr::Point2D& p = at<lyr::Point2D>(address);
    return point2(p.x(), p.y());
}

LYR_DB_LOAD_WITH_READER(lyr::Point2I)
picojson::value Save<lyr::Point2I>::perform(void* address)
{
    const lyr::Point2I& p = at<lyr::Point2I>(address);
    return point2(p.x(), p.y());
}

LYR_DB_LOAD_WITH_READER(lyr::Point3D)
picojson::value Save<lyr::Point3D>::perform(void* address)
{
    const lyr::Point3D& p = at<lyr::Point3D>(address);
    return point3(p.x(), p.y(), p.z());
}

// Has no loader macro beside it because the header declares no Load specialisation for this type;
// defining one here would not compile.
picojson::value Save<lyr::Point3I>::perform(void* address)
{
    const lyr::Point3I& p = at<lyr::Point3I>(address);
    return point3(p.x(), p.y(), p.z());
}

LYR_DB_LOAD_WITH_READER(lyr::Size2D)
picojson::value Save<lyr::Size2D>::perform(void* address)
{
    const lyr::Size2D& s = at<lyr::Size2D>(address);
    picojson::value result = object();
    picojson::insert(result, "width", number(s.width));
    picojson::insert(result, "height", number(s.height));
    return result;
}

LYR_DB_LOAD_WITH_READER(lyr::Size2I)
picojson::value Save<lyr::Size2I>::perform(void* address)
{
    const lyr::Size2I& s = at<lyr::Size2I>(address);
    picojson::value result = object();
    // The conversion is required: an unsigned int converts equally well to float and double, so a
    // bare call to number() would be ambiguous.
    picojson::insert(result, "width", number(double(s.width)));
    picojson::insert(result, "height", number(double(s.height)));
    return result;
}

LYR_DB_LOAD_WITH_READER(lyr::Rect2D)
picojson::value Save<lyr::Rect2D>::perform(void* address)
{
    const lyr::Rect2D& r = at<lyr::Rect2D>(address);
    picojson::value result = object();
    // The keys count from 1 and the accessors from 0, so p0() is stored under "p1" and p3() under
    // "p4".
    picojson::insert(result, "p1", point2(r.p0().x(), r.p0().y()));
    picojson::insert(result, "p2", point2(r.p1().x(), r.p1().y()));
    picojson::insert(result, "p3", point2(r.p2().x(), r.p2().y()));
    picojson::insert(result, "p4", point2(r.p3().x(), r.p3().y()));
    return result;
}

LYR_DB_LOAD_WITH_READER(lyr::Rect3D)
picojson::value Save<lyr::Rect3D>::perform(void* address)
{
    const lyr::Rect3D& r = at<lyr::Rect3D>(address);
    picojson::value result = object();
    picojson::insert(result, "p1", point3(r.p0().x(), r.p0().y(), r.p0().z()));
    picojson::insert(result, "p2", point3(r.p1().x(), r.p1().y(), r.p1().z()));
    picojson::insert(result, "p3", point3(r.p2().x(), r.p2().y(), r.p2().z()));
    picojson::insert(result, "p4", point3(r.p3().x(), r.p3().y(), r.p3().z()));
    return result;
}

LYR_DB_LOAD_WITH_READER(lyr::Color)
picojson::value Save<lyr::Color>::perform(void* address)
{
    return color(at<lyr::Color>(address));
}

LYR_DB_LOAD_WITH_READER(lyr::AColor)
picojson::value Save<lyr::AColor>::perform(void* address)
{
    return acolor(at<lyr::AColor>(address));
}

picojson::value Save<lyr::Pair<bool, double>>::perform(void* address)
{
    const lyr::Pair<bool, double>& p = at<lyr::Pair<bool, double>>(address);
    picojson::value result = object();
    picojson::insert(result, "field1", picojson::value(p.first));
    // Goes through number(), so a NaN here cannot fail the save: the pair (true, NaN) becomes
    // field1 true and field2 0.
    picojson::insert(result, "field2", number(p.second));
    return result;
}

LYR_DB_LOAD_WITH_READER(lyr::Vector<lyr::Point2D>)
picojson::value Save<lyr::Vector<lyr::Point2D>>::perform(void* address)
{
    return array(at<lyr::Vector<lyr::Point2D>>(address), [](const lyr::Point2D& p) { return point2(p.x(), p.y()); });
}

LYR_DB_LOAD_WITH_READER(lyr::Vector<lyr::String>)
picojson::value Save<lyr::Vector<lyr::String>>::perform(void* address)
{
    return array(at<lyr::Vector<lyr::String>>(address),
                 [](const lyr::String& s) { return picojson::value(static_cast<const std::string&>(s)); });
}

LYR_DB_LOAD_WITH_READER(lyr::Vector<unsigned long long>)
picojson::value Save<lyr::Vector<unsigned long long>>::perform(void* address)
{
    return array(at<lyr::Vector<unsigned long long>>(address),
                 [](unsigned long long v) { return number(static_cast<double>(v)); });
}

LYR_DB_LOAD_WITH_READER(lyr::Vector<lyr::Vector<lyr::AColor>>)
picojson::value Save<lyr::Vector<lyr::Vector<lyr::AColor>>>::perform(void* address)
{
    // The outer encoder is itself a call to array(), giving an array of arrays. Rows may differ in
    // length, and an empty row stays as an empty array, so row positions are kept.
    return array(at<lyr::Vector<lyr::Vector<lyr::AColor>>>(address), [](const lyr::Vector<lyr::AColor>& row) {
        return array(row, [](const lyr::AColor& c) { return acolor(c); });
    });
}

} // namespace lyr::db
