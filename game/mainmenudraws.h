#pragma once

#include <cmath>
#include <cstdint>

namespace game
{

/// A uniform double in [0, 1) from two 32-bit draws d1, d2: (d1 + d2 * 2^32) / 2^64, a result of 1 or more
/// becoming the largest double below 1.
template <typename Generator>
double drawUnit(Generator& generator)
{
    const double d1 = static_cast<double>(static_cast<std::uint32_t>(generator()));
    const double d2 = static_cast<double>(static_cast<std::uint32_t>(generator()));
    const double u = (d1 + d2 * 4294967296.0) / 18446744073709551616.0;
    return u >= 1.0 ? std::nextafter(1.0, 0.0) : u;
}

/// A uniform integer 0..4 from 32-bit draws: 4294967295 is drawn again, the rest divided by 858993459.
template <typename Generator>
unsigned int drawFifth(Generator& generator)
{
    std::uint32_t value = 0;
    do {
        value = static_cast<std::uint32_t>(generator());
    } while (value == 4294967295u);
    return value / 858993459u;
}

} // namespace game
