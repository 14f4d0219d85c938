#pragma once

#include <cstdint>
#include <random>

namespace game
{

/// The uniform pick among n items (n ≥ 1) by rejection: with d = 4294967295 / n, draws until a value is below
/// n × d and gives value / d. n = 0 gives 0 without a draw.
uint32_t pickUniform(std::mt19937& generator, uint32_t n);

/// A whole number in [a, b] (either order): the pick over b − a + 1 values, or a plus one raw draw when that span
/// is the full 2^32.
int uniformInt(std::mt19937& generator, int a, int b);

/// A real in [0, 1) from two outputs a then b: (a + b × 2^32) / 2^64, 1 becoming the largest double below 1.
double uniformUnit(std::mt19937& generator);

} // namespace game
