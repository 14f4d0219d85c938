#include "game/bonus/bonuses.h"

namespace game::bonus
{

Bonuses::Bonuses() = default;

Bonuses::~Bonuses()
{
    for (Bonus* bonus : m_bonuses) {
        delete bonus;
    }
}

void Bonuses::process()
{
}

void Bonuses::pause()
{
    m_paused = true;
}

void Bonuses::resume()
{
    m_paused = false;
}

void Bonuses::renderDebugShapes()
{
}

void Bonuses::spawnBonus(const game::BonusState& state)
{
    m_requested.push_back(state);
}

void Bonuses::spawnBonus(const lyr::String& name, const lyr::Point2D& point)
{
    m_requested.push_back(game::BonusState{name, 0, point, lyr::Point2D()});
}

void Bonuses::onWallHit(lyr::p2d::Body*, lyr::p2d::Bound*)
{
}

void Bonuses::onPlayerHit(lyr::p2d::Body*)
{
}

} // namespace game::bonus
