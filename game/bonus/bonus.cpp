#include "game/bonus/bonus.h"

namespace game::bonus
{

Bonus::Bonus(const game::BonusState& state) : m_state(state)
{
}

Bonus::~Bonus() = default;

} // namespace game::bonus
