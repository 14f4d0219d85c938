// Stand-in until subsystem 13: a falling bonus's saved state; no stand-in bonus is ever made.
#pragma once

#include "game/progressstatus.h"

namespace game::bonus
{

/// A bonus falling from a dead card.
class Bonus
{
public:
    explicit Bonus(const game::BonusState& state);
    Bonus(const Bonus&) = delete;
    Bonus& operator=(const Bonus&) = delete;
    ~Bonus();

    /// Whether the bonus plays its destruction animation.
    bool isDying() const { return m_dying; }
    /// Definition name, bounce count, position, velocity of its body.
    game::BonusState currentState() const { return m_state; }

private:
    game::BonusState m_state;
    bool m_dying = false;
};

} // namespace game::bonus
