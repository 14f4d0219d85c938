#pragma once

#include <random>

namespace sfx
{

/// 0 or 1 with equal chances.
inline int drawCoin(std::mt19937& engine)
{
    return std::uniform_int_distribution<int>(0, 1)(engine);
}

/// A value from [lo, hi): lo + (hi - lo) u with u uniform in [0, 1). It stays defined when hi is below lo, and equal
/// ends always give that value.
inline double drawBetween(std::mt19937& engine, double lo, double hi)
{
    return lo + (hi - lo) * std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

} // namespace sfx
