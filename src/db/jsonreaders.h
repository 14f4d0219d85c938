#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/json.h"

#include <string>

// The engine's typed readers of JSON values live beside picojson's own value type. None of them
// throws for bad input: a value of the wrong kind, a missing key, a wrong number of parts or a
// number out of range gives an empty lyr::Maybe.
namespace picojson
{

/// Converts one JSON value into a T; one explicit specialisation per supported type.
template <typename T>
struct ValueToType;

#define LYR_DB_DECLARE_VALUE_READER(...)                                                           \
    template <>                                                                                    \
    struct ValueToType<__VA_ARGS__>                                                                \
    {                                                                                              \
        static lyr::Maybe<__VA_ARGS__> get(const picojson::value& value);                          \
    }

LYR_DB_DECLARE_VALUE_READER(bool);
LYR_DB_DECLARE_VALUE_READER(char);
LYR_DB_DECLARE_VALUE_READER(signed char);
LYR_DB_DECLARE_VALUE_READER(unsigned char);
LYR_DB_DECLARE_VALUE_READER(short);
LYR_DB_DECLARE_VALUE_READER(unsigned short);
LYR_DB_DECLARE_VALUE_READER(int);
LYR_DB_DECLARE_VALUE_READER(unsigned int);
LYR_DB_DECLARE_VALUE_READER(long);
LYR_DB_DECLARE_VALUE_READER(unsigned long);
LYR_DB_DECLARE_VALUE_READER(long long);
LYR_DB_DECLARE_VALUE_READER(unsigned long long);
LYR_DB_DECLARE_VALUE_READER(float);
LYR_DB_DECLARE_VALUE_READER(double);
LYR_DB_DECLARE_VALUE_READER(lyr::String);
LYR_DB_DECLARE_VALUE_READER(std::string);
LYR_DB_DECLARE_VALUE_READER(lyr::Point2<double>);
LYR_DB_DECLARE_VALUE_READER(lyr::Point2<int>);
LYR_DB_DECLARE_VALUE_READER(lyr::Point3<double>);
LYR_DB_DECLARE_VALUE_READER(lyr::Point3<int>);
LYR_DB_DECLARE_VALUE_READER(lyr::Size2<double>);
LYR_DB_DECLARE_VALUE_READER(lyr::Size2<unsigned int>);
LYR_DB_DECLARE_VALUE_READER(lyr::Rect<lyr::Point2<double>>);
LYR_DB_DECLARE_VALUE_READER(lyr::Rect<lyr::Point2<int>>);
LYR_DB_DECLARE_VALUE_READER(lyr::Rect<lyr::Point3<double>>);
LYR_DB_DECLARE_VALUE_READER(lyr::Color);
LYR_DB_DECLARE_VALUE_READER(lyr::AColor);
LYR_DB_DECLARE_VALUE_READER(lyr::Pair<bool, double>);
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<lyr::Point2<double>>);
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<lyr::String>);
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<unsigned long long>);
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<double>);
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<unsigned int>);
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<lyr::Vector<lyr::AColor>>);

/// The reader for T applied to *value; empty for a null pointer.
template <typename T>
lyr::Maybe<T> to_type(const picojson::value* value)
{
    if (!value) {
        return lyr::Maybe<T>();
    }
    return ValueToType<T>::get(*value);
}

/// The member under key, or null when value is not an object or has no such member.
const picojson::value* get_property(const picojson::value& value, const lyr::String& key);

/// The member under key read as a T; a copy of fallback when value is not an object, has no
/// such member or the member does not convert.
template <typename T>
T get_property_or_default(const picojson::value& value, const lyr::String& key, const T& fallback)
{
    lyr::Maybe<T> read = to_type<T>(get_property(value, key));
    if (read.exists()) {
        return read.value();
    }
    return fallback;
}

/// Adds a copy of member under key to target, which must hold an object (a value of another
/// kind is left alone). A key already present keeps its member. Returns target.
picojson::value& insert(picojson::value& target, const std::string& key, const picojson::value& member);

/// Parses text under the "C" numeric locale. On failure returns a null value and sets the last
/// error text (picojson::get_last_error); text after a complete value keeps the value and sets
/// "Failed to parse JSON". Empty text gives null and leaves the last error text alone.
picojson::value parse_string(const std::string& text);

/// The same, reporting into *error (cleared first) instead of the process-wide last error text:
/// the form for threads that parse at the same time.
picojson::value parse_string(const std::string& text, std::string* error);

} // namespace picojson
