#pragma once

// Engine values as short texts, for the tests to compare what a receiver was given or holds.

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <fmt/format.h>

#include <string>
#include <type_traits>

namespace gametesting::describe
{

inline std::string point(const lyr::Point2D& p)
{
    return fmt::format("({0},{1})", p.x(), p.y());
}

inline std::string color(const lyr::AColor& c)
{
    return fmt::format("rgba({0},{1},{2},{3})", c.r(), c.g(), c.b(), c.a());
}

inline std::string text(const lyr::String& s)
{
    return std::string(s);
}

inline std::string text(double value)
{
    return fmt::format("{0}", value);
}

inline std::string text(const lyr::Point2D& p)
{
    return point(p);
}

inline std::string text(const lyr::AColor& c)
{
    return color(c);
}

/// "[a,b,c]" of the elements' texts.
template <typename T>
std::string list(const lyr::Vector<T>& values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        out += (i ? "," : "");
        if constexpr (std::is_arithmetic_v<T>) {
            out += fmt::format("{0}", values[i]);
        } else {
            out += text(values[i]);
        }
    }
    return out + "]";
}

} // namespace gametesting::describe
