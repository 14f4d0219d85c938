/*
 * Turns raw 32-bit generator outputs into uniform integers and reals with its own fixed
 * arithmetic, so equal generator states give equal results. uniformInt shifts a pickUniform result
 * to its lower bound.
 */
#include "game/randomdraws.h"

#include <algorithm>
#include <cmath>

namespace game
{

uint32_t pickUniform(std::mt19937& generator, uint32_t n)
{
    if (n == 0) {
        return 0;
    }
    // For n = 10, d is 429496729 and limit 4294967290, so the top six outputs are redrawn and no
    // item is favoured.
    const uint32_t d = UINT32_MAX / n;
    const uint32_t limit = n * d;
    uint32_t value = 0;
    do {
        value = static_cast<uint32_t>(generator());
    } while (value >= limit);
    return value / d;
}

int uniformInt(std::mt19937& generator, int a, int b)
{
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    // Here range + 1 would wrap to 0 and pickUniform would give 0 without drawing.
    if (range == UINT32_MAX) {
        return static_cast<int>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(generator()));
    }
    return static_cast<int>(static_cast<uint32_t>(lo) + pickUniform(generator, range + 1));
}

double uniformUnit(std::mt19937& generator)
{
    const double a = static_cast<double>(static_cast<uint32_t>(generator()));
    const double b = static_cast<double>(static_cast<uint32_t>(generator()));
    const double u = (a + b * 4294967296.0) / 18446744073709551616.0;
    // Rounding to double can bring the quotient to exactly 1.
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

} // namespace game
