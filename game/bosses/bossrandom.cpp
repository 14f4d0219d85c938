/*
 * Draws go through pickUniform and uniformUnit over a single generator, so the same seed and the
 * same order of calls repeat the same values.
 */
#include "game/bosses/bossrandom.h"

#include "game/gamehelpers.h"
#include "game/randomdraws.h"

namespace game::bosses
{

BossRandom::BossRandom()
{
    random_device device;
    m_generator.seed(device());
}

uint32_t BossRandom::index(uint32_t n)
{
    return pickUniform(m_generator, n);
}

double BossRandom::unit()
{
    return uniformUnit(m_generator);
}

double BossRandom::uniform(double a, double b)
{
    return a + unit() * (b - a);
}

} // namespace game::bosses
