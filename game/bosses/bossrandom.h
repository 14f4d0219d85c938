#pragma once

#include <cstdint>
#include <random>

namespace game::bosses
{

/// The bosses' random draws over their own Mersenne Twister, seeded at construction with one value of the game's
/// random_device.
class BossRandom
{
public:
    BossRandom();

    void seed(uint32_t value) { m_generator.seed(value); }
    /// An index from 0 to n − 1: with s = ⌊(2^32 − 1) ÷ n⌋, draws until a value is below n × s, then value ÷ s.
    /// 0 for n = 0, without a draw.
    uint32_t index(uint32_t n);
    /// A real in [0, 1) from two outputs, low word first; 1 or more becomes the largest double below 1.
    double unit();
    /// a + unit() × (b − a).
    double uniform(double a, double b);
    std::mt19937& generator() { return m_generator; }

private:
    std::mt19937 m_generator;
};

} // namespace game::bosses
